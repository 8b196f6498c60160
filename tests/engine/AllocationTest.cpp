// Counts heap allocations and frees across thousands of render-time calls with rules
// of every kind, delays, a full heap, send-now messages and a rule change while
// shared outputs wait in the heap: after the first cycle there must be none. This
// binary replaces the global operator new and delete to count.

#include "EngineFixtures.hpp"
#include "support/AllocationCounter.hpp"

#include <gtest/gtest.h>

#include <functional>

using tessivane::testsupport::AllocationCounts;
using tessivane::testsupport::countAllocations;

namespace tessivane::engine::testing {
namespace {

// Every kind of trigger and output, immediate and delayed; the last two fill the heap
// and then keep replacing its root. `variant` makes the system-exclusive outputs
// differ between two sets.
std::vector<Rule> everyKind(Byte variant) {
    return {
        rule(noteOnOut(0, 1, 1), onLoad()),
        rule(delayed(sysexOut({variant, 2, 3, 4, 5, 6, 7, 8}), 100), onLoad()),
        rule(delayed(programOut(channelValue(1), 2, byteValue(3)), 10), onHost(hostStart())),
        rule(delayed(sysexOut({variant, 9, 9, 9, 9, 9, 9}), 0), onHost(hostStop())),
        rule(delayed(noteOnOut(triggerChannel(), fromTrigger(), fromTrigger()), 0),
             onMessage(noteOnIn(anyValue()))),
        rule(delayed(noteOnOut(triggerChannel(), fromTrigger(), fromTrigger()), 300),
             onMessage(noteOnIn(anyValue()))),
        rule(delayed(sysexOut({variant, 2, 3, 4, 5, 6, 7, 8}), 150),
             onMessage(ccIn(7, anyValue()))),
        rule(delayed(programOut(triggerChannel(), 4, fromTrigger()), 20),
             onMessage(programIn(anyValue()))),
        rule(delayed(noteOnOut(0, 60, 0), 0),
             onMessage(noteOffIn(triggerValue(60)), eatMatching())),
        rule(delayed(programOut(channelValue(3), 1, byteValue(2)), 1'000'000'000),
             onMessage(noteOnIn(anyValue()))),
        rule(delayed(sysexOut({variant, 7, 7, 7, 7, 7, 7}), 1'000'000'000),
             onMessage(ccIn(7, anyValue()))),
        rule(delayed(noteOnOut(0, 1, 1), 5), onMessage(startIn(), eatNonMatching())),
    };
}

class Allocations : public ::testing::Test {
  protected:
    void SetUp() override {
        p.sampleRate = 1000; // delays in samples equal ms
        p.setRules(everyKind(1));
    }

    // One render cycle as the unit runs it: every operation inside one RenderCycle.
    void cycle(int n) {
        const std::int64_t end = now + 128;
        const RuleProcessor::RenderCycle renderCycle(p);
        p.processOnLoad(send, now, end);
        p.sendInstantMessages(now, send);
        p.processDelayedMessages(send, end);
        p.processHostTransport(send, n % 2 ? hostStart() : hostStop(), now, end);
        const Byte statuses[] = {0x90, 0x80, 0xB0, 0xC0, 0xFA, 0xFC, 0xE0};
        for (int i = 0; i < 16; ++i) {
            const AUMIDIEvent e =
                event(now + i, static_cast<Byte>(statuses[(n + i) % 7] | (i & 15)),
                      i % 3 == 0 ? 7 : 60, static_cast<Byte>(i));
            p.processMIDIEvent(e, send, end);
        }
        now = end;
    }

    // Runs cycles first..last-1 with the counters on; returns allocations and frees.
    AllocationCounts counted(int first, int last) {
        return countAllocations([&] {
            for (int n = first; n < last; ++n)
                cycle(n);
        });
    }

    RuleProcessor p;
    std::int64_t now = 0;
    long messages = 0;
    long bytes = 0;
    std::function<OSStatus(std::int64_t, std::uint8_t, MessageList)> send =
        [this](std::int64_t, std::uint8_t, MessageList list) -> OSStatus {
        for (MessageBytes m : list) {
            ++messages;
            bytes += static_cast<long>(m.size());
        }
        return noErr;
    };
};

TEST_F(Allocations, NoneOnTheRenderPathAfterTheFirstCycle) {
    // Queueing send-now messages may allocate (building them); their flush must not. The first
    // cycle may (first use of anything set up lazily).
    p.addInstantMessage(sysexOut({1, 2, 3}));
    p.addInstantMessage(noteOnOut(0, 1, 1));
    cycle(0);
    EXPECT_EQ(counted(1, 6000), (AllocationCounts{0, 0}));

    // New rules while the heap is full of the old rules' shared outputs: sending or
    // replacing those must not free them on the render thread either.
    p.setRules(everyKind(2));
    p.addInstantMessage(noteOnOut(0, 2, 2));
    EXPECT_EQ(counted(6000, 12000), (AllocationCounts{0, 0}));

    // The run did exercise the paths it claims to: a full heap and lots of output.
    EXPECT_EQ(p.delayedMessageCount(),
              static_cast<std::int64_t>(RuleProcessor::delayedMessageCapacity));
    EXPECT_GT(messages, 60000);
    EXPECT_GT(bytes, 0);

    // The old stores are freed by a later set, on the setter's thread.
    p.setRules({});
}

// The counters do see what they count: a replaced operator new or delete that is not
// in use would pass every check above.
TEST_F(Allocations, TheCountersWork) {
    const AllocationCounts counts = countAllocations([] {
        auto* probe = new std::vector<int>(3);
        delete probe;
    });
    EXPECT_EQ(counts, (AllocationCounts{2, 2}));
}

} // namespace
} // namespace tessivane::engine::testing
