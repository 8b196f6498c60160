// Writing and reading a 10,000-rule document of mixed rule kinds, next to nlohmann's
// bare parse of the same text into its tree. The reader decodes as nlohmann's parser
// goes, without the whole tree, so the ratio read / bare parse tells what decoding costs
// beside building a tree; the target is at most 1.5.
// Then a document with a 10 MB name, read whole and cut off inside that name: a broken
// document is read, and its error told, in about the time of a valid one (goal: the
// ratio broken / valid at most 1.2).
// Every allocation is counted, so that each read case also reports the most memory that
// one read held at once beside the document's size (counter "peak/doc").

#include "model/RuleCoding.hpp"
#include "support/RuleBuilders.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <optional>
#include <ostream>

#include <malloc.h>
#include <string>
#include <unistd.h>

// ---- a counting allocator ---------------------------------------------------------

namespace {

std::atomic<std::int64_t> liveBytes{0};
std::atomic<std::int64_t> peakBytes{0};

void* counted(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p) throw std::bad_alloc();
    const auto live = liveBytes.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p)),
                                          std::memory_order_relaxed) +
                      static_cast<std::int64_t>(malloc_usable_size(p));
    auto peak = peakBytes.load(std::memory_order_relaxed);
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
    return p;
}

void uncounted(void* p) noexcept {
    if (!p) return;
    liveBytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)),
                        std::memory_order_relaxed);
    std::free(p);
}

// The most memory held at once while `work` runs, beyond what was held before it.
template <class Work> std::int64_t peakDuring(Work&& work) {
    const auto before = liveBytes.load(std::memory_order_relaxed);
    peakBytes.store(before, std::memory_order_relaxed);
    work();
    return peakBytes.load(std::memory_order_relaxed) - before;
}

} // namespace

void* operator new(std::size_t size) {
    return counted(size);
}
void* operator new[](std::size_t size) {
    return counted(size);
}
void operator delete(void* p) noexcept {
    uncounted(p);
}
void operator delete[](void* p) noexcept {
    uncounted(p);
}
void operator delete(void* p, std::size_t) noexcept {
    uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    uncounted(p);
}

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

// The peak of one more read, outside the timed loop, over the text's size.
template <class Read> void countPeak(benchmark::State& state, const std::string& text, Read read) {
    const auto peak = peakDuring(read);
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["peak/doc"] = static_cast<double>(peak) / static_cast<double>(text.size());
}

void BM_ReadPluginData(benchmark::State& state) {
    for (auto _ : state) {
        auto r = readPluginData(documentText());
        if (!r) state.SkipWithError("document did not read");
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * documentText().size()));
    countPeak(state, documentText(),
              [] { benchmark::DoNotOptimize(readPluginData(documentText())); });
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

// The mixed document with one more rule whose name takes 10 MB, and the same text cut
// off inside that name (a file truncated, a string never closed).
const std::string& hugeNameText() {
    static const std::string text = [] {
        PluginData data = document();
        data.rules.push_back(Rule{RuleOutputV2{sysexOut({1}), DelayV2{0}}, onLoad(),
                                  std::string(10 * 1024 * 1024, 'n')});
        return writePluginData(data);
    }();
    return text;
}

const std::string& brokenInsideHugeNameText() {
    static const std::string text = hugeNameText().substr(0, hugeNameText().size() - 4);
    return text;
}

// What a restore does: read, and on failure build the text it tells the user.
void readAndTell(benchmark::State& state, const std::string& text, bool valid) {
    for (auto _ : state) {
        auto r = readPluginDataExplained(text);
        if (r.has_value() != valid) state.SkipWithError("unexpected outcome");
        if (!r) benchmark::DoNotOptimize(r.error().what());
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    countPeak(state, text, [&] {
        auto r = readPluginDataExplained(text);
        if (!r) benchmark::DoNotOptimize(r.error().what());
        benchmark::DoNotOptimize(r);
    });
}

void BM_ReadHugeName(benchmark::State& state) {
    readAndTell(state, hugeNameText(), true);
}
BENCHMARK(BM_ReadHugeName)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ReadBrokenInsideHugeName(benchmark::State& state) {
    readAndTell(state, brokenInsideHugeNameText(), false);
}
BENCHMARK(BM_ReadBrokenInsideHugeName)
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
                (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")) {
                realTime_[run.run_name.function_name] = run.GetAdjustedRealTime();
                if (const auto c = run.counters.find("peak/doc"); c != run.counters.end())
                    peak_[run.run_name.function_name] = c->second;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto& out = GetOutputStream();
        if (const auto r = ratio("BM_ReadPluginData", "BM_BareParse")) {
            out << "document: " << document().rules.size() << " rules, " << documentText().size()
                << " bytes\n";
            out << "read / bare parse = " << *r << " (target <= 1.5)" << std::endl;
        }
        if (const auto r = peak_.find("BM_ReadPluginData"); r != peak_.end())
            out << "peak memory of one read / document size = " << r->second << " (goal: at most 3)"
                << std::endl;
        if (const auto r = ratio("BM_ReadBrokenInsideHugeName", "BM_ReadHugeName"))
            out << "broken inside a 10 MB name / valid = " << *r << " (goal: at most 1.2)"
                << std::endl;
    }

  private:
    std::optional<double> ratio(const std::string& over, const std::string& under) const {
        const auto a = realTime_.find(over);
        const auto b = realTime_.find(under);
        if (a == realTime_.end() || b == realTime_.end() || b->second <= 0) return std::nullopt;
        return a->second / b->second;
    }

    std::map<std::string, double> realTime_;
    std::map<std::string, double> peak_;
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
