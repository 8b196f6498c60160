// The current stored form: the text the writer produces, round trips of every case,
// and the readers' acceptance and errors.

#include "CodingTestSupport.hpp"

#include <gtest/gtest.h>

using namespace tessivane::model;
using namespace tessivane::model::testing;
using Kind = DecodingErrorKind;

// The one body of every table of reader failures (see CodingTestSupport.hpp).
TEST_P(DecodingFailures, Fail) {
    // Every row of a table passed to INSTANTIATE_TEST_SUITE_P with DecodingFailures runs through
    // this one call. The checks it makes on the kind, path, type name and description are defined
    // by expectFailure.
    expectFailure(GetParam());
}

namespace {

// The documented example: note on with any note on channel 0, eating the match; 250 ms
// later a note on on the trigger's channel with the trigger's note and velocity 100.
Rule workedExampleRule() {
    // The output has three parts: the note-on status on the trigger's channel, the trigger's first
    // data byte (the note), and the fixed value 100 as velocity, sent 250 ms later. In noteOnIn
    // the first argument is the note (anyValue) and the second is the channel (value 0), which
    // matches the worked text below.
    return rule(delayed(noteOnOut(triggerChannel(), fromTrigger(), byteValue(100)), 250),
                onMessage(noteOnIn(anyValue(), triggerValue(0)), eatMatching()), "Message #1");
}

// This text is compared byte for byte with the writer's output, so it fixes key order and spacing
// exactly. 144 is the note-on status with its channel bits clear, and the channel is stored
// separately under _1. Message-based triggers spell their key "passTrough", while host triggers
// use "passThrough"; the failure table below requires each spelling in its own place.
constexpr const char* workedExampleText =
    R"({"rules":[{"output":{"message":{"Protocol":{"_0":{"WithChannel":{"_0":144,"_1":{"TriggerChannel":{}}}},)"
    R"("_1":{"RespectiveTriggerByte":{}},"_2":{"Value":{"_0":100}}}},"delay":{"ms":250}},)"
    R"("trigger":{"MessageBased":{"_0":{"variants":{"VoiceCategory":{"_0":{"variants":{"NoteOn":{"_0":{"AnyValue":{}}}},)"
    R"("channel":{"Value":{"_0":0}}}}},"passTrough":{"EatMatching":{}}}}},"name":"Message #1"}]})";

// One rule per case of every union, with extreme numbers, so that a round trip
// exercises every writer and reader.
std::vector<Rule> everyShape() {
    using VC = VoiceCategoryTriggerVariantsV2;
    using MB = MessageBasedTriggerVariantsV2;
    using HT = HostTransportTriggerVariantsV2;
    // A status without a channel, used only for the protocol case with the extreme data bytes.
    const StatusByteV2 just = justStatus(StatusV2::programChange);
    std::vector<Rule> rules;
    // Each rule gets its delay through delayed(). Rules are appended in call order, so the
    // document lists them in this order.
    auto add = [&](RuleOutputVariantsV2 m, std::int64_t ms, RuleTriggerV2 t, Text name) {
        rules.push_back(rule(delayed(std::move(m), ms), std::move(t), std::move(name)));
    };
    // One rule per StatusV2 value, each with channel 255 and no second data byte, so that every
    // status number is written and read, along with the absent _2 key.
    for (StatusV2 s : allStatusV2)
        add(protocol(withChannel(s, channelValue(255)), byteValue(0), std::nullopt), 0, onLoad(),
            "");
    // This rule carries the lowest int64 delay and a name with a quote, a backslash, a slash and
    // control characters, so the writer's escapes must survive a read.
    add(protocol(just, byteValue(255), fromTrigger()), INT64_MIN,
        onMessage(voice(VC::NoteOff{triggerValue(255)}, anyValue()), passThrough()),
        "quote \" backslash \\ slash / tab \t newline \n nul \x01 end");
    // The ProgramChange case is built directly, with the highest int64 delay. Its name holds two-,
    // three- and four-byte UTF-8 letters, which the writer leaves unescaped.
    add(RuleOutputVariantsV2::ProgramChange{RuleOutputChannelV2::TriggerChannel{}, 255,
                                            fromTrigger()},
        INT64_MAX,
        onMessage(voice(VC::ControlChange{255, anyValue()}, triggerValue(15)), eatNonMatching()),
        "Caf\u00e9 \u266f \U0001F3B9");
    // "Cafe" plus a combining accent is the decomposed form of a name. The byte-for-byte name
    // check in EveryShapeRoundTrips tells it apart from the composed form.
    add(programOut(channelValue(3), 0, byteValue(127)), -1,
        onMessage(voice(VC::ProgramChange{triggerValue(0)}, triggerValue(0)), eatMatching()),
        "Cafe\u0301");
    // These are the three message-based transport cases, each paired with a different pass-through
    // choice. The system exclusive payloads range from empty to bytes 128, 255, 0xF0 and 0xF7, all
    // of which are written as plain numbers.
    add(RuleOutputVariantsV2::SystemExclusive{{}}, 1, onMessage(MB::Start{}, eatMatching()), "a");
    add(RuleOutputVariantsV2::SystemExclusive{{0, 127, 128, 255}}, 2,
        onMessage(MB::Stop{}, passThrough()), "b");
    add(RuleOutputVariantsV2::SystemExclusive{{0xF0, 0xF7}}, 3,
        onMessage(MB::Continue{}, eatNonMatching()), "c");
    // These are the three host transport cases, again each with a different pass-through choice.
    add(RuleOutputVariantsV2::SystemExclusive{{1}}, 4, onHost(HT::Start{}, passThrough()), "d");
    add(RuleOutputVariantsV2::SystemExclusive{{2}}, 5, onHost(HT::Continue{}, eatMatching()), "e");
    add(RuleOutputVariantsV2::SystemExclusive{{3}}, 6, onHost(HT::Stop{}, eatNonMatching()), "f");
    // The worked example's output is reused under a note-on trigger with concrete values instead
    // of AnyValue.
    add(workedExampleRule().output.message, 250,
        onMessage(voice(VC::NoteOn{triggerValue(60)}, triggerValue(9)), passThrough()),
        "Message #1");
    return rules;
}

} // namespace

