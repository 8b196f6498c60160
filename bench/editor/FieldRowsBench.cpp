// Frame time of the trigger and output rows of 100 rules of mixed kinds, drawn headless
// (the ImGui frame build, no GPU): the bulk of the editor's per-frame work.

#include "editor/fields/OutputViews.hpp"
#include "editor/fields/TriggerViews.hpp"
#include "editor/logic/KindBindings.hpp"
#include "editor/views/RuleViews.hpp"
#include "support/ui/Headless.hpp"
#include "toolkit/Palette.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace tessivane::editor {
namespace {

void outputRow(const OutputBinding& data, TriggerEntryType triggerType) {
    RuleOutputView(data, triggerType);
}

void BM_fieldRows100(benchmark::State& state) {
    std::vector<RuleEntry> rules;
    for (int i = 0; i < 100; ++i) {
        RuleEntry e = RuleEntry::newRule(static_cast<OutputEntryType>(i % 7), i + 1);
        e.trigger.type = static_cast<TriggerEntryType>(i % 11);
        rules.push_back(e);
    }
    platform::ui::Headless ui(ImVec2(900, 600));
    ui.context().setRecordElements(false);
    ui.setView([&] {
        toolkit::withBackgroundColor(toolkit::palette().background, [&] {
            for (size_t i = 0; i < rules.size(); ++i) {
                ImGui::PushID(static_cast<int>(i));
                auto data = toolkit::Binding<RuleEntry>::of(rules[i]);
                RuleTriggerView(data.field(&RuleEntry::trigger),
                                [data](TriggerEntryType t) { handleTriggerTypeChange(data, t); });
                outputRow(data.field(&RuleEntry::output), rules[i].trigger.type);
                ImGui::PopID();
            }
        });
    });
    ui.settle();
    for (auto _ : state)
        ui.step(1);
}
BENCHMARK(BM_fieldRows100)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tessivane::editor
