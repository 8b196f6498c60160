// The render thread runs the render-time operations in a loop, one render cycle at a
// time as the unit does, while other threads set rules, queue send-now messages and read
// the rules as the unit and the editor do. Bounded in time; meant to run under
// ThreadSanitizer too.

#include "EngineFixtures.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tessivane::engine::testing {
namespace {

std::vector<Rule> ruleSet(Byte variant) {
    return {
        rule(delayed(noteOnOut(0, variant, 1), 3), onLoad()),
        rule(delayed(noteOnOut(triggerChannel(), fromTrigger(), fromTrigger()), 1),
             onMessage(noteOnIn(anyValue()))),
        rule(delayed(sysexOut({variant, 1, 2, 3, 4, 5, 6, 7, 8, 9}), 2),
             onMessage(ccIn(7, anyValue()), eatMatching())),
        rule(programOut(triggerChannel(), variant, fromTrigger()),
             onMessage(programIn(anyValue()))),
        rule(delayed(noteOnOut(1, variant, 2), 5), onHost(hostStart(), eatNonMatching())),
        rule(noteOnOut(2, 3, 4), onMessage(noteOffIn(triggerValue(variant)))),
    };
}

TEST(Threads, RenderLoopRunsBesideRuleWritesSendNowAndReads) {
    RuleProcessor p;
    p.sampleRate = 1000;
    std::atomic<bool> stop{false};
    std::atomic<long> cycles{0}, writes{0}, reads{0};
    std::atomic<bool> malformed{false};

    std::thread render([&] {
        // Every message sent must be whole: a channel message of 2-3 bytes or a sysex
        // framed by F0 .. F7, never bytes of a freed or half-written table.
        long messagesSeen = 0;
        // Send-now messages of each sender (channel 14 or 15): their notes count up.
        int nextNote[2] = {0, 0};
        auto send = [&](std::int64_t, std::uint8_t cable, MessageList messages) -> OSStatus {
            for (MessageBytes m : messages) {
                ++messagesSeen;
                if (m.size() == 3 && (m[0] == 0x9E || m[0] == 0x9F)) {
                    int& expected = nextNote[m[0] - 0x9E];
                    if (m[1] != expected) malformed = true;
                    expected = (expected + 1) % 128;
                }
                const bool sysex = !m.empty() && m[0] == 0xF0;
                if (cable != 0 || (sysex && (m.size() != 12 || m[11] != 0xF7)) ||
                    (!sysex && m.size() > 3))
                    malformed = true;
            }
            return noErr;
        };
        const Byte statuses[] = {0x90, 0xB0, 0xC0, 0x80, 0xFA};
        std::int64_t now = 0;
        while (!stop.load()) {
            const std::int64_t end = now + 64;
            const RuleProcessor::RenderCycle cycle(p);
            p.processOnLoad(send, now, end);
            p.sendInstantMessages(now, send);
            p.processDelayedMessages(send, end);
            p.processHostTransport(send, hostStart(), now, end);
            for (int i = 0; i < 8; ++i) {
                const AUMIDIEvent e =
                    event(now + i, statuses[i % 5] | (i & 3), 7, static_cast<Byte>(i));
                // Through a reference, as the other operations take it: inlined, the
                // check above makes gcc warn about bytes it cannot tell are never read.
                p.processMIDIEvent(e, MIDISender(send), end);
            }
            now = end;
            cycles.fetch_add(1);
        }
        EXPECT_GT(messagesSeen, 0);
    });

    std::thread writer([&] {
        for (Byte v = 0; !stop.load(); ++v) {
            p.setRules(ruleSet(v));
            writes.fetch_add(1);
        }
    });
    // Two senders at once; a request the full queue refuses is made again.
    const auto sendNow = [&](Byte channel) {
        for (Byte note = 0; !stop.load();) {
            const auto result = p.addInstantMessage(noteOnOut(channel, note, 1));
            if (result == RuleProcessor::InstantMessageResult::queued) note = (note + 1) % 128;
            p.addInstantMessage(sysexOut({note, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
            std::this_thread::yield();
        }
    };
    std::thread sender([&] { sendNow(14); });
    std::thread otherSender([&] { sendNow(15); });
    std::thread reader([&] {
        while (!stop.load()) {
            const auto rules = p.dispatchQueue.sync([&] { return p.rules(); });
            if (!rules.empty() && rules.size() != 6u) malformed = true;
            reads.fetch_add(1);
        }
    });

    // Run for a bounded time, but long enough that every thread has had its turn.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    while (std::chrono::steady_clock::now() < deadline &&
           (cycles.load() < 20000 || writes.load() < 200 || reads.load() < 200))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop = true;
    render.join();
    writer.join();
    sender.join();
    otherSender.join();
    reader.join();

    EXPECT_FALSE(malformed.load());
    EXPECT_GT(cycles.load(), 0);
    EXPECT_GT(writes.load(), 0);
    EXPECT_GT(reads.load(), 0);
}

} // namespace
} // namespace tessivane::engine::testing