// The writer's output is compact and keeps fields in declaration order. An empty document is still
// written with its "rules" key. The V3 writer produces the same text for the same rules.
TEST(RuleWriter, WorkedExampleIsWrittenCompactInKeyOrder) {
    EXPECT_EQ(writePluginData(PluginData{{workedExampleRule()}}), workedExampleText);
    EXPECT_EQ(writePluginData(PluginData{}), R"({"rules":[]})");
    EXPECT_EQ(writePluginDataV3(PluginDataV3{{workedExampleRule()}}), workedExampleText);
}

TEST(RuleWriter, SmallValues) {
    // The absent second data byte has no key; a case without payload is the empty object.
    EXPECT_EQ(writeJson(RuleOutputVariantsV2{
                  protocol(justStatus(StatusV2::channelPressure), byteValue(5), std::nullopt)}),
              R"({"Protocol":{"_0":{"JustStatus":{"_0":208}},"_1":{"Value":{"_0":5}}}})");
    // A case with no payload is written as an empty object under its case key.
    EXPECT_EQ(writeJson(RuleTriggerV2{onLoad()}), R"({"OnLoad":{}})");
    // The host trigger's key is "passThrough", unlike the message-based "passTrough" in the worked
    // example.
    EXPECT_EQ(
        writeJson(RuleTriggerV2{onHost(HostTransportTriggerVariantsV2::Continue{}, passThrough())}),
        R"({"HostTransport":{"_0":{"variants":{"Continue":{}},"passThrough":{"PassThrough":{}}}}})");
    // The program number under _1 is a bare number. The channel (_0) and the value (_2) are
    // wrapped unions.
    EXPECT_EQ(writeJson(RuleOutputVariantsV2{programOut(channelValue(1), 2, byteValue(3))}),
              R"({"ProgramChange":{"_0":{"Value":{"_0":1}},"_1":2,"_2":{"Value":{"_0":3}}}})");
    EXPECT_EQ(writeJson(RuleOutputVariantsV2{RuleOutputVariantsV2::SystemExclusive{{}}}),
              R"({"SystemExclusive":{"_0":[]}})");
    // The lowest int64 is written as all of its digits, with no exponent or fraction.
    EXPECT_EQ(writeJson(DelayV2{INT64_MIN}), R"({"ms":-9223372036854775808})");
}

