// The legacy element forms: reading V1 values, and turning them into current ones.

#include "CodingTestSupport.hpp"

#include <gtest/gtest.h>

using namespace tessivane::model;
using namespace tessivane::model::testing;
using Kind = DecodingErrorKind;

namespace {

// Reports a failed read as a non-fatal failure carrying the text and the reader's message, so one
// bad case does not stop the rest of the test.
template <class T> T readOk(std::string_view json) {
    auto r = readJson<T>(json);
    if (!r) ADD_FAILURE() << json << ": " << r.error().what();
    return std::move(r).value();
}

// Builds the V2 form of a channel message: the status with its channel, the first data byte, and a
// second byte only when one is given, so program change and channel pressure carry two bytes
// instead of three.
RuleOutputVariantsV2 channelMessage(StatusV2 s, Byte channel, Byte d1, std::optional<Byte> d2) {
    std::optional<GenericByteV2> second;
    if (d2) second = byteValue(*d2);
    return protocol(withChannel(s, channelValue(channel)), byteValue(d1), second);
}

} // namespace

// The V1 text nests every case payload under "_0", "_1", … keys and spells the pass-through key
// "passTrough", as the V1 form has it.
TEST(LegacyRule, ExampleV1RuleReadsAndConverts) {
    // A note on (channel 0, note 60, velocity 100) at once on any control change 7.
    const char* json =
        R"({"output":{"message":{"Prime":{"_0":{"NoteOn":{"_0":{"value":0},"_1":{"value":60},"_2":{"value":100}}}}},)"
        R"("delay":{"ms":0}},"trigger":{"MessageBased":{"_0":{"variants":{"VoiceCategory":{"_0":{"variants":)"
        R"({"ControlChange":{"_0":{"value":7},"_1":{"AnyValue":{}}}},"channel":{"AnyChannel":{}}}}},)"
        R"("passTrough":{"PassThrough":{}}}}}})";
    // The decoded V1 value mirrors the text case by case: Prime NoteOn with channel 0, note 60,
    // velocity 100, and a VoiceCategory ControlChange 7 trigger on any value and any channel.
    const RuleV1 expected{
        RuleOutputV1{RuleOutputVariantsV1::Prime{MIDIMessageV1::NoteOn{{0}, {60}, {100}}},
                     DelayV1{0}},
        RuleTriggerV1::MessageBased{MessageBasedTriggerV1{
            MesageBasedTriggerVariantsV1::VoiceCategory{
                VoiceCategoryTriggerV1{VoiceCategoryTriggerVariantsV1::ControlChange{
                                           {7}, TriggerControllerValueV1::AnyValue{}},
                                       TriggerChannelV1::AnyChannel{}}},
            PassThroughV1::PassThrough{}}}};
    EXPECT_EQ(readOk<RuleV1>(json), expected);

    // In V2 the Prime note on becomes a plain channel message, AnyValue and AnyChannel both become
    // anyValue(), and the V1 PassThrough case becomes passThrough().
    const RuleV2 converted{
        RuleOutputV2{channelMessage(StatusV2::noteOn, 0, 60, 100), DelayV2{0}},
        onMessage(voice(VoiceCategoryTriggerVariantsV2::ControlChange{7, anyValue()}, anyValue()),
                  passThrough())};
    // Converting the read V1 value must give the same V2 rule that the V2 reader returns for the
    // unchanged text.
    EXPECT_EQ(toV2(expected), converted);
    // As an element it fails the V2 form and is read as V1.
    EXPECT_EQ(readOk<RuleV2>(json), converted);
}

