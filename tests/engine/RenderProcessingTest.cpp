/*
 * Drives RuleProcessor through its render-time entry points and checks each send through a
 * Recorder, read as sample time, cable and messages. Message triggers are matched against single
 * events. The pass-through walk decides, rule by rule, whether later rules fire and whether the
 * event is forwarded after them, and host transport events walk the same list. Delays become
 * sample times that are sent in the current cycle or queued for a later one. On-load rules fire in
 * the first cycle only, instant messages go out in one call per cycle, and a failing send ends its
 * operation with the sender's status.
 */
#include "EngineFixtures.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace tessivane::engine::testing {
namespace {

// ---- matching: one PassThrough rule with a marker output, one event ----------------

struct MatchCase {
    const char* name;
    MessageBasedTriggerVariantsV2 trigger;
    std::vector<std::array<Byte, 3>> matching;
    std::vector<std::array<Byte, 3>> notMatching;
};

class Matching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(Matching, FiresExactlyOnItsMessages) {
    const MatchCase& c = GetParam();
    RuleProcessor p;
    p.setRules({rule(sysexOut({0x7D}), onMessage(c.trigger))});
    // The marker, F0 7D F7, differs from every case's event, so it can be told apart from the
    // forward.
    const Messages marker = {{0xF0, 0x7D, 0xF7}};
    auto run = [&](std::array<Byte, 3> b) {
        Recorder r;
        // The event sits at sample 10 in a cycle ending at 100; the marker has no delay, so it
        // goes out in this cycle at the event's own time.
        EXPECT_EQ(p.processMIDIEvent(event(10, b[0], b[1], b[2]), r, 100), noErr);
        return r.sent;
    };
    for (auto b : c.matching) {
        auto sent = run(b);
        ASSERT_EQ(sent.size(), 2u) << int(b[0]) << " " << int(b[1]) << " " << int(b[2]);
        // A hit sends the marker first, then forwards the event's own bytes; a miss only forwards.
        EXPECT_EQ(sent[0], (Sent{10, 0, marker}));
        EXPECT_EQ(sent[1], (Sent{10, 0, {{b[0], b[1], b[2]}}}));
    }
    for (auto b : c.notMatching)
        EXPECT_EQ(run(b), (std::vector<Sent>{{10, 0, {{b[0], b[1], b[2]}}}}))
            << int(b[0]) << " " << int(b[1]) << " " << int(b[2]);
}

// A note on with velocity 0 does not count as a note off. Transport triggers match on the status
// byte alone, whatever the data bytes, and 0xF8 matches none of them.
INSTANTIATE_TEST_SUITE_P(
    Cases, Matching,
    ::testing::Values(
        MatchCase{"noteOnAny",
                  noteOnIn(anyValue()),
                  {{0x90, 60, 100}, {0x9F, 0, 0}, {0x95, 127, 0}},
                  {{0x80, 60, 0}, {0xB0, 60, 1}}},
        MatchCase{"noteOffIgnoresVelocity0NoteOn",
                  noteOffIn(anyValue()),
                  {{0x80, 60, 0}, {0x8C, 1, 90}},
                  {{0x90, 60, 0}}},
        MatchCase{"channel0",
                  noteOnIn(anyValue(), triggerValue(0)),
                  {{0x90, 60, 100}},
                  {{0x91, 60, 100}}},
        MatchCase{"note60", noteOnIn(triggerValue(60)), {{0x93, 60, 1}}, {{0x93, 61, 1}}},
        MatchCase{"controller7AnyValue",
                  ccIn(7, anyValue()),
                  {{0xB0, 7, 0}, {0xB4, 7, 127}},
                  {{0xB0, 8, 0}, {0x90, 7, 0}}},
        MatchCase{
            "controller7Value64", ccIn(7, triggerValue(64)), {{0xB0, 7, 64}}, {{0xB0, 7, 63}}},
        MatchCase{"program5AnyChannel",
                  programIn(triggerValue(5)),
                  {{0xC3, 5, 0}, {0xC0, 5, 99}},
                  {{0xC3, 6, 0}, {0xB3, 5, 0}}},
        MatchCase{"program5Channel3",
                  programIn(triggerValue(5), triggerValue(3)),
                  {{0xC3, 5, 0}},
                  {{0xC4, 5, 0}}},
        MatchCase{"start",
                  startIn(),
                  {{0xFA, 0, 0}, {0xFA, 1, 2}},
                  {{0xFB, 0, 0}, {0xFC, 0, 0}, {0xF8, 0, 0}}},
        MatchCase{"continue", continueIn(), {{0xFB, 0, 0}}, {{0xFA, 0, 0}, {0xFC, 0, 0}}},
        MatchCase{"stop", stopIn(), {{0xFC, 0, 0}}, {{0xFA, 0, 0}, {0xFB, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- pass-through walks -----------------------------------------------------------

struct WalkCase {
    const char* name;
    std::vector<Rule> rules;
    std::vector<Byte> outputsFired; // the note numbers of the marker outputs sent, in order
    bool forwarded;
};

// Each marker is a note on, channel 0, velocity 1, with the mark as its note number, so fired
// rules are read off the second byte.
Rule marked(RuleTriggerV2 trigger, Byte mark) {
    return rule(noteOnOut(0, mark, 1), trigger);
}

class Walk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(Walk, AppliesPassThroughAfterEachEntry) {
    RuleProcessor p;
    p.setRules(GetParam().rules);
    Recorder r;
    // Every case uses the same note on 60, velocity 100, which `matches` hits and `misses` does
    // not.
    ASSERT_EQ(p.processMIDIEvent(event(5, 0x90, 60, 100), r, 100), noErr);
    std::vector<Byte> fired;
    bool forwarded = false;
    for (const Sent& s : r.sent) {
        ASSERT_EQ(s.messages.size(), 1u);
        // A message equal to the event is the forward; anything else is a marker.
        if (s.messages[0] == std::vector<Byte>{0x90, 60, 100})
            forwarded = true;
        else
            fired.push_back(s.messages[0][1]);
    }
    EXPECT_EQ(fired, GetParam().outputsFired);
    EXPECT_EQ(forwarded, GetParam().forwarded);
    // When forwarded, the event must follow every marker.
    if (forwarded) {
        EXPECT_EQ(r.sent.back().messages[0],
                  (std::vector<Byte>{0x90, 60, 100})); // after the outputs
    }
}

const auto matches = noteOnIn(triggerValue(60));
const auto misses = noteOnIn(triggerValue(61));

// eatMatching ends the walk and eats the event when its rule matches, and lets the walk go on when
// it misses; eatNonMatching does the reverse. A host rule never matches a MIDI event, so
// eatNonMatching on one ends the walk at once and eatMatching on one never does. On-load rules are
// skipped, so in the last case rule 2 matches and eats, and rule 3 never runs.
INSTANTIATE_TEST_SUITE_P(
    Cases, Walk,
    ::testing::Values(
        WalkCase{"noRules", {}, {}, true},
        WalkCase{"twoPassThroughBothFire",
                 {marked(onMessage(matches), 1), marked(onMessage(matches), 2)},
                 {1, 2},
                 true},
        WalkCase{"eatMatchingStops",
                 {marked(onMessage(matches, eatMatching()), 1), marked(onMessage(matches), 2)},
                 {1},
                 false},
        WalkCase{"eatMatchingMissGoesOn",
                 {marked(onMessage(misses, eatMatching()), 1), marked(onMessage(matches), 2)},
                 {2},
                 true},
        WalkCase{"eatNonMatchingMissStops",
                 {marked(onMessage(misses, eatNonMatching()), 1), marked(onMessage(matches), 2)},
                 {},
                 false},
        WalkCase{"eatNonMatchingHitGoesOn",
                 {marked(onMessage(matches, eatNonMatching()), 1), marked(onMessage(matches), 2)},
                 {1, 2},
                 true},
        WalkCase{"hostRuleEatNonMatchingConsumesMIDI",
                 {marked(onHost(hostStart(), eatNonMatching()), 1), marked(onMessage(matches), 2)},
                 {},
                 false},
        WalkCase{"hostRuleEatMatchingNeverStopsMIDI",
                 {marked(onHost(hostStart(), eatMatching()), 1), marked(onMessage(matches), 2)},
                 {2},
                 true},
        WalkCase{"onLoadRulesTakeNoPart",
                 {marked(onLoad(), 1), marked(onMessage(matches, eatMatching()), 2),
                  marked(onMessage(matches), 3)},
                 {2},
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostTransport, MatchesItsKindAndStopsOnMessageRulesThatEatNonMatching) {
    RuleProcessor p;
    p.setRules({
        marked(onHost(hostStart()), 1),
        marked(onHost(hostStop()), 2),
        marked(onHost(hostStart(), eatMatching()), 3),
        marked(onHost(hostStart()), 4),
    });
    Recorder r;
    // Rules 1 and 3 match the start. Rule 3 eats it, so rule 4 never runs, and rule 2 is a stop
    // rule, so it does not match. Sends carry the third argument, 100, as their time.
    EXPECT_EQ(p.processHostTransport(r, hostStart(), 100, 200), noErr);
    EXPECT_EQ(r.sent, (std::vector<Sent>{{100, 0, {{0x90, 1, 1}}}, {100, 0, {{0x90, 3, 1}}}}));

    Recorder stop;
    // Only rule 2 matches a stop.
    EXPECT_EQ(p.processHostTransport(stop, hostStop(), 100, 200), noErr);
    EXPECT_EQ(stop.sent, (std::vector<Sent>{{100, 0, {{0x90, 2, 1}}}}));

    // The message rule with eatNonMatching misses the host event and ends the walk before the
    // continue rule is reached.
    p.setRules(
        {marked(onMessage(matches, eatNonMatching()), 1), marked(onHost(hostContinue()), 2)});
    Recorder cont;
    EXPECT_EQ(p.processHostTransport(cont, hostContinue(), 100, 200), noErr);
    EXPECT_TRUE(cont.sent.empty());
}

// ---- delays ----------------------------------------------------------------------

TEST(Delays, FallInTheCycleOrWaitForTheFirstCycleThatReachesThem) {
    RuleProcessor p;
    p.sampleRate = 1000; // 1 ms = 1 sample
    // Worked times at 1 sample per ms, with the event at 10 and the cycle ending at 100: delay 0
    // lands at 10 and delay 50 at 60, both before the end, so they are sent now. Delay 90 gives
    // 100, which is not before the end, and delay 250 gives 260, so both are queued.
    p.setRules({
        rule(delayed(noteOnOut(0, 1, 1), 0), onMessage(matches)),
        rule(delayed(noteOnOut(0, 2, 1), 50), onMessage(matches)),  // 10 + 50 < 100: this cycle
        rule(delayed(noteOnOut(0, 3, 1), 90), onMessage(matches)),  // 10 + 90 = end: next cycle
        rule(delayed(noteOnOut(0, 4, 1), 250), onMessage(matches)), // two cycles on
    });
    Recorder r;
    ASSERT_EQ(p.processMIDIEvent(event(10, 0x90, 60, 1), r, 100), noErr);
    // In-cycle delayed outputs are sent with their future times, ahead of the forward.
    EXPECT_EQ(r.sent,
              (std::vector<Sent>{
                  {10, 0, {{0x90, 1, 1}}}, {60, 0, {{0x90, 2, 1}}}, {10, 0, {{0x90, 60, 1}}}}));
    EXPECT_EQ(p.delayedMessageCount(), 2);

    Recorder second;
    // A cycle ending at 200 releases time 100 only.
    ASSERT_EQ(p.processDelayedMessages(second, 200), noErr);
    EXPECT_EQ(second.sent, (std::vector<Sent>{{100, 0, {{0x90, 3, 1}}}}));
    Recorder third;
    // A message due exactly at the cycle end waits: 260 is held when the end is 260 and sent when
    // the end reaches 261.
    ASSERT_EQ(p.processDelayedMessages(third, 260), noErr);
    EXPECT_TRUE(third.sent.empty());
    ASSERT_EQ(p.processDelayedMessages(third, 261), noErr);
    EXPECT_EQ(third.sent, (std::vector<Sent>{{260, 0, {{0x90, 4, 1}}}}));
    EXPECT_EQ(p.delayedMessageCount(), 0);
}

TEST(Delays, GeneratedAndSharedOutputsSurviveInTheQueueAcrossRuleChanges) {
    RuleProcessor p;
    p.sampleRate = 1000;
    p.setRules({
        rule(delayed(noteOnOut(triggerChannel(), fromTrigger(), byteValue(9)), 500),
             onMessage(noteOnIn(anyValue()))),
        rule(delayed(sysexOut({1, 2, 3, 4, 5, 6, 7, 8}), 600), onMessage(noteOnIn(anyValue()))),
    });
    Recorder r;
    // The generator fills channel 3 and note 42 from the trigger 0x93 42 at trigger time. The
    // system exclusive output frames to ten bytes, longer than the seven-byte message shown above
    // not to be inline.
    p.processMIDIEvent(event(0, 0x93, 42, 1), r, 100);
    p.setRules({}); // the compiled outputs go; the queued copies stay
    Recorder later;
    p.processDelayedMessages(later, 1000);
    // Both queued messages come out at 500 and 600 with their bytes intact after the rule set that
    // made them is gone.
    EXPECT_EQ(later.sent, (std::vector<Sent>{{500, 0, {{0x93, 42, 9}}},
                                             {600, 0, {{0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 0xF7}}}}));
}

TEST(Delays, SampleTimesPastTheSignedRangeSaturate) {
    RuleProcessor p;
    // A delay of the largest int64 in ms converts to the largest sample count, and adding it to a
    // time near the top clamps at the largest time.
    p.setRules({rule(delayed(noteOnOut(0, 1, 1), std::numeric_limits<std::int64_t>::max()),
                     onMessage(noteOnIn(anyValue())))});
    Recorder r;
    const std::int64_t late = std::numeric_limits<std::int64_t>::max() - 10;
    // The cycle ends at late + 5, so the only send is the forward of the event.
    ASSERT_EQ(p.processMIDIEvent(event(late, 0x90, 1, 1), r, late + 5), noErr);
    EXPECT_EQ(r.sent.size(), 1u); // only the forward
    EXPECT_EQ(p.delayedMessageCount(), 1);
    Recorder none;
    p.processDelayedMessages(none, late + 10);
    EXPECT_TRUE(none.sent.empty()); // queued at the largest time, not wrapped into the past
}

// ---- on-load ---------------------------------------------------------------------

TEST(OnLoad, FiresOnceAtTheFirstCycleWithLongDelaysQueued) {
    RuleProcessor p;
    p.sampleRate = 1000;
    p.setRules({rule(delayed(noteOnOut(0, 1, 1), 0), onLoad()),
                rule(delayed(sysexOut({5}), 300), onLoad())});
    Recorder r;
    // First cycle 1000 to 1256 at 1 sample per ms: the 0 ms rule sends at 1000, and the 300 ms
    // one, due at 1300, is queued.
    ASSERT_EQ(p.processOnLoad(r, 1000, 1256), noErr);
    EXPECT_TRUE(p.isLoaded());
    EXPECT_EQ(r.sent, (std::vector<Sent>{{1000, 0, {{0x90, 1, 1}}}}));
    EXPECT_EQ(p.delayedMessageCount(), 1);

    // isLoaded stays set, so the second cycle fires nothing.
    ASSERT_EQ(p.processOnLoad(r, 1256, 1512), noErr);
    EXPECT_EQ(r.sent.size(), 1u);

    // Rules set after the first cycle never fire their on-load rules.
    p.setRules({rule(delayed(noteOnOut(0, 2, 2), 0), onLoad())});
    ASSERT_EQ(p.processOnLoad(r, 1512, 1768), noErr);
    EXPECT_EQ(r.sent.size(), 1u);
    EXPECT_EQ(p.delayedMessageCount(), 1); // pending messages survive the set
}

TEST(OnLoad, TheFirstCycleSetsTheFlagEvenWithoutRulesAndLaterRulesStaySilent) {
    RuleProcessor p;
    Recorder r;
    // Setting the loaded flag in the first cycle does not depend on any on-load rule existing.
    ASSERT_EQ(p.processOnLoad(r, 0, 64), noErr);
    EXPECT_TRUE(p.isLoaded());
    p.setRules({rule(noteOnOut(0, 2, 2), onLoad())});
    ASSERT_EQ(p.processOnLoad(r, 64, 128), noErr);
    EXPECT_TRUE(r.sent.empty());
}

// ---- send now --------------------------------------------------------------------

TEST(SendNow, AccumulatesInCallOrderAndAlwaysMakesOneCall) {
    RuleProcessor p;
    Recorder r;
    // Even with nothing pending, exactly one send is made, with an empty message list.
    ASSERT_EQ(p.sendInstantMessages(0, r), noErr);
    EXPECT_EQ(r.sent, (std::vector<Sent>{{0, 0, {}}}));

    p.addInstantMessage(noteOnOut(0, 1, 1));
    // Channel 1, middle 2, program 3 expands to B1 00 02 then C1 03, as in the output building
    // cases.
    p.addInstantMessage(programOut(channelValue(1), 2, byteValue(3)));
    p.addInstantMessage(sysexOut({}));
    p.addInstantMessage(
        noteOnOut(triggerChannel(), byteValue(1), byteValue(1))); // nothing to take from: ignored
    p.setRules({rule(noteOnOut(0, 9, 9), onLoad())});             // a set keeps them
    Recorder s;
    ASSERT_EQ(p.sendInstantMessages(640, s), noErr);
    // Everything added goes out in one call at the given time, in the order added.
    EXPECT_EQ(s.sent,
              (std::vector<Sent>{{640, 0, {{0x90, 1, 1}, {0xB1, 0, 2}, {0xC1, 3}, {0xF0, 0xF7}}}}));
    // The send emptied the list, so this call sends an empty one.
    Recorder again;
    p.sendInstantMessages(700, again);
    EXPECT_EQ(again.sent, (std::vector<Sent>{{700, 0, {}}}));
}

TEST(SendNow, AFailedSendStillEmptiesTheList) {
    RuleProcessor p;
    p.addInstantMessage(noteOnOut(0, 1, 1));
    Recorder failing;
    // failAtCall = 0 makes the first send fail; -50 is the Recorder's status when failure is left
    // unset.
    failing.failAtCall = 0;
    EXPECT_EQ(p.sendInstantMessages(0, failing), -50);
    // The failed message is not kept for another try.
    EXPECT_EQ(p.pendingInstantMessageCount(), 0u);
}

TEST(SendNow, AFullQueueRefusesWholeRequestsUntilACycleEmptiesIt) {
    using Result = RuleProcessor::InstantMessageResult;
    RuleProcessor p;
    // Two system-exclusive messages that do not both fit: the second is refused whole.
    const std::vector<Byte> big(InstantMessageQueue::byteCapacity * 3 / 5, 0x11);
    EXPECT_EQ(p.addInstantMessage(sysexOut(big)), Result::queued);
    EXPECT_EQ(p.addInstantMessage(sysexOut(std::vector<Byte>(big.size(), 0x22))),
              Result::queueFull);
    EXPECT_EQ(p.addInstantMessage(noteOnOut(0, 1, 1)), Result::queued); // a small one fits
    // With no trigger to take the channel from, the output gets its own result instead of being
    // queued.
    EXPECT_EQ(p.addInstantMessage(noteOnOut(triggerChannel(), byteValue(1), byteValue(1))),
              Result::takesFromTrigger);
    Recorder r;
    ASSERT_EQ(p.sendInstantMessages(0, r), noErr);
    ASSERT_EQ(r.sent.size(), 1u);
    ASSERT_EQ(r.sent[0].messages.size(), 2u);
    // Framing adds F0 and F7 around the payload.
    EXPECT_EQ(r.sent[0].messages[0].size(), big.size() + 2);
    EXPECT_EQ(r.sent[0].messages[1], (std::vector<Byte>{0x90, 1, 1}));

    // Emptied, the queue takes the refused one; it now runs across the ring's end and
    // still comes out whole, framed, after the messages before it.
    EXPECT_EQ(p.addInstantMessage(noteOnOut(0, 2, 2)), Result::queued);
    EXPECT_EQ(p.addInstantMessage(sysexOut(std::vector<Byte>(big.size(), 0x22))), Result::queued);
    Recorder s;
    ASSERT_EQ(p.sendInstantMessages(64, s), noErr);
    ASSERT_EQ(s.sent.size(), 1u);
    ASSERT_EQ(s.sent[0].messages.size(), 2u);
    EXPECT_EQ(s.sent[0].messages[0], (std::vector<Byte>{0x90, 2, 2}));
    std::vector<Byte> framed{0xF0};
    framed.insert(framed.end(), big.size(), 0x22);
    framed.push_back(0xF7);
    EXPECT_EQ(s.sent[0].messages[1], framed);

    // The number of waiting messages is bounded too.
    std::size_t queued = 0;
    // Each program output adds two messages, a control change and a program change, so queued
    // grows in steps of two and the loop ends at the first refusal.
    while (p.addInstantMessage(programOut(channelValue(1), 2, byteValue(3))) == Result::queued)
        queued += 2;
    EXPECT_EQ(queued, InstantMessageQueue::messageCapacity);
    Recorder t;
    ASSERT_EQ(p.sendInstantMessages(128, t), noErr);
    // All of them go out in one call, after which a small message is accepted again.
    EXPECT_EQ(t.sent[0].messages.size(), queued);
    EXPECT_EQ(p.addInstantMessage(noteOnOut(0, 3, 3)), Result::queued);

    // One larger than the whole ring could never be sent this way, however long the
    // host renders: told apart from a ring that is only full for now.
    const std::vector<Byte> tooBig(InstantMessageQueue::byteCapacity, 0x33);
    // Framed, byteCapacity payload bytes need byteCapacity + 2, more than the whole ring holds.
    EXPECT_EQ(p.addInstantMessage(sysexOut(tooBig)), Result::tooLarge);
    // byteCapacity - 2 payload bytes frame to exactly byteCapacity, but the note on queued just
    // before still takes space, so this refusal is only for now.
    EXPECT_EQ(p.addInstantMessage(sysexOut(std::vector<Byte>(tooBig.size() - 2, 0x33))),
              Result::queueFull); // framed, it just fits an empty ring
}

// ---- failures end each operation -------------------------------------------------

TEST(SendFailures, EndEachOperationWithTheirStatus) {
    RuleProcessor p;
    p.sampleRate = 1000;
    p.setRules({
        rule(noteOnOut(0, 1, 1), onLoad()),
        rule(noteOnOut(0, 2, 1), onLoad()),
        marked(onHost(hostStart()), 3),
        marked(onHost(hostStart()), 4),
        marked(onMessage(matches), 5),
        marked(onMessage(matches), 6),
    });
    Recorder onLoadFail;
    onLoadFail.failAtCall = 0;
    // The failing call is still recorded, which is why one send shows; the second on-load rule is
    // not attempted.
    EXPECT_EQ(p.processOnLoad(onLoadFail, 0, 100), -50);
    EXPECT_EQ(onLoadFail.sent.size(), 1u); // the second on-load rule is never sent
    // The flag is set even though the first cycle failed, so on-load rules are not run again.
    EXPECT_TRUE(p.isLoaded());

    Recorder hostFail;
    hostFail.failAtCall = 0;
    // Host rules stop the same way: rule 4 is never reached.
    EXPECT_EQ(p.processHostTransport(hostFail, hostStart(), 0, 100), -50);
    EXPECT_EQ(hostFail.sent.size(), 1u);

    Recorder midiFail;
    midiFail.failAtCall = 0;
    EXPECT_EQ(p.processMIDIEvent(event(0, 0x90, 60, 1), midiFail, 100), -50);
    EXPECT_EQ(midiFail.sent.size(), 1u); // neither the next rule nor the forward

    Recorder forwardFail;
    // Calls 0 and 1 are the markers of rules 5 and 6, so call 2 is the forward, and its status -7
    // comes back unchanged.
    forwardFail.failAtCall = 2;
    forwardFail.failure = -7;
    EXPECT_EQ(p.processMIDIEvent(event(0, 0x90, 60, 1), forwardFail, 100), -7);
}

TEST(SendFailures, ADelayedMessageWhoseSendFailsStaysQueuedForTheNextCycle) {
    RuleProcessor p;
    p.sampleRate = 1000;
    p.setRules({rule(delayed(noteOnOut(0, 1, 1), 100), onMessage(noteOnIn(anyValue())))});
    Recorder r;
    // Triggers at samples 0, 1 and 2 with a 100 ms delay at 1 sample per ms queue messages due at
    // 100, 101 and 102, all after the cycle end of 10.
    for (int t = 0; t < 3; ++t)
        p.processMIDIEvent(event(t, 0x90, 1, 1), r, 10);
    Recorder failing;
    // The send at 100 succeeds and the one at 101 fails; the Recorder still records the failed
    // call, hence two sends.
    failing.failAtCall = 1;
    EXPECT_EQ(p.processDelayedMessages(failing, 1000), -50);
    EXPECT_EQ(failing.sent.size(), 2u);
    // The failed message and the one after it, never tried, both stay queued.
    EXPECT_EQ(p.delayedMessageCount(), 2);
    Recorder rest;
    p.processDelayedMessages(rest, 2000);
    EXPECT_EQ(rest.sent, (std::vector<Sent>{{101, 0, {{0x90, 1, 1}}}, {102, 0, {{0x90, 1, 1}}}}));
}

TEST(DelayedQueue, MessagesDroppedToMakeRoomAreCountedFromTheFirstDrop) {
    RuleProcessor p;
    p.sampleRate = 1000;
    p.setRules({rule(delayed(noteOnOut(0, 1, 1), 1000), onMessage(noteOnIn(anyValue()))),
                rule(delayed(noteOnOut(0, 2, 1), 1000), onLoad())});
    Recorder r;
    // The on-load rule's message, due at 1000, takes one of the queue's slots.
    ASSERT_EQ(p.processOnLoad(r, 0, 10), noErr);
    const std::int64_t capacity = RuleProcessor::delayedMessageCapacity;
    // Each event queues one more message at t + 1000, so triggers 0 to capacity - 2 fill the
    // remaining capacity - 1 slots.
    for (std::int64_t t = 0; t < capacity + 2000; ++t)
        ASSERT_EQ(p.processMIDIEvent(event(t, 0x90, 1, 1), r, t + 1), noErr);
    EXPECT_EQ(p.delayedMessageCount(), capacity);
    // The first push beyond the capacity happened at the trigger of time capacity - 1
    // (the on-load rule took one slot).
    const auto dropped = p.takeDroppedDelayedMessages();
    // Triggers from capacity - 1 through capacity + 1999 each drop one: (capacity + 2000) -
    // (capacity - 1) = 2001.
    EXPECT_EQ(dropped.count, 2001u);
    EXPECT_EQ(dropped.firstTime, capacity - 1);
    // Taking the report resets the count.
    EXPECT_EQ(p.takeDroppedDelayedMessages().count, 0u);
}

// ---- forwarding ------------------------------------------------------------------

TEST(Forwarding, SendsTheEventsOwnBytesOnCable0) {
    RuleProcessor p;
    // The fifth event argument sets the record's length: 2 forwards two bytes, 0 an empty message,
    // and 500 is cut to three. The forward always carries the event's sample time.
    struct Case {
        AUMIDIEvent e;
        Messages expected;
    } const cases[] = {
        {event(1000, 0x90, 60, 100, 3, 3), {{0x90, 60, 100}}},
        {event(1, 0xC0, 5, 77, 2), {{0xC0, 5}}},
        {event(2, 0xF8, 1, 2, 1), {{0xF8}}},
        {event(3, 0x90, 1, 2, 0), {{}}},
        {event(4, 0x90, 1, 2, 500), {{0x90, 1, 2}}},
    };
    for (const Case& c : cases) {
        Recorder r;
        // With no rules, every event is only forwarded.
        EXPECT_EQ(p.processMIDIEvent(c.e, r, 5000), noErr);
        EXPECT_EQ(r.sent, (std::vector<Sent>{{c.e.eventSampleTime, 0, c.expected}}));
    }
}

TEST(Forwarding, GeneratorsSeeAllThreeRecordBytesWhateverTheLength) {
    RuleProcessor p;
    p.setRules({rule(noteOnOut(triggerChannel(), fromTrigger(), fromTrigger()),
                     onMessage(programIn(anyValue()), eatMatching()))});
    Recorder r;
    // The program change has length 2, yet the generator still reads 99 from the third byte, and
    // eatMatching keeps the event itself from being forwarded.
    p.processMIDIEvent(event(0, 0xC2, 7, 99, 2), r, 10);
    EXPECT_EQ(r.sent, (std::vector<Sent>{{0, 0, {{0x92, 7, 99}}}}));
}

} // namespace
} // namespace tessivane::engine::testing