// Each case pairs a stored name with the exact JSON string the writer must produce for it.
TEST(RuleWriter, NamesAreWrittenAsStored) {
    struct Case {
        std::string name;
        std::string written;
    } cases[] = {
        {"", R"("")"},
        {"Message #1", R"("Message #1")"},
        {"a\"b\\c/d", R"("a\"b\\c/d")"},
        {"\n\r\t\b\f\x01\x1f\x7f", R"("\n\r\t\b\f\u0001\u001f)"
                                   "\x7f\""},
        {std::string("nul\0!", 5), R"("nul\u0000!")"},
        {"Cafe\u0301 \u266f \U0001F3B9",
         "\"Cafe\u0301 \u266f \U0001F3B9\""}, // not normalised, not escaped
        // Bytes that are no UTF-8 cannot be stored as JSON; each becomes U+FFFD.
        {"a\xff"
         "b\xc3",
         "\"a\uFFFDb\uFFFD\""},
        {"\xed\xa0\x80", "\"\uFFFD\uFFFD\uFFFD\""}, // an encoded surrogate
    };
    // Every name is placed in the same minimal rule, so only the name part of the text can differ
    // between cases.
    for (const auto& c : cases) {
        const Rule rule{RuleOutputV2{RuleOutputVariantsV2::SystemExclusive{{}}, DelayV2{0}},
                        onLoad(), c.name};
        const std::string text = writeJson(rule);
        const std::string prefix =
            R"({"output":{"message":{"SystemExclusive":{"_0":[]}},"delay":{"ms":0}},)"
            R"("trigger":{"OnLoad":{}},"name":)";
        // The name is the last key, so the expected text is the fixed prefix plus the name and the
        // closing brace.
        EXPECT_EQ(text, prefix + c.written + "}") << c.name;
        // Only readability is checked here. Names containing invalid bytes are written as U+FFFD,
        // so they cannot read back equal to what was stored.
        EXPECT_TRUE(readJson<Rule>(text).has_value()) << c.name;
    }
}

TEST(RuleCoding, EveryShapeRoundTrips) {
    const PluginData data{everyShape()};
    // A single write, read, write cycle covers every union case that everyShape builds.
    const std::string text = writePluginData(data);
    const auto back = readPluginData(text);
    ASSERT_TRUE(back) << back.error().what();
    EXPECT_EQ(*back, data);
    // Stored names come back byte for byte, not only canonically equal.
    for (std::size_t i = 0; i < data.rules.size(); ++i)
        EXPECT_EQ(back->rules[i].name.str(), data.rules[i].name.str());
    // Writing the decoded data again must reproduce the first text, so reading loses nothing that
    // the writer emits.
    EXPECT_EQ(writePluginData(*back), text);
}

TEST(RuleReader, WorkedExampleReads) {
    // The current-document reader accepts only the object form. The bare array is the legacy form
    // and is read by readPluginData instead.
    const auto r = readCurrentDocument(workedExampleText);
    ASSERT_TRUE(r) << r.error().what();
    EXPECT_EQ(*r, PluginData{{workedExampleRule()}});
}

