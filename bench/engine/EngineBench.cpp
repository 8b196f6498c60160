// The engine's render path and rule compilation. Every render-time figure includes the
// render cycle's bracket (RuleProcessor::RenderCycle), as the unit makes it.
//
//   processMIDIEvent/0      one event, no rules: the forward-only baseline
//   processMIDIEvent/N      one event against N rules of mixed kinds (a few match)
//   processMIDIEventWithoutQueue/N   the same without the bracket
//   drainDelayed            one cycle sending all 10,000 slots of due delayed messages
//   setRules10000           compiling 10,000 rules
//   renderCycle             the bracket alone: what a cycle pays to read what writers publish
//   queueSync/*             an empty plain call on the queue (rule reads and writers), and
//                           the reader-writer mechanisms it could be built on, for comparison

#include "engine/RuleProcessor.hpp"
#include "model/Rule.hpp"
#include "support/RuleBuilders.hpp"

#include <benchmark/benchmark.h>

#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

namespace {

// A host process has many threads. glibc takes shortcuts in its locks while a process
// has only one, which would flatter the mutex figures below; end that at start-up.
const bool multiThreaded = [] {
    std::thread([] {}).join();
    return true;
}();

using namespace tessivane;
using namespace tessivane::model;
using namespace tessivane::testsupport;
using engine::MessageBytes;
using engine::MessageList;
using engine::RuleProcessor;
using platform::AUMIDIEvent;
using platform::OSStatus;

struct Sink {
    std::int64_t bytes = 0;
    std::int64_t sends = 0;
    OSStatus operator()(std::int64_t, std::uint8_t, MessageList messages) {
        ++sends;
        for (MessageBytes m : messages)
            bytes += static_cast<std::int64_t>(m.size());
        return platform::noErr;
    }
};

// A realistic mix: mostly specific note and controller mappings (a few of which match
// any given event), some generated outputs, a program change, transport and host rules.
std::vector<Rule> mixedRules(int n) {
    std::vector<Rule> rules;
    for (int i = 0; i < n; ++i) {
        const Byte k = static_cast<Byte>(i % 128);
        switch (i % 8) {
        case 0:
            rules.push_back(rule(noteOnOut(channelValue(1), byteValue(k), fromTrigger()),
                                 onMessage(noteOnIn(triggerValue(k), triggerValue(0)))));
            break;
        case 1:
            rules.push_back(
                rule(protocol(StatusV2::CC, triggerChannel(), byteValue(74), fromTrigger()),
                     onMessage(ccIn(static_cast<Byte>(1 + i % 16), anyValue()), eatMatching())));
            break;
        case 2:
            rules.push_back(
                rule(protocol(justStatus(StatusV2::noteOff), byteValue(k), byteValue(0)),
                     onMessage(noteOffIn(triggerValue(k)))));
            break;
        case 3:
            rules.push_back(rule(programOut(triggerChannel(), 1, fromTrigger()),
                                 onMessage(programIn(anyValue(), triggerValue(2)))));
            break;
        case 4:
            rules.push_back(rule(sysexOut({0x7E, 0x7F, 0x06, 0x01}), onMessage(startIn())));
            break;
        case 5:
            rules.push_back(rule(protocol(justStatus(StatusV2::CC), byteValue(123), byteValue(0)),
                                 onHost(hostStop())));
            break;
        case 6:
            rules.push_back(rule(noteOnOut(9, 36, 100),
                                 onMessage(noteOnIn(triggerValue(static_cast<Byte>(127 - k))))));
            break;
        default:
            rules.push_back(
                rule(protocol(justStatus(StatusV2::channelPressure), byteValue(100), std::nullopt),
                     onMessage(ccIn(64, triggerValue(127), triggerValue(0)))));
            break;
        }
    }
    return rules;
}

// What a keyboard and a controller send: notes on and off, controllers, bends, a
// program change, clock. Note and controller numbers come from a small set, so that
// with 16 rules roughly a third of the events fire some rule.
std::vector<AUMIDIEvent> mixedEvents() {
    std::vector<AUMIDIEvent> events;
    const Byte notes[] = {0, 8, 60, 113, 2, 10, 64, 121};
    const Byte controllers[] = {2, 10, 7, 64};
    for (int i = 0; i < 256; ++i) {
        AUMIDIEvent e;
        e.eventSampleTime = i;
        e.length = 3;
        const Byte n = notes[(i / 8) % 8];
        Byte* d = e.data;
        switch (i % 8) {
        case 0:
            d[0] = 0x90;
            d[1] = n;
            d[2] = 100;
            break;
        case 1:
            d[0] = 0x80;
            d[1] = n;
            d[2] = 0;
            break;
        case 2:
            d[0] = 0xB0;
            d[1] = controllers[(i / 8) % 4];
            d[2] = 127;
            break;
        case 3:
            d[0] = 0xE0;
            d[1] = 0;
            d[2] = 64;
            break;
        case 4:
            d[0] = 0x91;
            d[1] = n;
            d[2] = 90;
            break;
        case 5:
            d[0] = static_cast<Byte>(0xC2 + (i / 8) % 2);
            d[1] = 5;
            d[2] = 0;
            e.length = 2;
            break;
        case 6:
            d[0] = 0xF8;
            d[1] = 0;
            d[2] = 0;
            e.length = 1;
            break;
        default:
            d[0] = 0xB0;
            d[1] = 7;
            d[2] = static_cast<Byte>(i % 128);
            break;
        }
        events.push_back(e);
    }
    return events;
}

void processMIDIEvent(benchmark::State& state) {
    RuleProcessor p;
    p.setRules(mixedRules(static_cast<int>(state.range(0))));
    const std::vector<AUMIDIEvent> events = mixedEvents();
    Sink sink;
    std::size_t i = 0;
    for (auto _ : state) {
        const AUMIDIEvent& e = events[i++ & 255];
        // Each event in a render cycle of its own: the engine's cost and the bracket's.
        const RuleProcessor::RenderCycle cycle(p);
        benchmark::DoNotOptimize(p.processMIDIEvent(e, sink, 1 << 30));
    }
    benchmark::DoNotOptimize(sink.bytes);
    state.counters["sendsPerEvent"] =
        static_cast<double>(sink.sends) / static_cast<double>(state.iterations());
}
BENCHMARK(processMIDIEvent)->Arg(0)->Arg(1)->Arg(16)->Arg(256);

// The same walk called directly, to tell the engine's own cost from the render cycle's.
void processMIDIEventWithoutQueue(benchmark::State& state) {
    RuleProcessor p;
    p.setRules(mixedRules(static_cast<int>(state.range(0))));
    const std::vector<AUMIDIEvent> events = mixedEvents();
    Sink sink;
    std::size_t i = 0;
    for (auto _ : state) {
        const AUMIDIEvent& e = events[i++ & 255];
        benchmark::DoNotOptimize(p.processMIDIEvent(e, sink, 1 << 30));
    }
    benchmark::DoNotOptimize(sink.bytes);
}
BENCHMARK(processMIDIEventWithoutQueue)->Arg(0)->Arg(16);

void drainDelayed(benchmark::State& state) {
    RuleProcessor p;
    p.sampleRate = 1000; // 1 ms = 1 sample
    p.setRules({rule(delayed(noteOnOut(triggerChannel(), fromTrigger(), fromTrigger()), 1000),
                     onMessage(noteOnIn(anyValue()), eatMatching()))});
    Sink sink;
    std::int64_t base = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The queue filled to its 10,000 slots, times in scrambled order.
        constexpr int slots = static_cast<int>(RuleProcessor::delayedMessageCapacity);
        for (int i = 0; i < slots; ++i) {
            AUMIDIEvent e;
            e.eventSampleTime = base + (i * 3889) % slots;
            e.length = 3;
            e.data[0] = 0x90;
            e.data[1] = static_cast<Byte>(i % 128);
            e.data[2] = 1;
            p.processMIDIEvent(e, sink, base);
        }
        if (p.delayedMessageCount() != slots) state.SkipWithError("the queue is not full");
        state.ResumeTiming();
        const std::int64_t end = base + 1000 + slots;
        const RuleProcessor::RenderCycle cycle(p);
        benchmark::DoNotOptimize(p.processDelayedMessages(sink, end));
        base = end;
    }
    if (p.delayedMessageCount() != 0) state.SkipWithError("not all delayed messages were due");
}
BENCHMARK(drainDelayed);

