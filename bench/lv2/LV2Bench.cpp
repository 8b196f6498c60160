// 64-event cycles through the effect bundle, beside x42's MIDI filters (when
// x42-plugins is installed: scripts/install-deps --bench) and a bare pass-through, all
// in one lilv host. Cases:
//   Ours/NoRules            no rules                       against X42/PassThru
//   Ours/16NonMatching      16 rules of every trigger kind, none matching the input
//                                                          against X42/ChannelMap
//   Ours/16Matching         16 channel-map rules, every event matched by one
//                                                          against X42/ChannelMap
//   Ours/4096NonMatching    the 16 non-matching kinds, 256 times with other numbers
//                                                          against Ours/16NonMatching
//
// Two measures:
//  - CPU time: run as a benchmark with repetitions in random interleaving, e.g.
//      bench_lv2 --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
//    and the closing note gives the ratios of the medians.
//  - Instructions, independent of the machine's load: `bench_lv2 --instructions CASE N`
//    runs N cycles of one case and nothing else; bench/lv2/instructions-per-event.sh
//    runs it under cachegrind for two values of N and divides the difference.
#include "support/RuleJSON.hpp"
#include "support/lv2/LilvHost.hpp"

#include <benchmark/benchmark.h>
#include <lv2/atom/atom.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace tessivane::testsupport;
namespace j = tessivane::testsupport::json;

constexpr std::uint32_t framesPerCycle = 256;
constexpr int eventsPerCycle = 64;

const std::string oursURI = "urn:midi-tessivane:effect";
const std::string bareURI = "urn:midi-tessivane:bench-bare-pass-through";
const std::string channelMapURI = "http://gareus.org/oss/lv2/midifilter#channelmap";
const std::string passThruURI = "http://gareus.org/oss/lv2/midifilter#passthru";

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

// The input of every case: note-ons and note-offs by turns, notes 36 to 99, on
// channels 0 to 7.
std::uint8_t channelOf(int i) {
    return static_cast<std::uint8_t>(i % 8);
}

// Sixteen rules, one of each trigger kind in turn, that the input never matches;
// `k` picks other numbers for each repetition.
std::vector<std::string> nonMatchingRules(int k) {
    const std::string out = j::output(j::protocol(j::justStatus(176), j::value(1), j::value(2)));
    const auto note = [k](int n) { return j::value(100 + (k * 3 + n) % 28); }; // above 99
    const std::string pass = k % 2 ? "EatMatching" : "PassThrough";
    return {
        j::rule(out, j::voice(j::noteOn(note(0)), j::any(), pass)),
        j::rule(out, j::voice(j::noteOn(note(1)), j::value(k % 16), pass)),
        j::rule(out, j::voice(j::noteOn(note(2)), j::any(), "PassThrough")),
        j::rule(out, j::voice(j::noteOff(note(3)), j::any(), pass)),
        j::rule(out, j::voice(j::noteOff(note(4)), j::value((k + 3) % 16), pass)),
        j::rule(out, j::voice(j::noteOn(j::any()), j::value(8 + k % 8), pass)), // channels 8-15
        j::rule(out, j::voice(j::controlChange(k % 120, j::any()), j::any(), pass)),
        j::rule(out, j::voice(j::controlChange((k + 7) % 120, j::value(k % 128)), j::any(), pass)),
        j::rule(out, j::voice(j::controlChange(k % 128, j::any()), j::value(k % 16), pass)),
        j::rule(out, j::voice(j::programTrigger(j::any()), j::any(), pass)),
        j::rule(out, j::voice(j::programTrigger(j::value(k % 128)), j::value(k % 16), pass)),
        j::rule(out, j::realtime("Start", pass)),
        j::rule(out, j::realtime("Stop", pass)),
        j::rule(out, j::realtime("Continue", "PassThrough")),
        j::rule(out, j::host("Start", pass)),
        j::rule(out, j::host("Stop")),
    };
}

std::string nonMatching(int repetitions) {
    std::vector<std::string> rules;
    for (int k = 0; k < repetitions; ++k) {
        for (auto& r : nonMatchingRules(k)) {
            rules.push_back(std::move(r));
        }
    }
    return j::document(rules);
}

// A channel map as rules: note-ons and note-offs of channel c go to channel 15 - c, the
// original consumed. Every event of the input meets one of them.
std::string channelMapRules() {
    std::vector<std::string> rules;
    for (int c = 0; c < 8; ++c) {
        for (int status : {144, 128}) {
            rules.push_back(
                j::rule(j::output(j::protocol(j::withChannel(status, j::value(15 - c)),
                                              j::respective(), j::respective())),
                        j::voice(status == 144 ? j::noteOn(j::any()) : j::noteOff(j::any()),
                                 j::value(c), "EatMatching")));
        }
    }
    return j::document(rules);
}

struct Case {
    std::string uri;
    std::function<void(HostedPlugin&)> setup;
};