TEST(RuleReader, LenientWhereTheFormatAllows) {
    // The decoded type is taken from the expected value, so each call names its type by example.
    // ASSERT_TRUE returns only from this lambda, so a failed case does not stop the cases after
    // it.
    const auto read = [](auto expected, std::string_view json) {
        using T = decltype(expected);
        const auto r = readJson<T>(json);
        ASSERT_TRUE(r) << json << ": " << r.error().what();
        EXPECT_EQ(*r, expected) << json;
    };
    // 176 is the control-change status. A missing _2 and a null _2 both read as the absent second
    // byte.
    const auto noSecond =
        RuleOutputVariantsV2{protocol(justStatus(StatusV2::CC), byteValue(1), std::nullopt)};
    read(noSecond, R"({"Protocol":{"_0":{"JustStatus":{"_0":176}},"_1":{"Value":{"_0":1}}}})");
    read(noSecond,
         R"({"Protocol":{"_0":{"JustStatus":{"_0":176}},"_1":{"Value":{"_0":1}},"_2":null}})");
    // Keys that name no case or field are ignored, at every level.
    read(onLoad(), R"({"OnLoad":{},"Something":{"MessageBased":1}})");
    // A payload given to a case that has none is ignored.
    read(onLoad(), R"({"OnLoad":{"_0":"ignored"}})");
    // A top-level "version" key is ignored, like any other key that the document type does not
    // name.
    read(PluginData{}, R"({"version":3,"rules":[]})");
    // Keys appear in a different order here, with extras (the "_9" entry, "extra", and a payload
    // on RespectiveTriggerByte). The text still decodes to the worked example, so field order does
    // not matter when reading.
    read(
        PluginData{{workedExampleRule()}},
        R"({"rules":[{"extra":true,"output":{"message":{"Protocol":{"_9":0,"_0":{"WithChannel":{"_0":144,"_1":{"TriggerChannel":{}}}},)"
        R"("_1":{"RespectiveTriggerByte":{"_0":1}},"_2":{"Value":{"_0":100}}}},"delay":{"ms":250}},"name":"Message #1",)"
        R"("trigger":{"MessageBased":{"_0":{"passTrough":{"EatMatching":{}},"variants":{"VoiceCategory":{"_0":{"variants":{"NoteOn":{"_0":{"AnyValue":{}}}},)"
        R"("channel":{"Value":{"_0":0}}}}}}}}}]})");
    // Whole widths, no range checks beyond them.
    read(RuleOutputChannelV2{channelValue(255)}, R"({"Value":{"_0":255}})");
    // The delay accepts negative values and the whole int64 range, with no narrower bound.
    read(DelayV2{-5}, R"({"ms":-5})");
    read(DelayV2{INT64_MIN}, R"({"ms":-9223372036854775808})");
    read(DelayV2{INT64_MAX}, R"({"ms":9223372036854775807})");
    // Integral numbers written with a fraction or an exponent are taken as integers.
    read(DelayV2{5}, R"({"ms":5.0})");
    read(DelayV2{5}, R"({"ms":5e0})");
    read(DelayV2{-2000}, R"({"ms":-2E3})");
    read(DelayV2{0}, R"({"ms":-0.0})");
    // -2^53 written with a fraction is accepted. The failure table rejects 9007199254740994.0,
    // which lies beyond 2^53.
    read(DelayV2{-9007199254740992}, R"({"ms":-9007199254740992.0})");
    // 2.55e2 is the integer 255, which fits a UInt8. 2.56e2 is rejected below.
    read(TriggerValueV2{triggerValue(255)}, R"({"Value":{"_0":2.55e2}})");
    read(StatusV2::pitchWheel, "224.0");
    // The last of two equal keys wins.
    read(TriggerValueV2{triggerValue(2)}, R"({"Value":{"_0":1,"_0":2}})");
    // The first "rules" value, [1], would fail on its own. Because the later key wins, that value
    // is never decoded.
    read(PluginData{}, R"({"rules":[1],"rules":[]})");
    // The escaped surrogate pair decodes to the single four-byte letter that is spelled raw on the
    // left.
    read(Text("Caf\u00e9 \U0001F3B9"), R"("Caf\u00e9 \ud83c\udfb9")");
}

