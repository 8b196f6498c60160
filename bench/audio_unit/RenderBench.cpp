// Whole render cycles through the unit's render block: 64 MIDI events per cycle, a host
// whose MIDI output copies into fixed storage. Reported per event, to compare with
// other MIDI filters measured the same way. The cases "with logs" connect the unit to
// a real view controller, so that the log callbacks are the editor's own.

#include "audio_unit/MIDITessivaneAUAudioUnit.hpp"
#include "editor/controller/AudioUnitViewController.hpp"
#include "support/RuleBuilders.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace tessivane::platform;
using namespace tessivane::model;
using namespace tessivane::testsupport;
using tessivane::audio_unit::MIDITessivaneAUAudioUnit;

namespace {

constexpr std::size_t eventsPerCycle = 64;

Rule transposeRule() {
    return rule(noteOnOut(triggerChannel(), fromTrigger(), fromTrigger()),
                onMessage(noteOnIn(anyValue()), eatMatching()), "echo");
}

Rule controlChangeRule() {
    return rule(protocol(justStatus(StatusV2::CC), byteValue(1), byteValue(2)),
                onMessage(ccIn(7, anyValue())), "cc");
}

// One note-on per channel in turn, for every cycle.
std::array<AURenderEvent, eventsPerCycle> noteOnEvents() {
    std::array<AURenderEvent, eventsPerCycle> events;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const std::array<std::uint8_t, 3> bytes{std::uint8_t(0x90 | (i % 16)), std::uint8_t(i),
                                                100};
        events[i] = AURenderEvent::makeMIDI(0, 0, bytes);
    }
    return events;
}

// Places the events one sample apart from the cycle's start.
void stampEvents(std::array<AURenderEvent, eventsPerCycle>& events, std::int64_t now) {
    for (std::size_t i = 0; i < events.size(); ++i)
        events[i].head.eventSampleTime = events[i].MIDI.eventSampleTime = now + std::int64_t(i);
}

enum class Editor { None, Open, Closed };

// rules: how many non-matching control-change rules stand before the matching one.
void renderCycle(benchmark::State& state, Editor editor, int rules) {
    auto controller = std::make_shared<tessivane::editor::AudioUnitViewController>();
    auto unit = controller->createAudioUnitWithComponentDescription(
        AudioComponentDescription{kAudioUnitType_MIDIProcessor, 1, 1, 0, 0}, nullptr);
    std::array<std::uint8_t, 1 << 12> storage{};
    std::size_t used = 0;
    unit->setMIDIOutputEventBlock([&](AUEventSampleTime, std::uint8_t, std::int64_t length,
                                      const std::uint8_t* bytes) -> OSStatus {
        if (used + std::size_t(length) > storage.size()) used = 0;
        std::copy(bytes, bytes + length, storage.begin() + std::ptrdiff_t(used));
        used += std::size_t(length);
        return noErr;
    });
    if (editor != Editor::None) {
        // Without a hosting window the view has no window: the connection is the same.
        controller->loadViewIfNeeded();
        if (editor == Editor::Closed) controller->closeView();
    }
    // Rules that never match the note-ons, walked before the one that does.
    std::vector<Rule> list(std::size_t(rules), controlChangeRule());
    list.push_back(transposeRule());
    unit->processor.setRules(list);
    (void)unit->allocateRenderResources();
    const AUInternalRenderBlock render = unit->internalRenderBlock();

    std::array<AURenderEvent, eventsPerCycle> events = noteOnEvents();
    std::int64_t now = 0;
    for (auto _ : state) {
        stampEvents(events, now);
        const AudioTimeStamp stamp{double(now)};
        benchmark::DoNotOptimize(
            render(nullptr, &stamp, 256, 0, nullptr, linkRenderEvents(events), nullptr));
        now += 256;
        // An open editor drains its logs at its idle calls, about one per 16 cycles.
        if (editor == Editor::Open && (now / 256) % 16 == 0) {
            state.PauseTiming();
            controller->drainLogs();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(eventsPerCycle));
}

} // namespace

