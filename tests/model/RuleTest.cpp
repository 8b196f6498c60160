/*
 * Checks the rule model's value semantics: status numbers map to statuses and back, an absent
 * optional byte differs from one holding zero, each variant case differs from the others, and
 * variant ordinals are counted per type. Whole rules compare and hash equal when built alike, with
 * names compared after Unicode normalization. Plugin data compares its rule list in order. The
 * helper builds one fixed note-on rule in which only the pass-through choice and the name vary, so
 * any difference a test finds comes from those two.
 */
#include "model/Rule.hpp"

#include <gtest/gtest.h>

using namespace tessivane::model;

namespace {

// The output sends noteOn on the trigger's channel, reuses the trigger's byte, and sets the last
// byte to 100 after DelayV2{250}. It fires on any noteOn value, with Value{0} as the trigger's
// second value.
Rule noteRule(PassThroughV2 pass, Text name = "Message #1") {
    return Rule{
        RuleOutputV2{
            RuleOutputVariantsV2::Protocol{
                StatusByteV2::WithChannel{StatusV2::noteOn, RuleOutputChannelV2::TriggerChannel{}},
                GenericByteV2::RespectiveTriggerByte{}, GenericByteV2{GenericByteV2::Value{100}}},
            DelayV2{250}},
        RuleTriggerV2::MessageBased{MessageBasedTriggerV2{
            MessageBasedTriggerVariantsV2::VoiceCategory{VoiceCategoryTriggerV2{
                VoiceCategoryTriggerVariantsV2::NoteOn{TriggerValueV2::AnyValue{}},
                TriggerValueV2::Value{0}}},
            pass}},
        std::move(name)};
}

} // namespace

TEST(StatusV2, NumbersRoundTripAndOthersGiveNone) {
    EXPECT_EQ(statusV2FromNumber(144), StatusV2::noteOn);
    EXPECT_EQ(statusV2FromNumber(128), StatusV2::noteOff);
    // Every listed status must survive number() followed by statusV2FromNumber(); the loop below
    // checks that some other numbers map to no status.
    for (StatusV2 s : allStatusV2)
        EXPECT_EQ(statusV2FromNumber(number(s)), s);
    for (Byte n : {160, 145, 0, 240, 127, 225})
        EXPECT_FALSE(statusV2FromNumber(n)) << int(n);
}

TEST(RuleValues, OptionalAndCaseDistinctions) {
    using P = RuleOutputVariantsV2::Protocol;
    const StatusByteV2 status =
        StatusByteV2::WithChannel{StatusV2::noteOn, RuleOutputChannelV2::Value{0}};
    // An explicit third byte of 0 must not be treated like a missing third byte.
    const RuleOutputVariantsV2 without = P{status, GenericByteV2::Value{60}, std::nullopt};
    const RuleOutputVariantsV2 withZero =
        P{status, GenericByteV2::Value{60}, GenericByteV2{GenericByteV2::Value{0}}};
    EXPECT_NE(without, withZero);
    EXPECT_NE(GenericByteV2{GenericByteV2::Value{0}},
              GenericByteV2{GenericByteV2::RespectiveTriggerByte{}});
    EXPECT_NE(TriggerValueV2{TriggerValueV2::Value{0}}, TriggerValueV2{TriggerValueV2::AnyValue{}});
    EXPECT_NE(RuleOutputChannelV2{RuleOutputChannelV2::Value{0}},
              RuleOutputChannelV2{RuleOutputChannelV2::TriggerChannel{}});
}

TEST(RuleValues, OrdinalsFollowDeclarationOrder) {
    // Ordinals are counted inside each variant type. Stop is 2 in both types, but Continue is 3 in
    // the message-based type and 1 in the host-transport type.
    EXPECT_EQ(MessageBasedTriggerVariantsV2{MessageBasedTriggerVariantsV2::Stop{}}.ordinal(), 2u);
    EXPECT_EQ(HostTransportTriggerVariantsV2{HostTransportTriggerVariantsV2::Stop{}}.ordinal(), 2u);
    EXPECT_EQ(MessageBasedTriggerVariantsV2{MessageBasedTriggerVariantsV2::Continue{}}.ordinal(),
              3u);
    EXPECT_EQ(HostTransportTriggerVariantsV2{HostTransportTriggerVariantsV2::Continue{}}.ordinal(),
              1u);
}

TEST(RuleValues, EqualityAndHashing) {
    // Two rules built separately from the same parts compare and hash alike; changing only the
    // pass-through choice breaks equality.
    const Rule a = noteRule(PassThroughV2::EatMatching{});
    const Rule b = noteRule(PassThroughV2::EatMatching{});
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashOf(a), hashOf(b));
    EXPECT_NE(a, noteRule(PassThroughV2::PassThrough{}));

    // "é" precomposed (U+00E9) and decomposed (e + U+0301) are one name.
    const Rule composed = noteRule(PassThroughV2::PassThrough{}, "Caf\u00e9");
    const Rule decomposed = noteRule(PassThroughV2::PassThrough{}, "Cafe\u0301");
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(hashOf(composed), hashOf(decomposed));
    // Normalization does not drop the accent, so the plain name stays a different rule.
    EXPECT_NE(composed, noteRule(PassThroughV2::PassThrough{}, "Cafe"));
}

TEST(RuleValues, UnusualValuesAreValid) {
    // An empty SysEx payload, a negative delay and an empty name are all accepted and compare
    // equal to themselves.
    const Rule r{RuleOutputV2{RuleOutputVariantsV2::SystemExclusive{{}}, DelayV2{-1}},
                 RuleTriggerV2::OnLoad{}, ""};
    EXPECT_EQ(r, r);
    EXPECT_TRUE(r.name.empty());
}

TEST(PluginDataValues, OrderMatters) {
    const Rule a = noteRule(PassThroughV2::EatMatching{}, "a");
    const Rule b = noteRule(PassThroughV2::EatMatching{}, "b");
    // The same rules in the opposite order make different plugin data.
    EXPECT_NE((PluginData{{a, b}}), (PluginData{{b, a}}));
    EXPECT_EQ((PluginData{{a, b}}), (PluginData{{a, b}}));
}