namespace {

// This builds a rule object from raw JSON pieces. nameEntry carries its own leading comma, and an
// empty nameEntry leaves the name out.
const std::string ruleWith(std::string_view output, std::string_view trigger,
                           std::string_view nameEntry) {
    return std::string(R"({"output":)") + std::string(output) + R"(,"trigger":)" +
           std::string(trigger) + std::string(nameEntry) + "}";
}
// A minimal valid output (empty system exclusive, zero delay), so each row's fault lies only in
// the part it changes.
const std::string okOutput = R"({"message":{"SystemExclusive":{"_0":[]}},"delay":{"ms":0}})";
const std::string withName = R"(,"name":"n")";

// Each row gives a label, the decoder, the input, the expected kind and the coding path. Some rows
// add a type name and an exact description, using "" where only the description matters.
const FailureCase currentFailures[] = {
    // Tagged unions: exactly one case key, and an object under it.
    {"trigger with two case keys", errorOf<Rule>,
     ruleWith(okOutput, R"({"OnLoad":{},"MessageBased":{}})", withName), Kind::typeMismatch,
     "trigger", "RuleTriggerV2", invalidNumberOfKeysDescription},
    {"empty trigger object", errorOf<Rule>, ruleWith(okOutput, "{}", withName), Kind::typeMismatch,
     "trigger", "RuleTriggerV2", invalidNumberOfKeysDescription},
    {"only unknown keys", errorOf<PassThroughV2>, R"({"passThrough":{}})", Kind::typeMismatch,
     "the top level", "PassThroughV2", invalidNumberOfKeysDescription},
    {"case keys differ in letter case", errorOf<PassThroughV2>, R"({"eatMatching":{}})",
     Kind::typeMismatch, "the top level", "PassThroughV2", invalidNumberOfKeysDescription},
    {"union given an array", errorOf<Rule>, ruleWith(okOutput, "[]", withName), Kind::typeMismatch,
     "trigger"},
    {"union given a number", errorOf<GenericByteV2>, "5", Kind::typeMismatch, "the top level"},
    {"OnLoad with true", errorOf<RuleTriggerV2>, R"({"OnLoad":true})", Kind::typeMismatch,
     "OnLoad"},
    {"OnLoad with an array", errorOf<RuleTriggerV2>, R"({"OnLoad":[]})", Kind::typeMismatch,
     "OnLoad"},
    {"OnLoad with null", errorOf<RuleTriggerV2>, R"({"OnLoad":null})", Kind::typeMismatch,
     "OnLoad"},
    // Structures: every key, under its own spelling.
    {"message-based trigger with passThrough", errorOf<MessageBasedTriggerV2>,
     R"({"variants":{"Start":{}},"passThrough":{"PassThrough":{}}})", Kind::keyNotFound,
     "passTrough"},
    {"host trigger with passTrough", errorOf<HostTransportTriggerV2>,
     R"({"variants":{"Start":{}},"passTrough":{"PassThrough":{}}})", Kind::keyNotFound,
     "passThrough"},
    {"rule without name", errorOf<Rule>, ruleWith(okOutput, R"({"OnLoad":{}})", ""),
     Kind::keyNotFound, "name", "", R"(No value associated with key "name".)"},
    {"name null", errorOf<Rule>, ruleWith(okOutput, R"({"OnLoad":{}})", R"(,"name":null)"),
     Kind::valueNotFound, "name", "String"},
    {"name a number", errorOf<Rule>, ruleWith(okOutput, R"({"OnLoad":{}})", R"(,"name":1)"),
     Kind::typeMismatch, "name", "String"},
    {"output null", errorOf<Rule>, ruleWith("null", R"({"OnLoad":{}})", withName),
     Kind::valueNotFound, "output"},
    {"delay a string", errorOf<RuleOutputV2>,
     R"({"message":{"SystemExclusive":{"_0":[]}},"delay":"0"})", Kind::typeMismatch, "delay"},
    {"payload key missing", errorOf<TriggerValueV2>, R"({"Value":{}})", Kind::keyNotFound,
     "Value._0"},
    {"payload key null", errorOf<TriggerValueV2>, R"({"Value":{"_0":null}})", Kind::valueNotFound,
     "Value._0", "UInt8"},
    {"protocol without data 1", errorOf<RuleOutputVariantsV2>,
     R"({"Protocol":{"_0":{"JustStatus":{"_0":144}}}})", Kind::keyNotFound, "Protocol._1"},
    {"program change without program", errorOf<RuleOutputVariantsV2>,
     R"({"ProgramChange":{"_0":{"TriggerChannel":{}},"_1":0}})", Kind::keyNotFound,
     "ProgramChange._2"},
    {"data 2 a bare number", errorOf<RuleOutputVariantsV2>,
     R"({"Protocol":{"_0":{"JustStatus":{"_0":144}},"_1":{"Value":{"_0":1}},"_2":5}})",
     Kind::typeMismatch, "Protocol._2"},
    {"data 2 an empty object", errorOf<RuleOutputVariantsV2>,
     R"({"Protocol":{"_0":{"JustStatus":{"_0":144}},"_1":{"Value":{"_0":1}},"_2":{}}})",
     Kind::typeMismatch, "Protocol._2", "GenericByteV2", invalidNumberOfKeysDescription},
    // Numbers: integers within the width only.
    {"channel 256", errorOf<RuleOutputChannelV2>, R"({"Value":{"_0":256}})", Kind::dataCorrupted,
     "Value._0", "", "Parsed JSON number <256> does not fit in UInt8."},
    {"channel -1", errorOf<RuleOutputChannelV2>, R"({"Value":{"_0":-1}})", Kind::dataCorrupted,
     "Value._0"},
    {"channel 1.5", errorOf<RuleOutputChannelV2>, R"({"Value":{"_0":1.5}})", Kind::dataCorrupted,
     "Value._0"},
    {"channel 2.56e2", errorOf<RuleOutputChannelV2>, R"({"Value":{"_0":2.56e2}})",
     Kind::dataCorrupted, "Value._0"},
    {"channel as digits in a string", errorOf<RuleOutputChannelV2>, R"({"Value":{"_0":"5"}})",
     Kind::typeMismatch, "Value._0", "UInt8"},
    {"channel true", errorOf<RuleOutputChannelV2>, R"({"Value":{"_0":true}})", Kind::typeMismatch,
     "Value._0"},
    {"status 160", errorOf<StatusByteV2>, R"({"JustStatus":{"_0":160}})", Kind::dataCorrupted,
     "JustStatus._0", "", "Cannot initialize StatusV2 from invalid UInt8 value 160."},
    {"status 145", errorOf<StatusByteV2>,
     R"({"WithChannel":{"_0":145,"_1":{"TriggerChannel":{}}}})", Kind::dataCorrupted,
     "WithChannel._0"},
    {"status 400", errorOf<StatusV2>, "400", Kind::dataCorrupted, "the top level"},
    {"status as its case name", errorOf<StatusV2>, R"("noteOn")", Kind::typeMismatch,
     "the top level"},
    {"delay past int64", errorOf<DelayV2>, R"({"ms":9223372036854775808})", Kind::dataCorrupted,
     "ms"},
    {"delay below int64", errorOf<DelayV2>, R"({"ms":-9223372036854775809})", Kind::dataCorrupted,
     "ms"},
    {"delay 1e19", errorOf<DelayV2>, R"({"ms":1e19})", Kind::dataCorrupted, "ms"},
    {"delay float past 2^53", errorOf<DelayV2>, R"({"ms":9007199254740994.0})", Kind::dataCorrupted,
     "ms"},
    {"delay 0.5", errorOf<DelayV2>, R"({"ms":0.5})", Kind::dataCorrupted, "ms"},
    {"system exclusive byte 300", errorOf<RuleOutputVariantsV2>,
     R"({"SystemExclusive":{"_0":[1,300]}})", Kind::dataCorrupted, "SystemExclusive._0[1]"},
    {"system exclusive null byte", errorOf<RuleOutputVariantsV2>,
     R"({"SystemExclusive":{"_0":[null]}})", Kind::valueNotFound, "SystemExclusive._0[0]"},
    {"system exclusive object", errorOf<RuleOutputVariantsV2>, R"({"SystemExclusive":{"_0":{}}})",
     Kind::typeMismatch, "SystemExclusive._0"},
    // The document.
    {"rules an object", errorOf<PluginData>, R"({"rules":{}})", Kind::typeMismatch, "rules"},
    {"rules null", errorOf<PluginData>, R"({"rules":null})", Kind::valueNotFound, "rules"},
    {"no rules key", errorOf<PluginData>, R"({"Rules":[]})", Kind::keyNotFound, "rules"},
    {"array at the top", errorOf<PluginData>, "[]", Kind::typeMismatch, "the top level"},
    {"null at the top", errorOf<PluginData>, "null", Kind::valueNotFound, "the top level"},
    {"rule a number", errorOf<PluginData>, R"({"rules":[1]})", Kind::typeMismatch, "rules[0]"},
    {"deep fault keeps its path", errorOf<PluginData>,
     "{\"rules\":[" + ruleWith(okOutput, R"({"OnLoad":{}})", withName) + "," +
         ruleWith(
             okOutput,
             R"({"MessageBased":{"_0":{"variants":{"VoiceCategory":{"_0":{"variants":{"ControlChange":{"_0":256,"_1":{"AnyValue":{}}}},"channel":{"AnyValue":{}}}}},"passTrough":{"PassThrough":{}}}}})",
             withName) +
         "]}",
     Kind::dataCorrupted,
     "rules[1].trigger.MessageBased._0.variants.VoiceCategory._0.variants.ControlChange._0"},
};

// The rows run under the RuleReader prefix, with test names taken from failureName.
INSTANTIATE_TEST_SUITE_P(RuleReader, DecodingFailures, ::testing::ValuesIn(currentFailures),
                         failureName);

} // namespace

