/*
 * Checks that event log entries compare and hash by both timestamp and variant kind, and that an
 * empty MIDI entry keeps no bytes.
 */
#include "audio_unit/EventLogEntry.hpp"

#include <gtest/gtest.h>

using namespace tessivane::audio_unit;
using tessivane::model::hashOf;
using tessivane::model::HostTransportTriggerVariantsV2;

TEST(EventLogEntry, EqualityAndHashing) {
    const EventLogEntry a{10, EventLogEntryVariants::MIDI{{0x90, 60, 100}}};
    const EventLogEntry b{10, EventLogEntryVariants::MIDI{{0x90, 60, 100}}};
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashOf(a), hashOf(b));
    // Only the timestamp differs here, and that alone makes the entries unequal.
    EXPECT_NE(a, (EventLogEntry{11, EventLogEntryVariants::MIDI{{0x90, 60, 100}}}));

    const EventLogEntry host{0,
                             EventLogEntryVariants::Host{HostTransportTriggerVariantsV2::Start{}}};
    const EventLogEntry zero{0, EventLogEntryVariants::MIDI{{0x00}}};
    // Both entries have timestamp 0, and one carries a single zero byte, yet they differ in
    // equality and hash, so the kind of variant counts.
    EXPECT_NE(host, zero);
    EXPECT_NE(hashOf(host), hashOf(zero));

    const EventLogEntry empty{0, EventLogEntryVariants::MIDI{{}}};
    EXPECT_TRUE(empty.variants.get<EventLogEntryVariants::MIDI>().bytes.empty());
}
