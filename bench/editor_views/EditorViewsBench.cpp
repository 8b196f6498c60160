// CPU time of one editor frame (building ImGui's draw lists, no GPU) with 100 rules of
// mixed kinds, headless: collapsed and expanded log, at the host's size and a large one.

#include "editor/Fixtures.hpp"
#include "editor/views/TessivaneView.hpp"
#include "support/ui/Headless.hpp"

#include <benchmark/benchmark.h>

using namespace tessivane;
using namespace tessivane::editor;

namespace {

void fill(TessivaneModel& model) {
    RuleList rules;
    for (int i = 0; i < 100; ++i)
        rules.push_back(RuleEntryIdentifiable::make(fixtures::mixedEntry(i)));
    model.setRules(std::move(rules));
    for (std::int64_t t = 0; t < 100; ++t) {
        model.appendToInLog({t * 64, audio_unit::EventLogEntryVariants::MIDI{{0x90, 0x3c, 0x64}}});
        model.appendToOutLog({t * 64, audio_unit::EventLogEntryVariants::MIDI{{0xb0, 0x07, 0x64}}});
    }
}

void editorFrame(benchmark::State& state) {
    const float width = static_cast<float>(state.range(0));
    const float height = static_cast<float>(state.range(1));
    const bool expanded = state.range(2) != 0;
    platform::ui::Headless ui(ImVec2(width, height));
    ui.context().setRecordElements(expanded); // to find the log's button once
    TessivaneModel model;
    fill(model);
    int changes = 0;
    TessivaneView view(model, [&](const std::vector<model::Rule>&) { ++changes; }, {});
    ui.setView([&] { view.draw(); });
    ui.settle();
    if (expanded) {
        ui.click(ui.center("icon-arrow-up"));
        ui.context().setRecordElements(false);
    }
    ui.step(10); // every row has measured itself
    for (auto _ : state)
        ui.step(1);
    state.counters["rules"] = static_cast<double>(model.rules().size());
    state.counters["changes"] = changes;
}

} // namespace

BENCHMARK(editorFrame)
    ->ArgNames({"w", "h", "expandedLog"})
    ->Args({500, 250, 0})
    ->Args({900, 600, 0})
    ->Args({900, 600, 1})
    ->Args({900, 3000, 0}) // about 25 rules in sight
    ->Unit(benchmark::kMicrosecond);