TEST(DecodingError, WhatNamesKindTypePathAndDescription) {
    // Both output and trigger are empty objects, but only the output's missing "message" is
    // reported. The reader stops at the first fault.
    const auto r = readCurrentDocument(R"({"rules":[{"output":{},"trigger":{},"name":""}]})");
    ASSERT_FALSE(r);
    // The path mixes string keys with a size_t array index, and what() renders it as
    // rules[0].output.message.
    EXPECT_EQ(r.error().codingPath, (CodingPath{std::string("rules"), std::size_t{0},
                                                std::string("output"), std::string("message")}));
    // A key-not-found sentence names no type, while a type mismatch adds "for" and the type name.
    EXPECT_EQ(
        r.error().what(),
        R"(Key not found at rules[0].output.message: No value associated with key "message".)");
    // At the top level the path reads "the top level". An empty object has zero case keys, which
    // gives the invalid-number-of-keys description.
    const auto t = readJson<RuleTriggerV2>("{}");
    EXPECT_EQ(t.error().what(),
              "Type mismatch for RuleTriggerV2 at the top level: Invalid number of keys found, "
              "expected one.");
    // An unknown kind: the description stays, the kinds found and known follow it.
    const auto unknown = readJson<RuleTriggerV2>(R"({"Later":{}})");
    // The description field keeps only the stored format's own sentence. what() appends the
    // unknown kind found and the known kinds, joined by commas and "or".
    EXPECT_EQ(unknown.error().description, "Invalid number of keys found, expected one.");
    EXPECT_EQ(unknown.error().what(),
              "Type mismatch for RuleTriggerV2 at the top level: Invalid number of keys found, "
              "expected one. Unknown kind \"Later\"; expected OnLoad, MessageBased or "
              "HostTransport.");
}
