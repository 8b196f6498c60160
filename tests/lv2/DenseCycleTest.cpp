// Cycles busier than a fixed cap would hold, in-process through the descriptor: the
// storage of a cycle follows the sequence size the host announces, every event of a
// 10,000-event cycle goes out (in the cycles after, when the host's output is smaller),
// and a cycle that still overflows says so in the out log.
#include "support/DenseCycle.hpp"
#include "editor/controller/AudioUnitViewController.hpp"
#include "lv2/Plugin.hpp"
#include "support/InProcessEditor.hpp"

#include <gtest/gtest.h>
#include <lv2/atom/util.h>

#include <climits>
#include <optional>
#include <vector>

namespace tessivane::lv2 {
namespace {

using testsupport::InProcessEditor;
using testsupport::InProcessPlugin;
using testsupport::TimedNote;
using V = audio_unit::EventLogEntryVariants;

constexpr std::uint32_t oneMiB = 1024 * 1024;
constexpr std::uint32_t cycleFrames = 4096;

TEST(CycleStorage, FollowsTheAnnouncedSequenceSizeBetweenFloorAndCeiling) {
    const Plugin::CycleStorage floor{Plugin::minSequenceSize / 24, Plugin::minSequenceSize};
    const Plugin::CycleStorage ceiling{Plugin::maxSequenceSize / 24, Plugin::maxSequenceSize};
    struct Case {
        std::optional<InProcessPlugin::SequenceSize> announced;
        Plugin::CycleStorage storage;
    };
    const Case cases[] = {
        {std::nullopt, floor},
        {{{65536}}, floor},
        {{{-1}}, floor},
        {{{oneMiB}}, {oneMiB / 24, oneMiB}},
        {{{2 * oneMiB, LV2_ATOM__Long}}, {2 * oneMiB / 24, 2 * oneMiB}},
        {{{INT_MAX}}, ceiling},
        {{{std::int64_t{1} << 40, LV2_ATOM__Long}}, ceiling},
        {{{oneMiB, LV2_ATOM__Float}}, floor}, // not an integer: not understood
    };
    for (const Case& c : cases) {
        InProcessPlugin host(false, 48000, c.announced);
        EXPECT_EQ(host.plugin().cycleStorage(), c.storage)
            << (c.announced ? c.announced->bytes : 0);
    }
}

enum class Editor { None, Open, Closed };

// The MIDI events of the last cycle's output, in order.
std::vector<TimedNote> writtenNotes(const LV2_Atom_Sequence* out) {
    std::vector<TimedNote> notes;
    LV2_ATOM_SEQUENCE_FOREACH(out, ev) {
        const auto* b = static_cast<const std::uint8_t*>(LV2_ATOM_BODY_CONST(&ev->body));
        EXPECT_EQ(ev->body.size, 3u);
        notes.push_back({static_cast<std::uint32_t>(ev->time.frames), {b[0], b[1], b[2]}});
    }
    return notes;
}

class DenseCycle : public ::testing::TestWithParam<Editor> {
  protected:
    // An active instance whose host announces `sequenceSize` (nothing when 0), with the
    // editor as the test's parameter says.
    std::unique_ptr<InProcessEditor> start(std::int64_t sequenceSize) {
        auto host = std::make_unique<InProcessEditor>(
            false, 48000,
            sequenceSize > 0 ? std::optional(InProcessPlugin::SequenceSize{sequenceSize})
                             : std::nullopt);
        if (GetParam() != Editor::None) {
            EXPECT_TRUE(host->controller().loadViewIfNeeded());
            if (GetParam() == Editor::Closed) host->controller().closeView();
        }
        host->activate();
        return host;
    }
};

TEST_P(DenseCycle, TenThousandEventsInOneCycleAllGoOutInOrder) {
    auto host = start(oneMiB);
    const auto notes = testsupport::denseNotes(10'000, cycleFrames);
    const auto input = testsupport::sequenceOf(notes, *host->uridMap());
    host->run(reinterpret_cast<const std::uint8_t*>(input.data()), cycleFrames, oneMiB);
    EXPECT_EQ(writtenNotes(host->output()), notes);
    EXPECT_EQ(host->plugin().overflowedCycles(), 0u);

    auto& controller = host->controller();
    controller.drainLogs();
    if (GetParam() != Editor::Open) {
        EXPECT_EQ(controller.model.outLog().count(), 0);
        return;
    }
    // Each log shows the newest 100, with no line for the 9,900 before them: they are
    // older than anything shown, not missing from among it.
    for (const auto* log : {&controller.model.inLog(), &controller.model.outLog()}) {
        ASSERT_EQ(log->count(), 100);
        for (int i = 0; i < 100; ++i) {
            const TimedNote& note = notes[notes.size() - 100 + std::size_t(i)];
            EXPECT_EQ((*log)[i], (audio_unit::EventLogEntry{
                                     note.frame, V::MIDI{{note.bytes.begin(), note.bytes.end()}}}));
        }
    }
}

TEST_P(DenseCycle, ACycleBeyondItsStorageSaysSoInTheOutLog) {
    const std::size_t events = 12'000;
    const std::size_t floorEvents = Plugin::minSequenceSize / 24; // 10,922
    auto host = start(0);                                         // the floor's storage
    const auto notes = testsupport::denseNotes(events, cycleFrames);
    const auto input = testsupport::sequenceOf(notes, *host->uridMap());
    host->run(reinterpret_cast<const std::uint8_t*>(input.data()), cycleFrames, oneMiB);
    EXPECT_EQ(writtenNotes(host->output()),
              std::vector<TimedNote>(notes.begin(), notes.begin() + std::ptrdiff_t(floorEvents)));
    EXPECT_EQ(host->plugin().overflowedCycles(), 1u);

    auto& controller = host->controller();
    controller.drainLogs();
    const auto& out = controller.model.outLog();
    if (GetParam() != Editor::Open) {
        EXPECT_EQ(out.count(), 0);
        return;
    }
    // The last line says what did not get through, at the time of the first such.
    const TimedNote& first = notes[floorEvents];
    ASSERT_EQ(out.count(), 100);
    EXPECT_EQ(out[99],
              (audio_unit::EventLogEntry{first.frame, V::NotProcessed{events - floorEvents}}));
    EXPECT_EQ(out[98].timestamp, notes[floorEvents - 1].frame);
}

TEST_P(DenseCycle, WhatACycleHasNoOutputRoomForGoesOutInTheCyclesAfterInOrder) {
    // 10,000 notes into outputs of 64 KiB, 2,730 events each: the rest waits and goes
    // out at the first frame of each cycle after, before anything of that cycle.
    auto host = start(oneMiB);
    const std::size_t perCycle = (65536 - 8) / 24;
    const auto notes = testsupport::denseNotes(10'000, cycleFrames);
    const auto input = testsupport::sequenceOf(notes, *host->uridMap());
    host->run(reinterpret_cast<const std::uint8_t*>(input.data()), cycleFrames, 65536);
    EXPECT_EQ(writtenNotes(host->output()),
              std::vector<TimedNote>(notes.begin(), notes.begin() + std::ptrdiff_t(perCycle)));
    std::size_t sent = perCycle;
    for (int cycle = 1; sent < notes.size(); ++cycle) {
        ASSERT_LT(cycle, 5);
        host->run(cycleFrames, 65536);
        const auto written = writtenNotes(host->output());
        ASSERT_EQ(written.size(), std::min(perCycle, notes.size() - sent));
        for (const TimedNote& note : written) {
            EXPECT_EQ(note.frame, 0u);
            EXPECT_EQ(note.bytes, notes[sent++].bytes);
        }
    }
    host->run(cycleFrames, 65536);
    EXPECT_TRUE(writtenNotes(host->output()).empty());
    EXPECT_EQ(host->plugin().overflowedCycles(), 0u);

    auto& controller = host->controller();
    controller.drainLogs();
    const auto& out = controller.model.outLog();
    if (GetParam() != Editor::Open) {
        EXPECT_EQ(out.count(), 0);
        return;
    }
    // Logged as sent when they went out, nothing as not sent.
    ASSERT_EQ(out.count(), 100);
    for (int i = 0; i < 100; ++i) {
        const TimedNote& note = notes[notes.size() - 100 + std::size_t(i)];
        EXPECT_EQ(out[i], (audio_unit::EventLogEntry{
                              3 * cycleFrames, V::MIDI{{note.bytes.begin(), note.bytes.end()}}}));
    }
}

INSTANTIATE_TEST_SUITE_P(Editors, DenseCycle,
                         ::testing::Values(Editor::None, Editor::Open, Editor::Closed),
                         [](const auto& info) {
                             switch (info.param) {
                             case Editor::None:
                                 return "NoEditor";
                             case Editor::Open:
                                 return "EditorOpen";
                             default:
                                 return "EditorClosed";
                             }
                         });

} // namespace
} // namespace tessivane::lv2
