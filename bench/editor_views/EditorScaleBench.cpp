// How the editor scales with the rules and with the data they hold, headless (CPU only):
//
//   openEditor/N     a list of N rules read from the engine until the editor has settled:
//                    conversion of every rule, the first frames, every row measured
//   editorFrame/N    one frame of a settled editor with N rules, the log receiving
//   idleWhileMIDIFlows/N  one host idle call with log records posted: frames per call
//   importRules/N    a rule file of N rules: decoding, conversion, the list replaced and
//                    the frame that hands it to the engine
//   sysExFrame/B     one frame with a system-exclusive rule of B bytes in sight
//
// Run: build/bench/editor_views/bench_editor_scale

#include "editor/Fixtures.hpp"
#include "editor/views/RulesDocument.hpp"
#include "editor/views/TessivaneView.hpp"
#include "model/RuleCoding.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "support/ui/Headless.hpp"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace tessivane;
using namespace tessivane::editor;

namespace {

using model::StatusV2;

// N rules of mixed kinds as the engine holds them, a few of shapes the editor keeps as
// stored (a pitch wheel taken from the trigger, a program change without bank select).
std::vector<model::Rule> engineRules(int n, std::size_t sysExBytes = 4) {
    std::vector<model::Rule> rules;
    rules.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const RuleEntry e = fixtures::mixedEntry(i, model::Bytes(sysExBytes, 0x42));
        model::Rule rule = e.toRule();
        if (i % 50 == 7)
            rule.output.message =
                testsupport::protocol(StatusV2::pitchWheel, testsupport::channelValue(0),
                                      testsupport::fromTrigger(), testsupport::byteValue(64));
        if (i % 50 == 9)
            rule.output.message =
                testsupport::protocol(StatusV2::programChange, testsupport::channelValue(2),
                                      testsupport::byteValue(7), std::nullopt);
        rules.push_back(std::move(rule));
    }
    return rules;
}

struct Editor {
    platform::ui::Headless ui{ImVec2(500, 250)};
    TessivaneModel model;
    int changes = 0;
    TessivaneView view{model, [this](const std::vector<model::Rule>&) { ++changes; }, {}};
    Editor() {
        ui.context().setRecordElements(false);
        ui.setView([this] { view.draw(); });
    }
};

void openEditor(benchmark::State& state) {
    const auto rules = engineRules(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Editor editor;
        editor.model.setRules(loadedList(rules));
        editor.ui.settle();
        benchmark::DoNotOptimize(editor.model.rules().data());
    }
    state.counters["rules"] = static_cast<double>(rules.size());
}

// One frame per iteration while a MIDI event arrives in the log each time, as while playing.
void drawFramesWithMIDIFlowing(Editor& editor, benchmark::State& state) {
    editor.ui.settle();
    std::int64_t t = 0;
    for (auto _ : state) {
        editor.model.appendToInLog(
            {t += 64, audio_unit::EventLogEntryVariants::MIDI{{0x90, 0x3c, 0x64}}});
        editor.ui.step(1);
    }
}

void editorFrame(benchmark::State& state) {
    Editor editor;
    editor.model.setRules(loadedList(engineRules(static_cast<int>(state.range(0)))));
    drawFramesWithMIDIFlowing(editor, state);
    state.counters["rules"] = static_cast<double>(editor.model.rules().size());
}

// One host idle call while MIDI flows: the records of a few render cycles arrive through
// the main queue, as the view controller posts them; counts the frames drawn per call.
void idleWhileMIDIFlows(benchmark::State& state) {
    Editor editor;
    editor.model.setRules(loadedList(engineRules(static_cast<int>(state.range(0)))));
    editor.ui.settle();
    std::int64_t t = 0, frames = 0, calls = 0;
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i)
            platform::mainQueue().async([&] {
                editor.model.appendToInLog(
                    {t += 64, audio_unit::EventLogEntryVariants::MIDI{{0x90, 0x3c, 0x64}}});
                editor.ui.context().setNeedsDisplay();
            });
        frames += editor.ui.idle();
        ++calls;
    }
    state.counters["framesPerIdle"] = static_cast<double>(frames) / static_cast<double>(calls);
}

void importRules(benchmark::State& state) {
    const std::string file =
        model::writePluginData(model::PluginData{engineRules(static_cast<int>(state.range(0)))});
    Editor editor;
    editor.ui.settle();
    for (auto _ : state) {
        auto document = RulesDocument::read(file);
        editor.model.setRules(loadedList(document->data.rules));
        editor.ui.step(1);
    }
    state.counters["bytes"] = static_cast<double>(file.size());
    state.counters["changes"] = editor.changes;
}

void sysExFrame(benchmark::State& state) {
    Editor editor;
    auto rules = engineRules(20);
    RuleEntry big = RuleEntry::newRule(OutputEntryType::SystemExclusive, 0);
    big.output.systemExclusive.assign(static_cast<std::size_t>(state.range(0)), 0x42);
    rules.insert(rules.begin(), big.toRule());
    editor.model.setRules(loadedList(rules));
    drawFramesWithMIDIFlowing(editor, state);
}

} // namespace

BENCHMARK(openEditor)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(editorFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(idleWhileMIDIFlows)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(importRules)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(sysExFrame)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