void setRules10000(benchmark::State& state) {
    RuleProcessor p;
    const std::vector<Rule> rules = mixedRules(10000);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Rule> copy = rules;
        state.ResumeTiming();
        p.setRules(std::move(copy));
    }
}
BENCHMARK(setRules10000)->Unit(benchmark::kMillisecond);

// What the render thread pays per cycle to read what writers publish.
void renderCycle(benchmark::State& state) {
    RuleProcessor p;
    for (auto _ : state) {
        const RuleProcessor::RenderCycle cycle(p);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(renderCycle);

void queueSync(benchmark::State& state) {
    platform::DispatchQueue queue("bench");
    int x = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(queue.sync([&] { return ++x; }));
}
BENCHMARK(queueSync);

void queueSyncBarrier(benchmark::State& state) {
    platform::DispatchQueue queue("bench");
    int x = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(queue.syncBarrier([&] { return ++x; }));
}
BENCHMARK(queueSyncBarrier);

// The mechanisms a plain call could be built on, each doing the same empty block.
void sharedMutexShared(benchmark::State& state) {
    std::shared_mutex m;
    int x = 0;
    for (auto _ : state) {
        std::shared_lock lock(m);
        benchmark::DoNotOptimize(++x);
    }
}
BENCHMARK(sharedMutexShared);

void plainMutex(benchmark::State& state) {
    std::mutex m;
    int x = 0;
    for (auto _ : state) {
        std::lock_guard lock(m);
        benchmark::DoNotOptimize(++x);
    }
}
BENCHMARK(plainMutex);

} // namespace
