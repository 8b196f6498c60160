// Writing and reading a 10,000-rule document of mixed rule kinds, next to nlohmann's
// bare parse of the same text. The reader parses with nlohmann and then decodes, so the
// ratio read / bare parse is the cost our decoding adds; the target is at most 1.5.

#include "model/RuleCoding.hpp"
#include "support/RuleBuilders.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <map>
#include <ostream>

#include <string>
#include <unistd.h>

using namespace tessivane::model;
using namespace tessivane::testsupport;

namespace {

constexpr std::size_t ruleCount = 10'000;

// Deterministic mix of the shapes the editor writes: notes, controllers, program changes,
// system exclusive, real-time and host-transport triggers, delays and names.
RuleOutputVariantsV2 messageFor(std::size_t i) {
    const auto b = static_cast<Byte>(i % 128);
    switch (i % 4) {
    case 0:
        return noteOnOut(triggerChannel(), fromTrigger(), byteValue(100));
    case 1:
        return protocol(StatusV2::CC, channelValue(static_cast<Byte>(i % 16)), byteValue(7),
                        byteValue(b));
    case 2:
        return programOut(channelValue(0), 1, byteValue(b));
    default:
        return sysexOut({0x7E, 0x7F, 0x09, 0x01});
    }
}

RuleTriggerV2 triggerFor(std::size_t i) {
    const PassThroughV2 passes[] = {passThrough(), eatMatching(), eatNonMatching()};
    const PassThroughV2 pass = passes[i % 3];
    switch (i % 5) {
    case 0:
        return onMessage(noteOnIn(anyValue(), triggerValue(static_cast<Byte>(i % 16))), pass);
    case 1:
        return onMessage(ccIn(static_cast<Byte>(i % 128), triggerValue(64)), pass);
    case 2:
        return onMessage(startIn(), pass);
    case 3:
        return onHost(hostStop(), pass);
    default:
        return onLoad();
    }
}

PluginData mixedDocument() {
    PluginData data;
    data.rules.reserve(ruleCount);
    for (std::size_t i = 0; i < ruleCount; ++i)
        data.rules.push_back(
            Rule{RuleOutputV2{messageFor(i), DelayV2{static_cast<std::int64_t>(i % 7) * 125}},
                 triggerFor(i), "Message #" + std::to_string(i + 1)});
    return data;
}

const PluginData& document() {
    static const PluginData data = mixedDocument();
    return data;
}

const std::string& documentText() {
    static const std::string text = writePluginData(document());
    return text;
}

void BM_WritePluginData(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(writePluginData(document()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * documentText().size()));
}
BENCHMARK(BM_WritePluginData)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ReadPluginData(benchmark::State& state) {
    for (auto _ : state) {
        auto r = readPluginData(documentText());
        if (!r) state.SkipWithError("document did not read");
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * documentText().size()));
}
BENCHMARK(BM_ReadPluginData)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_BareParse(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(documentText()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * documentText().size()));
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The decoding step alone, on an already parsed tree.
void BM_DecodeParsed(benchmark::State& state) {
    const auto parsed = nlohmann::json::parse(documentText());
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeJson<PluginData>(parsed));
}
BENCHMARK(BM_DecodeParsed)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Prints the reader's time over the bare parse's once all runs are done, from the
// medians of the repetitions (single runs swing with the machine's load).
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Colours only on a terminal, so that logs stay readable.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (!run.error_occurred &&
                (run.run_type == Run::RT_Iteration || run.aggregate_name == "median"))
                realTime_[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto read = realTime_.find("BM_ReadPluginData");
        const auto bare = realTime_.find("BM_BareParse");
        if (read == realTime_.end() || bare == realTime_.end() || bare->second <= 0) return;
        auto& out = GetOutputStream();
        out << "document: " << document().rules.size() << " rules, " << documentText().size()
            << " bytes\n";
        out << "read / bare parse = " << read->second / bare->second << " (target <= 1.5)"
            << std::endl;
    }

  private:
    std::map<std::string, double> realTime_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
