#include "audio_unit/EventLogRing.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace tessivane::audio_unit;
using tessivane::model::Bytes;
using HT = tessivane::model::HostTransportTriggerVariantsV2;

namespace {

std::vector<EventLogEntry> drainAll(EventLogRing& ring, std::size_t limit = 1'000'000) {
    std::vector<EventLogEntry> out;
    ring.drain(limit, [&](EventLogEntry e) { out.push_back(std::move(e)); });
    return out;
}

// The bytes a message of `length` logged at `t` carries in the threaded test, so that a
// reader can tell a torn copy from a whole one.
Bytes pattern(std::int64_t t, std::size_t length) {
    Bytes b(length);
    for (std::size_t i = 0; i < length; ++i)
        b[i] = static_cast<std::uint8_t>(t * 31 + std::int64_t(i));
    return b;
}

TEST(EventLogRing, EveryKindOfRecordComesOutAsItWent) {
    EventLogRing ring(16, 4096);
    const Bytes sysex = pattern(7, 1000);
    const Bytes huge = pattern(9, 70'000);
    ring.push(EventLogRecord::host(1, HT::Continue{}));
    ring.push(EventLogRecord::midi(2, Bytes{0x90, 60, 100}));
    ring.push(EventLogRecord::midi(3, {}));
    ring.push(EventLogRecord::midi(4, sysex));
    ring.push(EventLogRecord::dropped(5, huge));
    ring.push(EventLogRecord::midi(6, Bytes{1, 2, 3, 4, 5, 6, 7, 8})); // exactly inline
    ring.push(EventLogRecord::unsent(7, sysex));
    ring.push(EventLogRecord::notProcessed(8, 1078));
    ring.push(EventLogRecord::notProcessed(9, 3, true));
    ring.push(EventLogRecord::delayedDropped(10, 2000));

    const std::vector<EventLogEntry> expected{
        {1, EventLogEntryVariants::Host{HT::Continue{}}},
        {2, EventLogEntryVariants::MIDI{{0x90, 60, 100}}},
        {3, EventLogEntryVariants::MIDI{{}}},
        {4, EventLogEntryVariants::MIDI{sysex}},
        {5, EventLogEntryVariants::Dropped{Bytes(huge.begin(), huge.begin() + 8), 70'000}},
        {6, EventLogEntryVariants::MIDI{{1, 2, 3, 4, 5, 6, 7, 8}}},
        {7, EventLogEntryVariants::Unsent{Bytes(sysex.begin(), sysex.begin() + 8), 1000}},
        {8, EventLogEntryVariants::NotProcessed{1078}},
        {9, EventLogEntryVariants::NotProcessed{3, true}},
        {10, EventLogEntryVariants::DelayedDropped{2000}},
    };
    EXPECT_EQ(drainAll(ring), expected);
    EXPECT_TRUE(drainAll(ring).empty());
    EXPECT_EQ(ring.lost(), 0u);
    // The record view and the ring agree on what an entry is.
    EXPECT_EQ(EventLogRecord::dropped(5, huge).entry(), expected[4]);
    EXPECT_EQ(EventLogRecord::unsent(7, sysex).entry(), expected[6]);
}

TEST(EventLogRing, AnUndrainedRingKeepsTheNewestAndTheReaderTakesOnlyWhatItWants) {
    EventLogRing ring(256, 64);
    for (int t = 0; t < 5000; ++t)
        ring.push(EventLogRecord::midi(t, Bytes{0x80, std::uint8_t(t & 0x7F), 0}));
    const auto newest = drainAll(ring, 100);
    ASSERT_EQ(newest.size(), 100u);
    for (int k = 0; k < 100; ++k)
        EXPECT_EQ(newest[k].timestamp, 4900 + k);

    EXPECT_EQ(ring.lost(), 4900u); // older than the reader wanted: no gap shown for them
}

TEST(EventLogRing, RecordsLostBetweenDrainsAreHandedAsOneGapWhereTheyWere) {
    using V = EventLogEntryVariants;
    // A small byte ring: long messages written over before the drain come out as one
    // LeftOut in their place; one longer than the ring ever holds as a LeftOut at its
    // own time.
    EventLogRing small(256, 64);
    for (int t = 0; t < 5; ++t)
        small.push(EventLogRecord::midi(t, pattern(t, 24))); // 3 of 8 words each
    small.push(EventLogRecord::midi(99, pattern(99, 100)));
    EXPECT_EQ(drainAll(small), (std::vector<EventLogEntry>{{3, V::LeftOut{3}},
                                                           {3, V::MIDI{pattern(3, 24)}},
                                                           {4, V::MIDI{pattern(4, 24)}},
                                                           {99, V::LeftOut{1}}}));

    // Five 64 KiB messages into the editor's 256 KiB ring: four whole, the gap said.
    EventLogRing out(1024, 256 * 1024);
    out.push(EventLogRecord::host(0, HT::Start{}));
    for (int t = 1; t <= 5; ++t)
        out.push(EventLogRecord::midi(t, pattern(t, 64 * 1024)));
    const auto entries = drainAll(out, 100);
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0], (EventLogEntry{0, V::Host{HT::Start{}}}));
    EXPECT_EQ(entries[1], (EventLogEntry{2, V::LeftOut{1}}));
    for (int t = 2; t <= 5; ++t)
        EXPECT_EQ(entries[t], (EventLogEntry{t, V::MIDI{pattern(t, 64 * 1024)}}));

    // Records older than what the reader wants count only beside a gap: with the oldest
    // wanted one lost, the gap says how many are missing before the first shown.
    EventLogRing ring(16, 64);
    for (int t = 0; t < 10; ++t)
        ring.push(EventLogRecord::midi(t, t == 6 ? pattern(t, 24) : Bytes{0x90, 1, 1}));
    ring.push(EventLogRecord::midi(10, pattern(10, 48))); // overruns message 6's bytes
    EXPECT_EQ(drainAll(ring, 5), (std::vector<EventLogEntry>{{7, V::LeftOut{7}},
                                                             {7, V::MIDI{{0x90, 1, 1}}},
                                                             {8, V::MIDI{{0x90, 1, 1}}},
                                                             {9, V::MIDI{{0x90, 1, 1}}},
                                                             {10, V::MIDI{pattern(10, 48)}}}));
}

TEST(EventLogRing, AReaderBesideAWriterNeverSeesATornRecord) {
    EventLogRing ring(64, 2048);
    constexpr std::int64_t records = 200'000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (std::int64_t t = 0; t < records; ++t) {
            const std::size_t length = std::size_t(t % 300);
            const Bytes bytes = pattern(t, length);
            ring.push(t % 97 == 0 ? EventLogRecord::host(t, HT::Stop{})
                                  : EventLogRecord::midi(t, bytes));
        }
        done = true;
    });
    std::int64_t last = -1;
    std::size_t seen = 0;
    bool finished = false;
    while (!finished) {
        finished = done.load();
        bool gapBefore = false;
        ring.drain(100, [&](EventLogEntry e) {
            if (const auto* gap = e.variants.getIf<EventLogEntryVariants::LeftOut>()) {
                // In place of the lost ones: never empty, never two in a row.
                ASSERT_GT(gap->count, 0u);
                ASSERT_FALSE(gapBefore);
                ASSERT_GE(e.timestamp, last);
                gapBefore = true;
                return;
            }
            gapBefore = false;
            ASSERT_GT(e.timestamp, last);
            last = e.timestamp;
            ++seen;
            if (const auto* midi = e.variants.getIf<EventLogEntryVariants::MIDI>()) {
                ASSERT_EQ(midi->bytes, pattern(e.timestamp, std::size_t(e.timestamp % 300)));
            } else {
                ASSERT_EQ(e.timestamp % 97, 0);
            }
        });
    }
    writer.join();
    EXPECT_EQ(last, records - 1);
    EXPECT_GT(seen, 0u); // how many depends on the scheduler; none may be torn
}

} // namespace
