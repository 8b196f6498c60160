#include "editor/logic/LogLine.hpp"

#include <gtest/gtest.h>

namespace tessivane::editor {
namespace {

using audio_unit::EventLogEntry;
using V = audio_unit::EventLogEntryVariants;
using H = model::HostTransportTriggerVariantsV2;

TEST(LogLine, IsTheSampleTimeThenHexBytesTheHostEventOrWhatWasDropped) {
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
    };
    for (const auto& [entry, line] : cases)
        EXPECT_EQ(logLine(entry), line);
}

} // namespace
} // namespace tessivane::editor