// Each V1 output form is paired with its expected V2 value; out-of-range numbers such as channel
// 200 or velocity 255 are carried over as they are, and the Shortcut program change keeps its
// three values in order.
TEST(LegacyRule, OutputConversionTable) {
    using M = MIDIMessageV1;
    using P = RuleOutputVariantsV1::Prime;
    struct Case {
        RuleOutputVariantsV1 v1;
        RuleOutputVariantsV2 v2;
    } cases[] = {
        {P{M::NoteOff{{1}, {2}, {3}}}, channelMessage(StatusV2::noteOff, 1, 2, 3)},
        {P{M::NoteOn{{200}, {60}, {255}}},
         channelMessage(StatusV2::noteOn, 200, 60, 255)}, // nothing masked
        {P{M::ControlChange{{15}, {7}, {127}}}, channelMessage(StatusV2::CC, 15, 7, 127)},
        {P{M::ProgramChange{{4}, {99}}},
         channelMessage(StatusV2::programChange, 4, 99, std::nullopt)},
        {P{M::ChannelPressure{{5}, {64}}},
         channelMessage(StatusV2::channelPressure, 5, 64, std::nullopt)},
        {P{M::SystemExclusive{{}}}, RuleOutputVariantsV2::SystemExclusive{{}}},
        {P{M::SystemExclusive{{0x7E, 0x00, 0xFF}}},
         RuleOutputVariantsV2::SystemExclusive{{0x7E, 0x00, 0xFF}}},
        {RuleOutputVariantsV1::Shortcut{ShortcutVariantsV1::ProgramChange{{3}, {1}, {42}}},
         programOut(channelValue(3), 1, byteValue(42))},
    };
    // On a mismatch the expected V2 value is printed as JSON to show which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(c.v1.toV2(), c.v2) << writeJson(c.v2);
}

// The pitch is split into its low seven bits and the next seven, and higher bits are dropped: 300
// gives 300 % 128 = 44 and 300 / 128 = 2, while 16384 keeps only zeros and 65535 gives 127 and
// 127.
TEST(LegacyRule, PitchWheelSplitsIntoTwoSevenBitBytes) {
    const struct {
        std::uint16_t pitch;
        Byte lsb, msb;
    } cases[] = {{0, 0, 0},     {127, 127, 0},     {128, 0, 1},   {300, 44, 2},
                 {8192, 0, 64}, {16383, 127, 127}, {16384, 0, 0}, {65535, 127, 127}};
    for (const auto& c : cases) {
        const RuleOutputVariantsV1 v1 =
            RuleOutputVariantsV1::Prime{MIDIMessageV1::PitchWheel{{9}, {c.pitch}}};
        EXPECT_EQ(v1.toV2(), channelMessage(StatusV2::pitchWheel, 9, c.lsb, c.msb)) << c.pitch;
    }
}

