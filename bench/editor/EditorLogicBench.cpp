// What the editor recomputes often: the next rule number at every redraw of the list,
// the whole list's conversion at every change, and a row's field read through the
// model's bindings (many per frame).

#include "editor/logic/KindBindings.hpp"
#include "editor/logic/RuleListActions.hpp"
#include "editor/logic/TessivaneModel.hpp"

#include <benchmark/benchmark.h>

namespace tessivane::editor {
namespace {

RuleList hundredRules() {
    RuleList list;
    for (int i = 1; i <= 100; ++i)
        list.push_back(RuleEntryIdentifiable::make(RuleEntry::newRule(OutputEntryType::NoteOn, i)));
    return list;
}

void BM_computeNextIndex100(benchmark::State& state) {
    const auto list = hundredRules();
    for (auto _ : state)
        benchmark::DoNotOptimize(computeNextIndex(list));
}
BENCHMARK(BM_computeNextIndex100);

void BM_toRules100(benchmark::State& state) {
    const auto list = hundredRules();
    for (auto _ : state)
        benchmark::DoNotOptimize(toRules(list));
}
BENCHMARK(BM_toRules100);

void BM_rowFieldReadFromModel(benchmark::State& state) {
    TessivaneModel model;
    model.setRules(hundredRules());
    const auto id = model.rules()[99].id;
    auto velocity = rowRuleBinding(model.rulesBinding(), id, model.rules()[99].rule)
                        .field(&RuleEntry::output)
                        .field(&RuleOutputEntry::velocity);
    for (auto _ : state)
        benchmark::DoNotOptimize(velocity.get());
}
BENCHMARK(BM_rowFieldReadFromModel);

} // namespace
} // namespace tessivane::editor
