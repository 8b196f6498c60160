// The walks try only the entries an index picks for each event. Their outcome must be
// that of a walk over every entry: compared here against such a walk, written out
// plainly from the stored trigger patterns, over random rule sets and inputs.

#include "EngineFixtures.hpp"
#include "support/engine/ReferenceMatching.hpp"

#include <gtest/gtest.h>

#include <random>

namespace tessivane::engine::testing {
namespace {

using Part = RuleInternalPartVariants;

// Draws the random rules and events. The fixed seed lets a failing set and event be reproduced.
struct Random {
    std::mt19937 engine;
    explicit Random(unsigned seed) : engine(seed) {}
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine); }
    // Mostly small values, so that rules and events meet often; now and then any byte.
    Byte value() { return below(8) == 0 ? Byte(below(256)) : Byte(below(4)); }
    TriggerValueV2 condition() { return below(2) ? anyValue() : triggerValue(value()); }
    TriggerValueV2 channelCondition() {
        // Channel conditions are mostly 0 to 2. One in twelve lies in 16 to 19, beyond the 0 to 15
        // range of a channel nibble.
        return below(2) ? anyValue()
                        : triggerValue(below(12) == 0 ? Byte(16 + below(4)) : Byte(below(3)));
    }
    PassThroughV2 mode() {
        const int m = below(10);
        // Six in ten pass through, two eat matching, and two eat non-matching.
        return m < 6 ? passThrough() : m < 8 ? eatMatching() : eatNonMatching();
    }
    HostTransportTriggerVariantsV2 transport() {
        const int k = below(3);
        return k == 0 ? hostStart() : k == 1 ? hostContinue() : hostStop();
    }
    RuleTriggerV2 trigger() {
        // Twelve slots weight the kinds: one On Load, two host, two start/stop/continue, three
        // note, two CC and two program change.
        switch (below(12)) {
        case 0:
            return onLoad();
        case 1:
        case 2:
            return onHost(transport(), mode());
        case 3:
            return onMessage(startIn(), mode());
        case 4:
            return onMessage(below(2) ? stopIn() : continueIn(), mode());
        case 5:
        case 6:
            return onMessage(noteOnIn(condition(), channelCondition()), mode());
        case 7:
            return onMessage(noteOffIn(condition(), channelCondition()), mode());
        case 8:
        case 9:
            return onMessage(ccIn(value(), condition(), channelCondition()), mode());
        default:
            return onMessage(programIn(condition(), channelCondition()), mode());
        }
    }
    // Fixed outputs tell which rule fired; those taken from the trigger also check the
    // render path's compiled form of every shape against the generator itself.
    RuleOutputVariantsV2 output(int n) {
        // The low seven bits of the rule's index. SysEx also carries n >> 7, so its bytes tell
        // apart all 200 rules of the largest sets.
        const Byte which = Byte(n & 0x7F);
        switch (below(8)) {
        case 0:
            return noteOnOut(0, which, 1);
        case 1:
            return noteOnOut(triggerChannel(), fromTrigger(), byteValue(which));
        case 2:
            return noteOnOut(channelValue(Byte(14 + below(4))), byteValue(which), fromTrigger());
        case 3:
            return programOut(triggerChannel(), which, fromTrigger());
        case 4:
            return programOut(channelValue(value()), which, fromTrigger());
        case 5:
            return protocol(StatusByteV2::JustStatus{StatusV2::channelPressure}, fromTrigger(),
                            std::nullopt);
        case 6:
            return protocol(StatusByteV2::WithChannel{StatusV2::pitchWheel, triggerChannel()},
                            byteValue(which), fromTrigger());
        default:
            return sysexOut({which, Byte(n >> 7)});
        }
    }
    Byte status() {
        static constexpr Byte kinds[] = {0x80, 0x90, 0xB0, 0xC0, 0xA0, 0xD0, 0xE0};
        const int c = below(10);
        // Range 0xF8 to 0xFF.
        if (c == 0) return Byte(0xF8 + below(8)); // real time, 0xFA to 0xFC among them
        if (c == 1) return Byte(below(256));
        // One of the seven channel-voice kinds on channels 0 to 2, matching the channel
        // conditions' common range.
        return Byte(kinds[below(7)] | below(3));
    }
};

