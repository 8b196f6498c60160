/*
 * Checks logLine, which renders one event log entry as its sample time in brackets followed by
 * text for its variant. MIDI bytes print as two-digit lower-case hex separated by spaces, so an
 * empty message leaves just the bracket and a space, and a negative time keeps its sign.
 */
#include "editor/logic/LogLine.hpp"

#include <gtest/gtest.h>

namespace tessivane::editor {
namespace {

using audio_unit::EventLogEntry;
using V = audio_unit::EventLogEntryVariants;
using H = model::HostTransportTriggerVariantsV2;

TEST(LogLine, IsTheSampleTimeThenHexBytesTheHostEventOrWhatWasNotSentOrNotShown) {
    // Dropped and unsent entries print the bytes they hold and add ... only when the count exceeds
    // them: 3 held of 3 shows none, while 8 held of 65536 shows it. A count of 1 takes the
    // singular noun, and the second NotProcessed field switches the stated reason.
    const std::pair<EventLogEntry, const char*> cases[] = {
        {{1000, V::MIDI{{0x90, 0x3C, 0x64}}}, "[1000] 90 3c 64"},
        {{48, V::MIDI{{0xF0, 0x01, 0xF7}}}, "[48] f0 01 f7"},
        {{7, V::MIDI{{}}}, "[7] "},
        {{-20, V::MIDI{{0x0A}}}, "[-20] 0a"},
        {{0, V::Host{H::Start{}}}, "[0] AU Host Start"},
        {{5, V::Host{H::Continue{}}}, "[5] AU Host Continue"},
        {{96000, V::Host{H::Stop{}}}, "[96000] AU Host Stop"},
        {{64, V::Dropped{{0xF0, 0x7D, 0x01}, 70002}},
         "[64] f0 7d 01 ... dropped: 70002 bytes do not fit the output"},
        {{4095, V::Unsent{{0x80, 0x3C, 0x00}, 3}},
         "[4095] 80 3c 00 not sent: the output took no more and nothing more could wait for it, "
         "so the cycle ended here"},
        {{12, V::Unsent{{0xF0, 1, 2, 3, 4, 5, 6, 7}, 65536}},
         "[12] f0 01 02 03 04 05 06 07 ... not sent: the output took no more and nothing more "
         "could wait for it, so the cycle ended here"},
        {{300, V::NotProcessed{1078}},
         "[300] 1078 incoming events not processed: more than one cycle holds"},
        {{301, V::NotProcessed{1, true}},
         "[301] 1 incoming event not processed: the cycle ended before them"},
        {{9, V::DelayedDropped{2000}},
         "[9] 2000 delayed messages dropped: the queue of delayed messages was full, and the "
         "earliest made room for newer ones"},
        {{9, V::DelayedDropped{1}},
         "[9] 1 delayed message dropped: the queue of delayed messages was full, and the "
         "earliest made room for newer ones"},
        {{2, V::LeftOut{1}}, "[2] 1 entry left out"},
        {{2, V::LeftOut{9900}}, "[2] 9900 entries left out"},
    };
    for (const auto& [entry, line] : cases)
        EXPECT_EQ(logLine(entry), line);
}

} // namespace
} // namespace tessivane::editor
