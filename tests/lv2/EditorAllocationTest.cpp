// run() touches no heap with the editor connected, open or closed, nor with no editor
// ever opened: the plug-in in-process through its descriptor, its view controller's
// view loaded (without a window, so that no display is needed) and closed again, and
// the logs drained as the editor's idle calls do. Its own binary: it replaces operator
// new and delete to count them.
#include "editor/controller/AudioUnitViewController.hpp"
#include "lv2/Descriptor.hpp"
#include "lv2/Plugin.hpp"
#include "support/AllocationCounter.hpp"
#include "support/DenseCycle.hpp"
#include "support/InProcessEditor.hpp"
#include "support/RuleJSON.hpp"

#include <gtest/gtest.h>
#include <lv2/atom/forge.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <map>
#include <string>
#include <vector>

namespace tessivane::lv2 {
namespace {

namespace j = testsupport::json;
using testsupport::countAllocations;

enum class Editor { NeverOpened, Open, OpenedAndClosed };

class EditorAllocation : public ::testing::TestWithParam<Editor> {
  protected:
    void SetUp() override {
        in_.resize(4096);
        out_.resize(8192);
        host_.descriptor()->connect_port(host_.handle(), 0, in_.data());
        host_.descriptor()->connect_port(host_.handle(), 1, out_.data());
        host_.restoreText(j::document({
            j::rule(j::output(j::protocol(j::withChannel(144, j::triggerChannel()), j::respective(),
                                          j::respective()),
                              2),
                    j::voice(j::noteOn(j::any()), j::any(), "PassThrough")),
            j::rule(j::output(j::sysEx({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})),
                    j::voice(j::noteOff(j::any()), j::any(), "PassThrough")),
            j::rule(j::output(j::protocol(j::justStatus(176), j::value(1), j::value(1))),
                    j::onLoad()),
        }));
        host_.activate();
    }

    LV2_URID map(const char* uri) { return host_.map(uri); }
    editor::AudioUnitViewController& controller() { return host_.controller(); }

    // The host's part of a cycle, outside the counted region: 32 note-ons and -offs.
    void prepare() {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, host_.uridMap());
        lv2_atom_forge_set_buffer(&forge, in_.data(), in_.size());
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_sequence_head(&forge, &frame, 0);
        for (int i = 0; i < 32; ++i) {
            const std::uint8_t msg[3] = {static_cast<std::uint8_t>(i % 2 ? 0x80 : 0x90),
                                         static_cast<std::uint8_t>(40 + i), 100};
            lv2_atom_forge_frame_time(&forge, i * 2);
            lv2_atom_forge_atom(&forge, 3, map(LV2_MIDI__MidiEvent));
            lv2_atom_forge_write(&forge, msg, 3);
        }
        lv2_atom_forge_pop(&forge, &frame);
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(out_.data());
        seq->atom = {static_cast<std::uint32_t>(out_.size() - sizeof(LV2_Atom)),
                     map(LV2_ATOM__Chunk)};
    }

    testsupport::InProcessEditor host_;
    std::vector<std::uint8_t> in_, out_;
};

TEST_P(EditorAllocation, RunTouchesNoHeap) {
    const Editor editor = GetParam();
    if (editor != Editor::NeverOpened) {
        ASSERT_TRUE(controller().loadViewIfNeeded());
        ASSERT_FALSE(controller().needsConnection);
        if (editor == Editor::OpenedAndClosed) controller().closeView();
    }
    testsupport::AllocationCounts during;
    std::size_t drained = 0;
    for (int cycle = 0; cycle < 200; ++cycle) {
        prepare();
        const auto counts = countAllocations([&] { host_.descriptor()->run(host_.handle(), 64); });
        during.allocations += counts.allocations;
        during.frees += counts.frees;
        // The editor's idle call, between cycles as on the host's UI thread.
        if (editor == Editor::Open && cycle % 4 == 3) drained += controller().drainLogs();
    }
    EXPECT_EQ(during, (testsupport::AllocationCounts{0, 0}));
    if (editor == Editor::Open) {
        // The records did flow: 32 in and at least 32 out per cycle, the newest 100 of
        // each per drain.
        EXPECT_EQ(drained, 50u * 200u);
        EXPECT_EQ(controller().model.outLog().count(), 100);
    } else {
        EXPECT_EQ(controller().drainLogs(), 0u);
    }
}

TEST_P(EditorAllocation, DenseAndOverflowingCyclesTouchNoHeap) {
    const Editor editor = GetParam();
    if (editor != Editor::NeverOpened) {
        ASSERT_TRUE(controller().loadViewIfNeeded());
        if (editor == Editor::OpenedAndClosed) controller().closeView();
    }
    // 5,000 events whose 10,000 outputs all fit, 10,000 events into room for a few
    // thousand (the cycle ends on a full output), and 12,000 events, more than the
    // storage of a host that announces no sequence size holds.
    struct Case {
        std::size_t events;
        std::uint32_t capacity;
    };
    for (const Case& c :
         {Case{5'000, 1024 * 1024}, Case{10'000, 65536}, Case{12'000, 1024 * 1024}}) {
        const auto input =
            testsupport::sequenceOf(testsupport::denseNotes(c.events, 4096), *host_.uridMap());
        std::vector<std::uint64_t> output((sizeof(LV2_Atom) + c.capacity) / 8);
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(output.data());
        seq->atom = {c.capacity, map(LV2_ATOM__Chunk)};
        host_.descriptor()->connect_port(host_.handle(), 0,
                                         const_cast<std::uint64_t*>(input.data()));
        host_.descriptor()->connect_port(host_.handle(), 1, seq);
        const auto counts =
            countAllocations([&] { host_.descriptor()->run(host_.handle(), 4096); });
        EXPECT_EQ(counts, (testsupport::AllocationCounts{0, 0})) << c.events << " " << c.capacity;
        if (editor == Editor::Open) {
            EXPECT_GT(controller().drainLogs(), 0u);
        }
    }
    EXPECT_EQ(host_.plugin().overflowedCycles(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorAllocation,
                         ::testing::Values(Editor::NeverOpened, Editor::Open,
                                           Editor::OpenedAndClosed),
                         [](const auto& info) {
                             switch (info.param) {
                             case Editor::NeverOpened:
                                 return "NeverOpened";
                             case Editor::Open:
                                 return "Open";
                             default:
                                 return "OpenedAndClosed";
                             }
                         });

} // namespace
} // namespace tessivane::lv2
