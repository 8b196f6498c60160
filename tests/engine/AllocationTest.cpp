// Counts heap allocations across thousands of render-time calls with rules of every
// kind, delays, a full heap and send-now messages: after the first cycle there must be
// none. This binary replaces the global operator new to count.

#include "EngineFixtures.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* allocate(std::size_t size) {
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept {
    return operator new(size, t);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace tessivane::engine::testing {
namespace {

TEST(Allocations, NoneOnTheRenderPathAfterTheFirstCycle) {
    RuleProcessor p;
    p.sampleRate = 1000; // delays in samples equal ms
    p.dispatchQueue.syncBarrier([&] {
        p.setRules({
            rule(onLoad(), noteOnOut(0, 1, 1)),
            rule(onLoad(), sysexOut({1, 2, 3, 4, 5, 6, 7, 8}), 100),
            rule(onHost(hostStart()), programOut(channel(1), 2, byte(3)), 10),
            rule(onHost(hostStop()), sysexOut({9, 9, 9, 9, 9, 9, 9}), 0),
            rule(onMessage(noteOnIn(any())),
                 noteOnOut(triggerChannel(), fromTrigger(), fromTrigger()), 0),
            rule(onMessage(noteOnIn(any())),
                 noteOnOut(triggerChannel(), fromTrigger(), fromTrigger()), 300),
            rule(onMessage(ccIn(7, any())), sysexOut({1, 2, 3, 4, 5, 6, 7, 8}), 150),
            rule(onMessage(programIn(any())), programOut(triggerChannel(), 4, fromTrigger()), 20),
            rule(onMessage(noteOffIn(is(60)), eatMatching()), noteOnOut(0, 60, 0), 0),
            // Never due within the run: they fill the heap and then replace its root.
            rule(onMessage(noteOnIn(any())), programOut(channel(3), 1, byte(2)), 1'000'000'000),
            rule(onMessage(ccIn(7, any())), sysexOut({7, 7, 7, 7, 7, 7, 7}), 1'000'000'000),
            rule(onMessage(MessageBasedTriggerVariantsV2::Start{}, eatNonMatching()),
                 noteOnOut(0, 1, 1), 5),
        });
    });

    long messages = 0, bytes = 0;
    auto send = [&](std::int64_t, std::uint8_t, MessageList list) -> OSStatus {
        for (MessageBytes m : list) {
            ++messages;
            bytes += static_cast<long>(m.size());
        }
        return noErr;
    };
    const Byte statuses[] = {0x90, 0x80, 0xB0, 0xC0, 0xFA, 0xFC, 0xE0};
    std::int64_t now = 0;
    auto cycle = [&](int n) {
        const std::int64_t end = now + 128;
        p.dispatchQueue.sync([&] { return p.processOnLoad(send, now, end); });
        p.dispatchQueue.sync([&] { return p.sendInstantMessages(now, send); });
        p.dispatchQueue.sync([&] { return p.processDelayedMessages(send, end); });
        p.dispatchQueue.sync([&] {
            return p.processHostTransport(send, n % 2 ? hostStart() : hostStop(), now, end);
        });
        for (int i = 0; i < 16; ++i) {
            const AUMIDIEvent e =
                event(now + i, static_cast<Byte>(statuses[(n + i) % 7] | (i & 15)),
                      i % 3 == 0 ? 7 : 60, static_cast<Byte>(i));
            p.dispatchQueue.sync([&] { return p.processMIDIEvent(e, send, end); });
        }
        now = end;
    };

    // Send-now messages are queued by barrier calls, which may allocate; their flush
    // must not. The first cycle may (first use of anything lazily set up).
    p.dispatchQueue.syncBarrier([&] {
        p.addInstantMessage(sysexOut({1, 2, 3}));
        p.addInstantMessage(noteOnOut(0, 1, 1));
    });
    cycle(0);

    counting = true;
    for (int n = 1; n < 6000; ++n)
        cycle(n);
    counting = false;
    const long afterFirst = allocations.load();
    EXPECT_EQ(afterFirst, 0);

    p.dispatchQueue.syncBarrier([&] { p.addInstantMessage(noteOnOut(0, 2, 2)); });
    allocations = 0;
    counting = true;
    cycle(6000);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);

    // The counter does see allocations (a replaced operator new that is not used would
    // pass every check above).
    allocations = 0;
    counting = true;
    auto* probe = new std::vector<int>(3);
    counting = false;
    delete probe;
    EXPECT_EQ(allocations.load(), 2);

    // The run did exercise the paths it claims to: a full heap and lots of output.
    EXPECT_EQ(p.delayedMessageCount(),
              static_cast<std::int64_t>(RuleProcessor::delayedMessageCapacity));
    EXPECT_GT(messages, 30000);
    EXPECT_GT(bytes, 0);
}

} // namespace
} // namespace tessivane::engine::testing