// Every V1 trigger case must map to the V2 case of the same name: a fixed note or channel becomes
// triggerValue of that number, even 255, and AnyNote, AnyValue and AnyChannel all become
// anyValue().
TEST(LegacyRule, TriggerConversionKeepsTheCase) {
    using MV1 = MesageBasedTriggerVariantsV1;
    using MV2 = MessageBasedTriggerVariantsV2;
    using VV1 = VoiceCategoryTriggerVariantsV1;
    using VV2 = VoiceCategoryTriggerVariantsV2;
    const auto voiceV1 = [](VoiceCategoryTriggerVariantsV1 v, TriggerChannelV1 ch) -> MV1 {
        return MV1::VoiceCategory{VoiceCategoryTriggerV1{v, ch}};
    };
    const auto voiceV2 = [](VoiceCategoryTriggerVariantsV2 v, TriggerValueV2 ch) -> MV2 {
        return MV2::VoiceCategory{VoiceCategoryTriggerV2{v, ch}};
    };
    struct Case {
        MessageBasedTriggerV1 v1;
        MessageBasedTriggerV2 v2;
    } cases[] = {
        {{MV1::Stop{}, PassThroughV1::EatMatching{}}, {MV2::Stop{}, eatMatching()}},
        {{MV1::Start{}, PassThroughV1::PassThrough{}}, {MV2::Start{}, passThrough()}},
        {{MV1::Continue{}, PassThroughV1::EatNonMatching{}}, {MV2::Continue{}, eatNonMatching()}},
        {{voiceV1(VV1::NoteOn{TriggerNoteV1::Note{{60}}}, TriggerChannelV1::Channel{3}),
          PassThroughV1::PassThrough{}},
         {voiceV2(VV2::NoteOn{triggerValue(60)}, triggerValue(3)), passThrough()}},
        {{voiceV1(VV1::NoteOff{TriggerNoteV1::AnyNote{}}, TriggerChannelV1::AnyChannel{}),
          PassThroughV1::EatMatching{}},
         {voiceV2(VV2::NoteOff{anyValue()}, anyValue()), eatMatching()}},
        {{voiceV1(VV1::ControlChange{{7}, TriggerControllerValueV1::Value{{5}}},
                  TriggerChannelV1::Channel{255}),
          PassThroughV1::PassThrough{}},
         {voiceV2(VV2::ControlChange{7, triggerValue(5)}, triggerValue(255)), passThrough()}},
        {{voiceV1(VV1::ControlChange{{1}, TriggerControllerValueV1::AnyValue{}},
                  TriggerChannelV1::AnyChannel{}),
          PassThroughV1::PassThrough{}},
         {voiceV2(VV2::ControlChange{1, anyValue()}, anyValue()), passThrough()}},
    };
    // As in the output table, the expected V2 value is printed as JSON when a row does not match.
    for (const auto& c : cases)
        EXPECT_EQ(c.v1.toV2(), c.v2) << writeJson(c.v2);

    // The delay is copied, negative values included; OnLoad stays OnLoad.
    const RuleV1 loaded{
        RuleOutputV1{RuleOutputVariantsV1::Prime{MIDIMessageV1::SystemExclusive{{}}}, DelayV1{-5}},
        RuleTriggerV1::OnLoad{}};
    // A whole OnLoad rule keeps its trigger and its delay of -5 ms through the conversion.
    EXPECT_EQ(
        toV2(loaded),
        (RuleV2{RuleOutputV2{RuleOutputVariantsV2::SystemExclusive{{}}, DelayV2{-5}}, onLoad()}));
}

// Edge values the V1 readers accept: a trigger channel is a bare number, while ChannelV1 and
// PitchV1 are objects holding "value", up to 255 and 65535 respectively.
TEST(LegacyRule, ReadsWhatTheFormAdmits) {
    EXPECT_EQ(readOk<TriggerChannelV1>(R"({"Channel":{"_0":3}})"),
              TriggerChannelV1{TriggerChannelV1::Channel{3}});
    EXPECT_EQ(readOk<ChannelV1>(R"({"value":255})"), ChannelV1{255});
    EXPECT_EQ(readOk<PitchV1>(R"({"value":16384})"), PitchV1{16384});
    EXPECT_EQ(readOk<PitchV1>(R"({"value":65535})"), PitchV1{65535});
    EXPECT_EQ(readOk<DelayV1>(R"({"ms":-5})"), DelayV1{-5});
    EXPECT_EQ(readOk<MIDIMessageV1>(R"({"SystemExclusive":{"_0":[]}})"),
              MIDIMessageV1{MIDIMessageV1::SystemExclusive{}});
    // Case objects: contents of a payload-less case and unknown keys are ignored.
    const MesageBasedTriggerVariantsV1 start = MesageBasedTriggerVariantsV1::Start{};
    // A payload-less case is read from its key alone: whatever its object holds, and any keys that
    // name no case, are ignored, as long as exactly one known case key is present.
    EXPECT_EQ(readOk<MesageBasedTriggerVariantsV1>(R"({"Start":{}})"), start);
    EXPECT_EQ(readOk<MesageBasedTriggerVariantsV1>(R"({"Start":{"_0":1,"x":[]}})"), start);
    EXPECT_EQ(readOk<MesageBasedTriggerVariantsV1>(R"({"Start":{},"Begin":{},"stop":1})"), start);
    // The unnamed V2 element ignores a name.
    const auto helper = readOk<RuleV2Helper>(
        R"({"output":{"message":{"SystemExclusive":{"_0":[7]}},"delay":{"ms":1}},"trigger":{"OnLoad":{}},"name":"x"})");
    // The V2 helper element is read without its "name" key.
    EXPECT_EQ(helper,
              (RuleV2Helper{RuleOutputV2{RuleOutputVariantsV2::SystemExclusive{{7}}, DelayV2{1}},
                            onLoad()}));
}