// Fixed content is returned as is. A generator is run on the event's own three bytes, giving the
// reference output for trigger-taken fields.
Messages messagesOf(const MessageContent& content, Byte s, Byte d1, Byte d2) {
    if (const auto* fixed = content.getIf<MessageContent::Bytes>())
        return toVectors(fixed->messages.view());
    return toVectors(content.get<MessageContent::Generator>().generate(s, d1, d2).view());
}

// Eat-matching stops the walk after a rule that matched, eat-non-matching after one that did not.
// Pass-through never stops it.
bool stopsAfter(const PassThroughV2& mode, bool matched) {
    return mode.is<PassThroughV2::EatMatching>()      ? matched
           : mode.is<PassThroughV2::EatNonMatching>() ? !matched
                                                      : false;
}

// Every entry, in order, matched by the stored pattern.
std::vector<Sent> plainMIDIWalk(const RuleProcessor& p, const AUMIDIEvent& e) {
    std::vector<Sent> sent;
    const Byte s = e.data[0], d1 = e.data[1], d2 = e.data[2];
    for (const MIDIRuleInternal& rule : p.internalTable()) {
        bool matched = false;
        if (const auto* m = rule.variants.getIf<Part::WithMessageBasedTrigger>()) {
            matched = matchesMessage(m->part.variants, s, d1, d2);
            if (matched)
                sent.push_back({e.eventSampleTime, 0, messagesOf(m->part.output, s, d1, d2)});
        }
        // Checked for every rule, host-triggered ones included, whose matched stays false. An
        // eat-non-matching host rule therefore ends a MIDI walk before later rules.
        if (stopsAfter(rule.passThrough, matched)) return sent;
    }
    // Reached only when no rule stopped the walk: the event itself follows, cut to its length and
    // at most three bytes.
    sent.push_back({e.eventSampleTime,
                    0,
                    {Messages::value_type(e.data, e.data + std::min<int>(e.length, 3))}});
    return sent;
}

// Same order and stopping rule for host transport, which never forwards an event at the end.
std::vector<Sent> plainHostWalk(const RuleProcessor& p, const HostTransportTriggerVariantsV2& kind,
                                std::int64_t now) {
    std::vector<Sent> sent;
    for (const MIDIRuleInternal& rule : p.internalTable()) {
        bool matched = false;
        if (const auto* h = rule.variants.getIf<Part::WithHostBasedTrigger>()) {
            matched = h->part.trigger == kind;
            if (matched) sent.push_back({now, 0, toVectors(h->part.output.view())});
        }
        if (stopsAfter(rule.passThrough, matched)) return sent;
    }
    return sent;
}

TEST(IndexedWalk, GivesTheOutcomeOfAWalkOverEveryEntry) {
    Random random(20261214);
    long fired = 0, endedEarlyUnfired = 0;
    for (int set = 0; set < 1000; ++set) {
        RuleProcessor p;
        std::vector<Rule> rules;
        // Every tenth set has 200 rules; the others have 1 to 24.
        const int count = set % 10 == 0 ? 200 : 1 + random.below(24);
        for (int n = 0; n < count; ++n)
            rules.push_back(rule(random.output(n), random.trigger()));
        p.setRules(rules);
        for (int i = 0; i < 200; ++i) {
            const AUMIDIEvent e = event(i, random.status(), random.value(), random.value(),
                                        std::uint16_t(1 + random.below(3)));
            Recorder indexed;
            ASSERT_EQ(p.processMIDIEvent(e, indexed, 1'000'000), noErr);
            const auto plain = plainMIDIWalk(p, e);
            ASSERT_EQ(indexed.sent, plain) << "set " << set << " event " << int(e.data[0]) << " "
                                           << int(e.data[1]) << " " << int(e.data[2]);
            // More than one send means some rule fired alongside or before the forwarded event. No
            // send at all means a walk stopped with nothing sent. Both totals are only lower
            // bounds on coverage.
            fired += plain.size() > 1;
            endedEarlyUnfired += plain.empty();
        }
        // All three transport kinds are run on the same processor after its MIDI events, each at
        // time 5.
        for (const auto& kind : {hostStart(), hostContinue(), hostStop()}) {
            Recorder indexed;
            ASSERT_EQ(p.processHostTransport(indexed, kind, 5, 1'000'000), noErr);
            ASSERT_EQ(indexed.sent, plainHostWalk(p, kind, 5)) << "set " << set;
        }
    }
    // The random sets did fire rules, and walks did end early.
    EXPECT_GT(fired, 1000);
    EXPECT_GT(endedEarlyUnfired, 1000);
}

} // namespace
} // namespace tessivane::engine::testing