// Eight instances in one host, one cycle of each per iteration, 64 events per cycle
// and 16 rules each: their editors never opened, opened and closed again, or open
// (drained at the idle calls, one per 16 cycles).
void eightInstances(benchmark::State& state, Editor editor) {
    constexpr int instances = 8;
    std::vector<std::shared_ptr<tessivane::editor::AudioUnitViewController>> controllers;
    std::vector<AUInternalRenderBlock> renders;
    std::vector<std::size_t> used(instances, 0);
    std::vector<std::array<std::uint8_t, 1 << 12>> storage(instances);
    std::vector<Rule> list(15, controlChangeRule());
    list.push_back(transposeRule());
    for (int n = 0; n < instances; ++n) {
        auto controller = std::make_shared<tessivane::editor::AudioUnitViewController>();
        auto unit = controller->createAudioUnitWithComponentDescription(
            AudioComponentDescription{kAudioUnitType_MIDIProcessor, 1, 1, 0, 0}, nullptr);
        unit->setMIDIOutputEventBlock([&, n](AUEventSampleTime, std::uint8_t, std::int64_t length,
                                             const std::uint8_t* bytes) -> OSStatus {
            auto& s = storage[std::size_t(n)];
            auto& u = used[std::size_t(n)];
            if (u + std::size_t(length) > s.size()) u = 0;
            std::copy(bytes, bytes + length, s.begin() + std::ptrdiff_t(u));
            u += std::size_t(length);
            return noErr;
        });
        unit->processor.setRules(list);
        (void)unit->allocateRenderResources();
        if (editor != Editor::None) {
            controller->loadViewIfNeeded();
            if (editor == Editor::Closed) controller->closeView();
        }
        renders.push_back(unit->internalRenderBlock());
        controllers.push_back(std::move(controller));
    }
    std::array<AURenderEvent, eventsPerCycle> events = noteOnEvents();
    std::int64_t now = 0;
    for (auto _ : state) {
        stampEvents(events, now);
        const AudioTimeStamp stamp{double(now)};
        for (const auto& render : renders) {
            benchmark::DoNotOptimize(
                render(nullptr, &stamp, 256, 0, nullptr, linkRenderEvents(events), nullptr));
        }
        now += 256;
        if (editor == Editor::Open && (now / 256) % 16 == 0) {
            state.PauseTiming();
            for (auto& c : controllers)
                c->drainLogs();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(eventsPerCycle) * instances);
}

BENCHMARK_CAPTURE(eightInstances, editors_never_opened, Editor::None);
BENCHMARK_CAPTURE(eightInstances, editors_opened_and_closed, Editor::Closed);
BENCHMARK_CAPTURE(eightInstances, editors_open, Editor::Open);

BENCHMARK_CAPTURE(renderCycle, one_rule_no_logs, Editor::None, 0);
BENCHMARK_CAPTURE(renderCycle, one_rule_with_logs_editor_open, Editor::Open, 0);
BENCHMARK_CAPTURE(renderCycle, one_rule_with_logs_editor_closed, Editor::Closed, 0);
BENCHMARK_CAPTURE(renderCycle, sixteen_rules_no_logs, Editor::None, 15);

// Console output plus the ratios of the medians (run with repetitions, interleaved:
//   bench_audio_unit --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true).
namespace {
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (!r.error_occurred &&
                (median || (r.run_type == Run::RT_Iteration && r.repetitions <= 1)))
                ns_[r.run_name.function_name] = r.GetAdjustedCPUTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // goal 0: for information (an open editor's logs cost a ring write per record).
        const auto ratio = [&](const std::string& a, const std::string& b, double goal) {
            const auto x = ns_.find(a), y = ns_.find(b);
            if (x == ns_.end() || y == ns_.end()) return;
            std::printf("%s / %s: %.2f", a.c_str(), b.c_str(), x->second / y->second);
            if (goal > 0) std::printf(" (goal: at most %.1f)", goal);
            std::printf("\n");
        };
        std::printf("\nRatios of CPU-time medians:\n");
        ratio("eightInstances/editors_opened_and_closed", "eightInstances/editors_never_opened",
              1.2);
        ratio("eightInstances/editors_open", "eightInstances/editors_never_opened", 0);
    }

  private:
    std::map<std::string, double> ns_;
};
} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
