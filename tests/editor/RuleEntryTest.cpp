/*
 * Tests conversion between engine rules and the editor's RuleEntry. toEntry succeeds for the
 * shapes the editor writes and for a few it normalises, and fails on the rest. nearestEntry still
 * gives a best-fit entry for a failed shape, and toRule and toV2 turn an entry back into an engine
 * rule. An entry keeps a field for every output kind, so switching kinds loses nothing, and unused
 * fields still count in equality while leaving the produced rule unchanged.
 */
#include "editor/logic/RuleEntry.hpp"

#include "Fixtures.hpp"

#include <gtest/gtest.h>

namespace tessivane::editor {
namespace {

using namespace fixtures;
using H = HostTransportTriggerVariantsV2;
using M = MessageBasedTriggerVariantsV2;
using VC = VoiceCategoryTriggerVariantsV2;

TEST(RuleEntry, NewRuleHasTheDefaults) {
    auto e = RuleEntry::newRule(OutputEntryType::ControlChange, 1);
    // The name is "Message #" followed by the number as given; a negative number is printed as is.
    EXPECT_EQ(e.name.str(), "Message #1");
    EXPECT_EQ(e.output.type, OutputEntryType::ControlChange);
    // ch(0) is channel one, the first channel.
    EXPECT_EQ(e.output.channel, ch(0));
    EXPECT_EQ(e.output.controller, v(0));
    EXPECT_EQ(e.output.controllerValue, v(0));
    EXPECT_EQ(e.output.note, v(60));
    EXPECT_EQ(e.output.velocity, v(64));
    // 8192 is the centre of the 14-bit pitch range, so a new pitch rule starts at no bend.
    EXPECT_EQ(e.output.pitch.value, 8192);
    EXPECT_EQ(e.output.bank, 0);
    EXPECT_EQ(e.output.program, v(0));
    EXPECT_EQ(e.output.pressure, 0);
    EXPECT_TRUE(e.output.systemExclusive.empty());
    EXPECT_EQ(e.output.delay.ms, 0);
    // The new rule's trigger is the shared defaultTrigger: on load, passing messages through.
    EXPECT_EQ(e.trigger, defaultTrigger);
    EXPECT_EQ(defaultTrigger.type, TriggerEntryType::OnLoad);
    EXPECT_EQ(defaultTrigger.passThrough, PassThroughV2(PassThroughV2::PassThrough{}));

    EXPECT_EQ(RuleEntry::newRule(OutputEntryType::NoteOn, -5).name.str(), "Message #-5");
}

// Rules whose shape the editor itself writes come back unchanged.
TEST(RuleEntry, EditorShapesGoThereAndBack) {
    // Covers every trigger kind and every pass-through choice, system-exclusive data that contains
    // the bytes F0 and F7, empty data, and a name with bytes outside ASCII.
    const Rule rules[] = {
        rule(protocol(StatusV2::noteOn, ch(3), v(61), fromTrigger),
             voiceTrigger(VC::NoteOn{tv(5)}, anyValue), 250),
        rule(protocol(StatusV2::noteOff, triggerChannel, fromTrigger, v(0)),
             voiceTrigger(VC::NoteOff{anyValue}, tv(2))),
        rule(protocol(StatusV2::CC, ch(0), fromTrigger, fromTrigger),
             voiceTrigger(VC::ControlChange{7, tv(100)}, anyValue, PassThroughV2::EatMatching{})),
        rule(RuleOutputVariantsV2::ProgramChange{triggerChannel, 5, fromTrigger},
             voiceTrigger(VC::ProgramChange{anyValue}, anyValue, PassThroughV2::EatNonMatching{})),
        rule(protocol(StatusV2::channelPressure, ch(9), v(99), std::nullopt)),
        rule(protocol(StatusV2::pitchWheel, ch(1), v(0), v(64))),
        rule(protocol(StatusV2::pitchWheel, ch(1), v(127), v(127))),
        rule(RuleOutputVariantsV2::SystemExclusive{{0x7E, 0xF7, 0xF0}}, RuleTriggerV2::OnLoad{}, 3),
        rule(RuleOutputVariantsV2::SystemExclusive{{}},
             RuleTriggerV2::MessageBased{
                 MessageBasedTriggerV2{M::Start{}, PassThroughV2::EatMatching{}}}),
        rule(RuleOutputVariantsV2::SystemExclusive{{1}},
             RuleTriggerV2::MessageBased{
                 MessageBasedTriggerV2{M::Continue{}, PassThroughV2::PassThrough{}}}),
        rule(RuleOutputVariantsV2::SystemExclusive{{2}},
             RuleTriggerV2::MessageBased{
                 MessageBasedTriggerV2{M::Stop{}, PassThroughV2::EatNonMatching{}}}),
        rule(RuleOutputVariantsV2::SystemExclusive{{3}},
             RuleTriggerV2::HostTransport{
                 HostTransportTriggerV2{H::Start{}, PassThroughV2::PassThrough{}}}),
        rule(RuleOutputVariantsV2::SystemExclusive{{4}},
             RuleTriggerV2::HostTransport{
                 HostTransportTriggerV2{H::Continue{}, PassThroughV2::EatMatching{}}}),
        rule(RuleOutputVariantsV2::SystemExclusive{{5}},
             RuleTriggerV2::HostTransport{
                 HostTransportTriggerV2{H::Stop{}, PassThroughV2::EatMatching{}}},
             0, "Cafe\xCC\x81"),
    };
    // Each rule must convert and come back equal; on failure its name is printed.
    for (const auto& r : rules) {
        auto result = toEntry(r);
        ASSERT_TRUE(result) << r.name.str();
        EXPECT_EQ(result.entry().toRule(), r);
    }
}

TEST(RuleEntry, PitchWheelJoinsAndSplitsSevenBitHalves) {
    auto e = toEntry(rule(protocol(StatusV2::pitchWheel, ch(0), v(0), v(64)))).entry();
    EXPECT_EQ(e.output.type, OutputEntryType::PitchWheel);
    // The first data byte is the low seven bits and the second the high: 64 * 128 + 0 = 8192.
    EXPECT_EQ(e.output.pitch.value, 8192);

    e.output.pitch.value = 16383;
    // 16383 splits as low 127, high 127.
    EXPECT_EQ(e.output.toV2().message, protocol(StatusV2::pitchWheel, ch(0), v(127), v(127)));
    // Above 14 bits the high bits are lost.
    e.output.pitch.value = 16384 + 5;
    // 16389: the low seven bits are 5, and 16389 >> 7 = 128, whose low seven bits are 0.
    EXPECT_EQ(e.output.toV2().message, protocol(StatusV2::pitchWheel, ch(0), v(5), v(0)));
}

TEST(RuleEntry, OtherStoredShapesAreNormalised) {
    // A Protocol program change becomes a bank-0 ProgramChange; its second byte is dropped.
    auto pc = toEntry(rule(protocol(StatusV2::programChange, ch(2), v(7), v(9)))).entry();
    EXPECT_EQ(pc.output.type, OutputEntryType::ProgramChange);
    EXPECT_EQ(pc.output.bank, 0);
    EXPECT_EQ(pc.output.program, v(7));
    EXPECT_EQ(pc.toRule().output.message,
              RuleOutputVariantsV2(RuleOutputVariantsV2::ProgramChange{ch(2), 0, v(7)}));

    // Channel pressure likewise keeps only its first data byte.
    auto cp = toEntry(rule(protocol(StatusV2::channelPressure, ch(2), v(7), v(9)))).entry();
    EXPECT_EQ(cp.toRule().output.message,
              protocol(StatusV2::channelPressure, ch(2), v(7), std::nullopt));

    // A system-exclusive output keeps its bytes and gets channel 1 in the entry.
    auto sx =
        toEntry(rule(RuleOutputVariantsV2::SystemExclusive{{1, 2}}, RuleTriggerV2::OnLoad{}, 40))
            .entry();
    // System exclusive has no channel; the entry fills in channel one.
    EXPECT_EQ(sx.output.channel, ch(0));
    EXPECT_EQ(sx.output.systemExclusive, (Bytes{1, 2}));
    EXPECT_EQ(sx.output.delay.ms, 40);
}

TEST(RuleEntry, TriggerFieldsNotCarriedComeFromTheDefaultTrigger) {
    auto e = toEntry(rule(RuleOutputVariantsV2::SystemExclusive{{}},
                          RuleTriggerV2::HostTransport{
                              HostTransportTriggerV2{H::Stop{}, PassThroughV2::EatMatching{}}}))
                 .entry();
    // Only type and pass-through come from the stored trigger; every other trigger field keeps the
    // default.
    RuleTriggerEntry expected = defaultTrigger;
    expected.type = TriggerEntryType::HostStop;
    expected.passThrough = PassThroughV2::EatMatching{};
    EXPECT_EQ(e.trigger, expected);
}

TEST(RuleEntry, OnLoadLosesItsPassThrough) {
    RuleTriggerEntry t = defaultTrigger;
    t.passThrough = PassThroughV2::EatMatching{};
    // An OnLoad trigger has no pass-through in the engine form, so EatMatching is lost on
    // conversion.
    EXPECT_EQ(t.toV2(), RuleTriggerV2(RuleTriggerV2::OnLoad{}));
}

TEST(RuleEntry, ChangingKindKeepsTheOtherKindsFields) {
    auto e = RuleEntry::newRule(OutputEntryType::NoteOn, 1);
    e.output.note = v(72);
    e.output.type = OutputEntryType::ControlChange;
    // Switching to ControlChange and back still finds note 72, because each kind's fields are
    // stored separately.
    e.output.type = OutputEntryType::NoteOn;
    EXPECT_EQ(e.output.toV2().message, protocol(StatusV2::noteOn, ch(0), v(72), v(64)));
}

TEST(RuleEntry, UnusedFieldsTakePartInEquality) {
    auto a = RuleEntry::newRule(OutputEntryType::NoteOn, 1);
    auto b = a;
    b.output.pressure = 5;
    EXPECT_NE(a, b);
    // Pressure is unused by NoteOn: the entries differ, yet both produce the same rule.
    EXPECT_EQ(a.toRule(), b.toRule());
}

// One failing shape: a label for failure messages, the message, and the output type the nearest
// entry should have.
struct Unrepresentable {
    const char* what;
    RuleOutputVariantsV2 message;
    OutputEntryType nearestType;
};

class RuleEntryUnrepresentable : public ::testing::TestWithParam<Unrepresentable> {};

TEST_P(RuleEntryUnrepresentable, FailsButHasANearestEntry) {
    const auto& c = GetParam();
    auto r = rule(c.message, RuleTriggerV2::OnLoad{}, 12, "odd");
    auto result = toEntry(r);
    ASSERT_FALSE(result) << c.what;
    // The failure description names the rule ("odd"), so the user can tell which rule failed.
    EXPECT_NE(result.failure().description.find("odd"), std::string::npos);
    auto nearest = nearestEntry(r);
    EXPECT_EQ(nearest.output.type, c.nearestType);
    EXPECT_EQ(nearest.output.delay.ms, 12);
    // The nearest entry keeps the rule's delay and name as well as its kind.
    EXPECT_EQ(nearest.name.str(), "odd");
}

// A status with no channel, a missing second byte where the kind needs two, and pressure or pitch
// bytes taken from the trigger.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RuleEntryUnrepresentable,
    ::testing::Values(
        Unrepresentable{"just status", justStatus(StatusV2::noteOn, v(60), v(1)),
                        OutputEntryType::NoteOn},
        Unrepresentable{"note on, no 2nd", protocol(StatusV2::noteOn, ch(0), v(60), std::nullopt),
                        OutputEntryType::NoteOn},
        Unrepresentable{"note off, no 2nd", protocol(StatusV2::noteOff, ch(0), v(60), std::nullopt),
                        OutputEntryType::NoteOff},
        Unrepresentable{"cc, no 2nd", protocol(StatusV2::CC, ch(0), v(1), std::nullopt),
                        OutputEntryType::ControlChange},
        Unrepresentable{"pitch, no 2nd", protocol(StatusV2::pitchWheel, ch(0), v(1), std::nullopt),
                        OutputEntryType::PitchWheel},
        Unrepresentable{"pressure from trigger",
                        protocol(StatusV2::channelPressure, ch(0), fromTrigger, std::nullopt),
                        OutputEntryType::ChannelPressure},
        Unrepresentable{"pitch lsb from trigger",
                        protocol(StatusV2::pitchWheel, ch(0), fromTrigger, v(3)),
                        OutputEntryType::PitchWheel},
        Unrepresentable{"pitch msb from trigger",
                        protocol(StatusV2::pitchWheel, ch(0), v(3), fromTrigger),
                        OutputEntryType::PitchWheel}));

TEST(RuleEntry, NearestEntryOfABareStatusHasChannelOne) {
    // The bare status has no channel, so the nearest entry takes channel one and keeps both data
    // bytes.
    auto e = nearestEntry(rule(justStatus(StatusV2::CC, v(7), v(100))));
    EXPECT_EQ(e.output.channel, ch(0));
    EXPECT_EQ(e.output.controller, v(7));
    EXPECT_EQ(e.output.controllerValue, v(100));
}

} // namespace
} // namespace tessivane::editor
