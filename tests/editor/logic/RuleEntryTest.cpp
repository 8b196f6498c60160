/*
 * Tests the conversion between stored Rule values and the editor's RuleEntry. toEntry gives an
 * entry whose toRule returns the same rule for the shapes the editor writes, and normalises some
 * other shapes. For the rest it fails with a description that names the rule, and nearestEntry
 * still gives a closest entry that keeps type, delay and name. Other checks cover the defaults of
 * newRule, splitting a 14-bit pitch into two bytes, trigger fields filled from defaultTrigger, and
 * fields that the current type does not use, which survive type changes and count in equality.
 */
#include "editor/logic/RuleEntry.hpp"

#include "editor/Fixtures.hpp"

#include <gtest/gtest.h>

namespace tessivane::editor {
namespace {

using namespace fixtures;
using VC = VoiceCategoryTriggerVariantsV2;

// newRule fills every output field, not only those of the given type, so a later change of type
// finds values; the index only goes into the name, and a negative index is printed as given.
TEST(RuleEntry, NewRuleHasTheDefaults) {
    auto e = RuleEntry::newRule(OutputEntryType::ControlChange, 1);
    EXPECT_EQ(e.name.str(), "Message #1");
    EXPECT_EQ(e.output.type, OutputEntryType::ControlChange);
    // channelValue(0) is the entry's channel 1.
    EXPECT_EQ(e.output.channel, channelValue(0));
    EXPECT_EQ(e.output.controller, byteValue(0));
    EXPECT_EQ(e.output.controllerValue, byteValue(0));
    EXPECT_EQ(e.output.note, byteValue(60));
    EXPECT_EQ(e.output.velocity, byteValue(64));
    // 8192 is the centre of the 14-bit pitch range 0..16383.
    EXPECT_EQ(e.output.pitch.value, 8192);
    EXPECT_EQ(e.output.bank, 0);
    EXPECT_EQ(e.output.program, byteValue(0));
    EXPECT_EQ(e.output.pressure, 0);
    EXPECT_TRUE(e.output.systemExclusive.empty());
    EXPECT_EQ(e.output.delay.ms, 0);
    EXPECT_EQ(e.trigger, defaultTrigger);
    EXPECT_EQ(defaultTrigger.type, TriggerEntryType::OnLoad);
    EXPECT_EQ(defaultTrigger.passThrough, PassThroughV2(passThrough()));

    EXPECT_EQ(RuleEntry::newRule(OutputEntryType::NoteOn, -5).name.str(), "Message #-5");
}

// Rules whose shape the editor itself writes come back unchanged.
TEST(RuleEntry, EditorShapesGoThereAndBack) {
    // The shapes cover every trigger kind, delays, channel and data taken from the trigger, both
    // consuming pass-through modes, and a name with a combining accent, so the round trip must
    // keep bytes and text exactly.
    const Rule rules[] = {
        rule(
            delayed(protocol(StatusV2::noteOn, channelValue(3), byteValue(61), fromTrigger()), 250),
            onMessage(voice(VC::NoteOn{triggerValue(5)}, anyValue()))),
        rule(protocol(StatusV2::noteOff, triggerChannel(), fromTrigger(), byteValue(0)),
             onMessage(voice(VC::NoteOff{anyValue()}, triggerValue(2)))),
        rule(protocol(StatusV2::CC, channelValue(0), fromTrigger(), fromTrigger()),
             onMessage(voice(VC::ControlChange{7, triggerValue(100)}, anyValue()), eatMatching())),
        rule(RuleOutputVariantsV2::ProgramChange{triggerChannel(), 5, fromTrigger()},
             onMessage(voice(VC::ProgramChange{anyValue()}, anyValue()), eatNonMatching())),
        rule(protocol(StatusV2::channelPressure, channelValue(9), byteValue(99), std::nullopt)),
        rule(protocol(StatusV2::pitchWheel, channelValue(1), byteValue(0), byteValue(64))),
        rule(protocol(StatusV2::pitchWheel, channelValue(1), byteValue(127), byteValue(127))),
        rule(delayed(RuleOutputVariantsV2::SystemExclusive{{0x7E, 0xF7, 0xF0}}, 3), onLoad()),
        rule(RuleOutputVariantsV2::SystemExclusive{{}}, onMessage(startIn(), eatMatching())),
        rule(RuleOutputVariantsV2::SystemExclusive{{1}}, onMessage(continueIn(), passThrough())),
        rule(RuleOutputVariantsV2::SystemExclusive{{2}}, onMessage(stopIn(), eatNonMatching())),
        rule(RuleOutputVariantsV2::SystemExclusive{{3}}, onHost(hostStart(), passThrough())),
        rule(RuleOutputVariantsV2::SystemExclusive{{4}}, onHost(hostContinue(), eatMatching())),
        rule(RuleOutputVariantsV2::SystemExclusive{{5}}, onHost(hostStop(), eatMatching()),
             "Cafe\xCC\x81"),
    };
    for (const auto& r : rules) {
        auto result = toEntry(r);
        ASSERT_TRUE(result) << r.name.str();
        // Equality with the original rule is the round-trip check; the ASSERT before it stops the
        // loop on a failed conversion, so entry() is never read from a failure.
        EXPECT_EQ(result.entry().toRule(), r);
    }
}

// Pitch-wheel data bytes are LSB then MSB: LSB 0 and MSB 64 join to 64*128 + 0 = 8192, and
// splitting 16383 gives 127 and 127.
TEST(RuleEntry, PitchWheelJoinsAndSplitsSevenBitHalves) {
    auto e =
        toEntry(rule(protocol(StatusV2::pitchWheel, channelValue(0), byteValue(0), byteValue(64))))
            .entry();
    EXPECT_EQ(e.output.type, OutputEntryType::PitchWheel);
    EXPECT_EQ(e.output.pitch.value, 8192);

    e.output.pitch.value = 16383;
    EXPECT_EQ(e.output.toV2().message,
              protocol(StatusV2::pitchWheel, channelValue(0), byteValue(127), byteValue(127)));
    // Above 14 bits the high bits are lost.
    e.output.pitch.value = 16384 + 5;
    EXPECT_EQ(e.output.toV2().message,
              protocol(StatusV2::pitchWheel, channelValue(0), byteValue(5), byteValue(0)));
}

TEST(RuleEntry, OtherStoredShapesAreNormalised) {
    // A Protocol program change becomes a bank-0 ProgramChange; its second byte is dropped.
    auto pc = toEntry(rule(protocol(StatusV2::programChange, channelValue(2), byteValue(7),
                                    byteValue(9))))
                  .entry();
    EXPECT_EQ(pc.output.type, OutputEntryType::ProgramChange);
    EXPECT_EQ(pc.output.bank, 0);
    EXPECT_EQ(pc.output.program, byteValue(7));
    EXPECT_EQ(pc.toRule().output.message, RuleOutputVariantsV2(RuleOutputVariantsV2::ProgramChange{
                                              channelValue(2), 0, byteValue(7)}));

    auto cp = toEntry(rule(protocol(StatusV2::channelPressure, channelValue(2), byteValue(7),
                                    byteValue(9))))
                  .entry();
    // Channel pressure keeps its first data byte 7 and drops the second byte 9.
    EXPECT_EQ(cp.toRule().output.message,
              protocol(StatusV2::channelPressure, channelValue(2), byteValue(7), std::nullopt));

    // A system-exclusive output keeps its bytes and gets channel 1 in the entry.
    auto sx =
        toEntry(rule(delayed(RuleOutputVariantsV2::SystemExclusive{{1, 2}}, 40), onLoad())).entry();
    EXPECT_EQ(sx.output.channel, channelValue(0));
    EXPECT_EQ(sx.output.systemExclusive, (Bytes{1, 2}));
    EXPECT_EQ(sx.output.delay.ms, 40);
}

// From the host-stop rule only the trigger type and the pass-through mode are carried; every other
// trigger field equals the one in defaultTrigger.
TEST(RuleEntry, TriggerFieldsNotCarriedComeFromTheDefaultTrigger) {
    auto e =
        toEntry(rule(RuleOutputVariantsV2::SystemExclusive{{}}, onHost(hostStop(), eatMatching())))
            .entry();
    RuleTriggerEntry expected = defaultTrigger;
    expected.type = TriggerEntryType::HostStop;
    expected.passThrough = eatMatching();
    EXPECT_EQ(e.trigger, expected);
}

// toV2 on an OnLoad trigger gives a bare OnLoad whatever passThrough holds, so a consuming mode
// set on it is not kept.
TEST(RuleEntry, OnLoadLosesItsPassThrough) {
    RuleTriggerEntry t = defaultTrigger;
    t.passThrough = eatMatching();
    EXPECT_EQ(t.toV2(), RuleTriggerV2(RuleTriggerV2::OnLoad{}));
}

// Switching to ControlChange and back leaves both the note 72 set earlier and the default velocity
// 64 in the NoteOn message.
TEST(RuleEntry, ChangingKindKeepsTheOtherKindsFields) {
    auto e = RuleEntry::newRule(OutputEntryType::NoteOn, 1);
    e.output.note = byteValue(72);
    e.output.type = OutputEntryType::ControlChange;
    e.output.type = OutputEntryType::NoteOn;
    EXPECT_EQ(e.output.toV2().message,
              protocol(StatusV2::noteOn, channelValue(0), byteValue(72), byteValue(64)));
}

// NoteOn does not use pressure, so the two rules match while the entries differ; entry equality
// compares every field.
TEST(RuleEntry, UnusedFieldsTakePartInEquality) {
    auto a = RuleEntry::newRule(OutputEntryType::NoteOn, 1);
    auto b = a;
    b.output.pressure = 5;
    EXPECT_NE(a, b);
    EXPECT_EQ(a.toRule(), b.toRule());
}

// One parameter case: a label for failure messages, a message toEntry cannot convert, and the
// output type nearestEntry should choose for it.
struct Unrepresentable {
    const char* what;
    RuleOutputVariantsV2 message;
    OutputEntryType nearestType;
};

class RuleEntryUnrepresentable : public ::testing::TestWithParam<Unrepresentable> {};

// Each message gets a 12 ms delay, an on-load trigger and the name "odd"; the failure description
// must contain the name, and the nearest entry must keep the name and the delay.
TEST_P(RuleEntryUnrepresentable, FailsButHasANearestEntry) {
    const auto& c = GetParam();
    auto r = rule(delayed(c.message, 12), onLoad(), "odd");
    auto result = toEntry(r);
    ASSERT_FALSE(result) << c.what;
    EXPECT_NE(result.failure().description.find("odd"), std::string::npos);
    auto nearest = nearestEntry(r);
    EXPECT_EQ(nearest.output.type, c.nearestType);
    EXPECT_EQ(nearest.output.delay.ms, 12);
    EXPECT_EQ(nearest.name.str(), "odd");
}

// The cases have a status with no channel, a missing second data byte where the kind needs one, or
// pressure or pitch data taken from the trigger, which the entry holds only as plain numbers, as
// newRule's defaults show.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RuleEntryUnrepresentable,
    ::testing::Values(
        Unrepresentable{"just status",
                        protocol(justStatus(StatusV2::noteOn), byteValue(60), byteValue(1)),
                        OutputEntryType::NoteOn},
        Unrepresentable{"note on, no 2nd",
                        protocol(StatusV2::noteOn, channelValue(0), byteValue(60), std::nullopt),
                        OutputEntryType::NoteOn},
        Unrepresentable{"note off, no 2nd",
                        protocol(StatusV2::noteOff, channelValue(0), byteValue(60), std::nullopt),
                        OutputEntryType::NoteOff},
        Unrepresentable{"cc, no 2nd",
                        protocol(StatusV2::CC, channelValue(0), byteValue(1), std::nullopt),
                        OutputEntryType::ControlChange},
        Unrepresentable{"pitch, no 2nd",
                        protocol(StatusV2::pitchWheel, channelValue(0), byteValue(1), std::nullopt),
                        OutputEntryType::PitchWheel},
        Unrepresentable{
            "pressure from trigger",
            protocol(StatusV2::channelPressure, channelValue(0), fromTrigger(), std::nullopt),
            OutputEntryType::ChannelPressure},
        Unrepresentable{
            "pitch lsb from trigger",
            protocol(StatusV2::pitchWheel, channelValue(0), fromTrigger(), byteValue(3)),
            OutputEntryType::PitchWheel},
        Unrepresentable{
            "pitch msb from trigger",
            protocol(StatusV2::pitchWheel, channelValue(0), byteValue(3), fromTrigger()),
            OutputEntryType::PitchWheel}));

// With no channel in the status, nearestEntry uses channel 1 (channelValue(0)) and keeps both data
// bytes as controller and value.
TEST(RuleEntry, NearestEntryOfABareStatusHasChannelOne) {
    auto e = nearestEntry(rule(protocol(justStatus(StatusV2::CC), byteValue(7), byteValue(100))));
    EXPECT_EQ(e.output.channel, channelValue(0));
    EXPECT_EQ(e.output.controller, byteValue(7));
    EXPECT_EQ(e.output.controllerValue, byteValue(100));
}

} // namespace
} // namespace tessivane::editor