const std::map<std::string, Case>& cases() {
    static const std::map<std::string, Case> all = {
        {"Ours/NoRules", {oursURI, [](HostedPlugin&) {}}},
        {"Ours/16NonMatching",
         {oursURI,
          [](HostedPlugin& p) {
              p.restoreProperty(nonMatching(1), host().map(LV2_ATOM__String));
          }}},
        {"Ours/16Matching",
         {oursURI,
          [](HostedPlugin& p) {
              p.restoreProperty(channelMapRules(), host().map(LV2_ATOM__String));
          }}},
        {"Ours/4096NonMatching",
         {oursURI,
          [](HostedPlugin& p) {
              p.restoreProperty(nonMatching(256), host().map(LV2_ATOM__String));
          }}},
        {"X42/PassThru", {passThruURI, [](HostedPlugin&) {}}},
        {"X42/ChannelMap",
         {channelMapURI,
          [](HostedPlugin& p) {
              for (int c = 1; c <= 16; ++c) {
                  p.setControl("chn" + std::to_string(c), static_cast<float>(17 - c));
              }
          }}},
        {"Bare/PassThrough", {bareURI, [](HostedPlugin&) {}}},
    };
    return all;
}

// A plug-in with its case set up and one cycle's input prepared; null when missing.
std::unique_ptr<HostedPlugin> prepare(const std::string& name, std::string* why) {
    const Case& c = cases().at(name);
    if (host().plugin(c.uri) == nullptr) {
        *why = "not installed";
        return nullptr;
    }
    auto p = std::make_unique<HostedPlugin>(host(), c.uri);
    if (!p->ok()) {
        *why = "could not instantiate";
        return nullptr;
    }
    c.setup(*p);
    p->activate();
    for (int i = 0; i < eventsPerCycle; ++i) {
        p->midi(static_cast<std::uint32_t>(i * 4),
                {static_cast<std::uint8_t>((i % 2 ? 0x80 : 0x90) | channelOf(i)),
                 static_cast<std::uint8_t>(36 + i), 100});
    }
    p->prepare(framesPerCycle);
    p->runPrepared(framesPerCycle);
    if (p->output().size() != eventsPerCycle) {
        *why = "unexpected output";
        return nullptr;
    }
    return p;
}

void cycles(benchmark::State& state, const std::string& name) {
    std::string why;
    auto p = prepare(name, &why);
    if (!p) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) {
        p->runPrepared(framesPerCycle);
    }
    state.SetItemsProcessed(state.iterations() * eventsPerCycle);
    p->deactivate();
}

// Console output plus a closing note with the ratios of the medians.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            if (r.error_occurred) {
                continue;
            }
            // With repetitions the median stands for the case; without, the one run.
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (median || (r.run_type == Run::RT_Iteration && r.repetitions <= 1)) {
                nsPerEvent_[r.run_name.function_name] = r.GetAdjustedCPUTime() / eventsPerCycle;
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nCPU ns per event (medians):\n");
        for (const auto& [name, ns] : nsPerEvent_) {
            std::printf("  %-22s %7.1f\n", name.c_str(), ns);
        }
        const auto ratio = [&](const char* a, const char* b, double goal) {
            const auto x = nsPerEvent_.find(a), y = nsPerEvent_.find(b);
            if (x == nsPerEvent_.end() || y == nsPerEvent_.end() || y->second <= 0) {
                std::printf("  %s / %s: not measured\n", a, b);
                return;
            }
            std::printf("  %s / %s: %.2f (goal: at most %.1f)\n", a, b, x->second / y->second,
                        goal);
        };
        std::printf("Ratios:\n");
        ratio("Ours/NoRules", "X42/PassThru", 1.0);
        ratio("Ours/16NonMatching", "X42/ChannelMap", 1.0);
        ratio("Ours/16Matching", "X42/ChannelMap", 1.2);
        ratio("Ours/4096NonMatching", "Ours/16NonMatching", 2.0);
    }

  private:
    std::map<std::string, double> nsPerEvent_;
};

// `--instructions CASE N`: N cycles of one case, for counting instructions.
int runCycles(const std::string& name, long n) {
    if (cases().find(name) == cases().end()) {
        std::fprintf(stderr, "no case %s\n", name.c_str());
        return 2;
    }
    std::string why;
    auto p = prepare(name, &why);
    if (!p) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), why.c_str());
        return 3;
    }
    for (long i = 0; i < n; ++i) {
        p->runPrepared(framesPerCycle);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--instructions") == 0) {
        return runCycles(argv[2], std::atol(argv[3]));
    }
    benchmark::Initialize(&argc, argv);
    if (x42Bundle().empty()) {
        std::printf(
            "x42 MIDI filters not installed (scripts/install-deps --bench): comparison skipped\n");
    }
    for (const auto& [name, c] : cases()) {
        if (host().plugin(c.uri) == nullptr) {
            continue;
        }
        benchmark::RegisterBenchmark(name.c_str(), [n = name](benchmark::State& s) {
            cycles(s, n);
        })->Unit(benchmark::kNanosecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
