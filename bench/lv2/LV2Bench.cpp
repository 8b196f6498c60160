// 64-event cycles through the effect bundle with 16 rules, beside x42's MIDI channel
// map (when x42-plugins is installed) and a bare pass-through, all in one lilv host.
// Prints ns per event for each and the ratios at the end.
#include "LilvHost.hpp"
#include "RuleJSON.hpp"

#include <benchmark/benchmark.h>
#include <lv2/atom/atom.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace tessivane::lv2::test;
namespace j = tessivane::lv2::test::json;

constexpr std::uint32_t kFrames = 256;
constexpr int kEventsPerCycle = 64;

const std::string kOurs = "urn:midi-tessivane:effect";
const std::string kBare = "urn:midi-tessivane:bench-bare-pass-through";
const std::string kChannelMap = "http://gareus.org/oss/lv2/midifilter#channelmap";

std::string x42Bundle() {
    for (const char* dir :
         {"/usr/lib/lv2", "/usr/local/lib/lv2", "/usr/lib/x86_64-linux-gnu/lv2"}) {
        const std::string b = std::string(dir) + "/midifilter.lv2";
        if (std::filesystem::exists(b + "/manifest.ttl")) {
            return b;
        }
    }
    return "";
}

LilvHost& host() {
    static LilvHost h([] {
        std::vector<std::string> dirs = {TESSIVANE_LV2_BUNDLES_DIR "/midi-tessivane.lv2",
                                         TESSIVANE_BENCH_BARE_BUNDLE};
        if (!x42Bundle().empty()) {
            dirs.push_back(x42Bundle());
        }
        return dirs;
    }());
    return h;
}

// Sixteen rules remapping note-ons of channel c to channel 15 - c, consuming the
// original; note-offs walk all sixteen and pass unchanged.
std::string sixteenRules() {
    std::vector<std::string> rules;
    for (int c = 0; c < 16; ++c) {
        rules.push_back(j::rule(j::output(j::protocol(j::withChannel(144, j::value(15 - c)),
                                                      j::respective(), j::respective())),
                                j::voice(j::noteOn(j::any()), j::value(c), "EatMatching"),
                                "Map " + std::to_string(c)));
    }
    return j::document(rules);
}

void cycles(benchmark::State& state, const std::string& uri) {
    HostedPlugin p(host(), uri);
    if (!p.ok()) {
        state.SkipWithError("could not instantiate");
        return;
    }
    if (uri == kOurs) {
        p.restoreProperty(sixteenRules(), host().map(LV2_ATOM__String));
    } else if (uri == kChannelMap) {
        for (int c = 1; c <= 16; ++c) {
            p.setControl("chn" + std::to_string(c), static_cast<float>(17 - c));
        }
    }
    p.activate();
    for (int i = 0; i < kEventsPerCycle; ++i) {
        const auto channel = static_cast<std::uint8_t>(i % 16);
        const auto note = static_cast<std::uint8_t>(36 + i);
        p.midi(static_cast<std::uint32_t>(i * 4),
               {static_cast<std::uint8_t>((i % 2 ? 0x80 : 0x90) | channel), note, 100});
    }
    p.prepare(kFrames);
    p.runPrepared(kFrames);
    if (p.output().size() != kEventsPerCycle) {
        state.SkipWithError("unexpected output");
        return;
    }
    for (auto _ : state) {
        p.runPrepared(kFrames);
    }
    state.SetItemsProcessed(state.iterations() * kEventsPerCycle);
    state.counters["ns_per_event"] = benchmark::Counter(
        static_cast<double>(kEventsPerCycle),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    p.deactivate();
}

// Console output plus a closing note with the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            if (r.error_occurred) {
                continue;
            }
            // With repetitions the mean stands for the benchmark.
            const bool mean = r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean";
            if (r.run_type == Run::RT_Iteration || mean) {
                nsPerEvent_[r.run_name.function_name] = r.GetAdjustedRealTime() / kEventsPerCycle;
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto get = [&](const char* name) -> double {
            const auto it = nsPerEvent_.find(name);
            return it == nsPerEvent_.end() ? 0 : it->second;
        };
        const double ours = get("MIDITessivane16Rules");
        const double x42 = get("X42ChannelMap");
        const double bare = get("BarePassThrough");
        std::printf("\nns per event: MIDI Tessivane (16 rules) %.1f, bare pass-through %.1f", ours,
                    bare);
        if (x42 > 0) {
            std::printf(", x42 channel map %.1f", x42);
        }
        std::printf("\n");
        if (x42 > 0) {
            std::printf("ratio to x42 channel map: %.2f (goal: at most 1.5)\n", ours / x42);
        }
        if (bare > 0) {
            std::printf("ratio to bare pass-through: %.2f\n", ours / bare);
        }
    }

  private:
    std::map<std::string, double> nsPerEvent_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("MIDITessivane16Rules", [](benchmark::State& s) {
        cycles(s, kOurs);
    })->Unit(benchmark::kNanosecond);
    if (host().plugin(kChannelMap) != nullptr) {
        benchmark::RegisterBenchmark("X42ChannelMap", [](benchmark::State& s) {
            cycles(s, kChannelMap);
        })->Unit(benchmark::kNanosecond);
    } else {
        std::printf(
            "x42 MIDI filters not installed (scripts/install-deps --bench): comparison skipped\n");
    }
    benchmark::RegisterBenchmark("BarePassThrough", [](benchmark::State& s) {
        cycles(s, kBare);
    })->Unit(benchmark::kNanosecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