namespace {

// Each row names the reader, the text and the expected error kind and coding path, where "the top
// level" marks an error at the root. Two known case keys, or none, are a type mismatch with the
// invalid-number-of-keys description; a V1 voice trigger named "ProgramChange" is no V1 case and
// fails the same way. Out-of-range or fractional numbers are dataCorrupted at their own path, and
// a missing payload key is keyNotFound naming that key, such as "NoteOn._2".
const FailureCase legacyFailures[] = {
    {"Prime and Shortcut", errorOf<RuleOutputVariantsV1>, R"({"Prime":{},"Shortcut":{}})",
     Kind::typeMismatch, "the top level", "RuleOutputVariantsV1", invalidNumberOfKeysDescription},
    {"empty union object", errorOf<TriggerNoteV1>, "{}", Kind::typeMismatch, "the top level",
     "TriggerNoteV1", invalidNumberOfKeysDescription},
    {"Start with a number", errorOf<MesageBasedTriggerVariantsV1>, R"({"Start":1})",
     Kind::typeMismatch, "Start"},
    {"Start with null", errorOf<MesageBasedTriggerVariantsV1>, R"({"Start":null})",
     Kind::typeMismatch, "Start"},
    {"trigger channel as an object", errorOf<TriggerChannelV1>, R"({"Channel":{"_0":{"value":3}}})",
     Kind::typeMismatch, "Channel._0"},
    {"channel 256", errorOf<ChannelV1>, R"({"value":256})", Kind::dataCorrupted, "value"},
    {"channel -1", errorOf<ChannelV1>, R"({"value":-1})", Kind::dataCorrupted, "value"},
    {"channel 1.5", errorOf<ChannelV1>, R"({"value":1.5})", Kind::dataCorrupted, "value"},
    {"pitch 65536", errorOf<PitchV1>, R"({"value":65536})", Kind::dataCorrupted, "value"},
    {"channel as a bare number", errorOf<MIDIMessageV1>,
     R"({"ProgramChange":{"_0":3,"_1":{"value":1}}})", Kind::typeMismatch, "ProgramChange._0"},
    {"note on without velocity", errorOf<MIDIMessageV1>,
     R"({"NoteOn":{"_0":{"value":0},"_1":{"value":60}}})", Kind::keyNotFound, "NoteOn._2"},
    {"system exclusive byte 300", errorOf<MIDIMessageV1>, R"({"SystemExclusive":{"_0":[300]}})",
     Kind::dataCorrupted, "SystemExclusive._0[0]"},
    {"V1 has no program-change trigger", errorOf<VoiceCategoryTriggerVariantsV1>,
     R"({"ProgramChange":{"_0":{"Note":{"_0":{"value":1}}}}})", Kind::typeMismatch, "the top level",
     "VoiceCategoryTriggerVariantsV1", invalidNumberOfKeysDescription},
    {"shortcut without bank", errorOf<ShortcutVariantsV1>,
     R"({"ProgramChange":{"_0":{"value":0},"_2":{"value":1}}})", Kind::keyNotFound,
     "ProgramChange._1"},
};

// Each instance is named from its label with every character that is not a letter or digit
// replaced by an underscore, so "channel 1.5" runs as "channel_1_5".
INSTANTIATE_TEST_SUITE_P(LegacyRule, DecodingFailures, ::testing::ValuesIn(legacyFailures),
                         failureName);

} // namespace
