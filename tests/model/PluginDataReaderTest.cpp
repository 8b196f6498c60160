// The reader of stored states and rule files: the decoding order over the current and
// legacy forms, naming of legacy rules, and text that is no JSON at all.

#include "CodingTestSupport.hpp"
#include "model/Text.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace tessivane::model;
using namespace tessivane::model::testing;
using Kind = DecodingErrorKind;

namespace {

std::string fixture(const std::string& name) {
    // Read while the test tables are built, before any test runs: a missing file stops the binary.
    std::ifstream in(std::string(TESSIVANE_FIXTURES_DIR) + "/model/" + name, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "missing fixture %s\n", name.c_str());
        std::abort();
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A current-form element: output sends system exclusive [n], on load, with a name.
std::string v2Element(int n, const std::string& extra = R"(,"name":"kept?")") {
    return R"({"output":{"message":{"SystemExclusive":{"_0":[)" + std::to_string(n) +
           R"(]}},"delay":{"ms":0}},"trigger":{"OnLoad":{}})" + extra + "}";
}

// A V1 element with a program-change output on channel n.
std::string v1Element(int n, const std::string& trigger = R"({"OnLoad":{}})") {
    return R"({"output":{"message":{"Prime":{"_0":{"ProgramChange":{"_0":{"value":)" +
           std::to_string(n) + R"(},"_1":{"value":5}}}}},"delay":{"ms":0}},"trigger":)" + trigger +
           "}";
}

Rule sysexRule(Byte n, std::string name) {
    return rule(sysexOut({n}), onLoad(), std::move(name));
}

Rule programRule(Byte channel, std::string name) {
    return rule(
        protocol(StatusV2::programChange, channelValue(channel), byteValue(5), std::nullopt),
        onLoad(), std::move(name));
}

PluginData readOk(std::string_view json) {
    auto r = readPluginData(json);
    if (!r) ADD_FAILURE() << json.substr(0, 200) << ": " << r.error().what();
    return r ? std::move(r).value() : PluginData{};
}

} // namespace

TEST(PluginDataReader, EmptyFormsReadAsNoRules) {
    EXPECT_EQ(readOk("[]"), PluginData{});
    EXPECT_EQ(readOk(R"({"rules":[]})"), PluginData{});
    EXPECT_EQ(readOk(" \n[ ]\t"), PluginData{});
    // A C string's terminator and a byte-order mark are no fault of the document.
    EXPECT_EQ(readOk(std::string("{\"rules\":[]}\0", 13)), PluginData{});
    EXPECT_EQ(readOk("\xEF\xBB\xBF[]"), PluginData{});
}

TEST(PluginDataReader, BareArrayElementsAreNamedInOrder) {
    // Current-form elements with names: the names are replaced.
    EXPECT_EQ(readOk("[" + v2Element(1) + "," + v2Element(2) + "]"),
              (PluginData{{sysexRule(1, "Message #1"), sysexRule(2, "Message #2")}}));
    std::string ten = "[";
    PluginData expected;
    for (int i = 0; i < 10; ++i) {
        ten += (i ? "," : "") + v1Element(i);
        expected.rules.push_back(
            programRule(static_cast<Byte>(i), "Message #" + std::to_string(i + 1)));
    }
    EXPECT_EQ(readOk(ten + "]"), expected);
    EXPECT_EQ(readOk(ten + "]").rules.back().name.str(), "Message #10");
    // The two forms may be mixed; each element keeps its own.
    EXPECT_EQ(readOk("[" + v1Element(7) + "," + v2Element(3, "") + "]"),
              (PluginData{{programRule(7, "Message #1"), sysexRule(3, "Message #2")}}));
}

TEST(PluginDataReader, ElementValidInBothFormsIsReadAsV2) {
    const std::string both =
        R"([{"output":{"message":{"SystemExclusive":{"_0":[9]},"Prime":{"_0":{"SystemExclusive":{"_0":[1]}}}},)"
        R"("delay":{"ms":0}},"trigger":{"OnLoad":{}}}])";
    EXPECT_EQ(readOk(both), PluginData{{sysexRule(9, "Message #1")}});
}

TEST(PluginDataReader, Fixtures) {
    // The V1 example rule stored as a legacy array.
    EXPECT_EQ(readOk(fixture("v1-example-rule.json")),
              (PluginData{{Rule{
                  RuleOutputV2{protocol(withChannel(StatusV2::noteOn, channelValue(0)),
                                        byteValue(60), byteValue(100)),
                               DelayV2{0}},
                  onMessage(voice(VoiceCategoryTriggerVariantsV2::ControlChange{7, anyValue()},
                                  anyValue()),
                            passThrough()),
                  "Message #1"}}}));
    EXPECT_EQ(
        readOk(fixture("mixed-v2-v1.json")),
        (PluginData{
            {Rule{RuleOutputV2{RuleOutputVariantsV2::SystemExclusive{{1, 2, 3}}, DelayV2{10}},
                  onHost(HostTransportTriggerVariantsV2::Stop{}, eatNonMatching()), "Message #1"},
             Rule{RuleOutputV2{protocol(withChannel(StatusV2::pitchWheel, channelValue(2)),
                                        byteValue(0), byteValue(64)),
                               DelayV2{-5}},
                  onLoad(), "Message #2"}}}));
}

// The reader takes the document's own "rules" wherever it stands among other keys, and
// reads it as an object would hold it: a repeated key's last value wins.
TEST(PluginDataReader, TheDocumentsOwnRulesAreReadAmongOtherKeys) {
    const std::string good = "[" + v2Element(1, R"(,"name":"a")") + "]";
    const PluginData expected{{sysexRule(1, "a")}};
    for (const std::string& text : {
             R"({"x":{"rules":[5]},"rules":)" + good + R"(,"y":[{"rules":{}}]})",
             R"({"rules":[{}],"rules":)" + good + "}",
             R"({"rules":5,"rules":)" + good + "}",
         }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(readOk(text), expected);
        EXPECT_EQ(readCurrentDocument(text).value(), expected);
    }
    // The bare array is the older form alone.
    EXPECT_FALSE(readCurrentDocument("[" + v2Element(1) + "]"));
}

// The current document's own fault, as a restore tells it: the first rule that fails,
// unless the text fails to parse further on.
TEST(PluginDataReader, ExplainedFaultIsTheFirstOfTheLastRules) {
    const std::string good = v2Element(1);
    struct Case {
        std::string text;
        Kind kind;
        std::string path;
    };
    const Case cases[] = {
        {R"({"rules":[)" + good + "," + v2Element(2, R"(,"name":7)") + ",{}]}", Kind::typeMismatch,
         "rules[1].name"},
        {R"({"rules":[)" + good + R"(],"rules":[{}]})", Kind::keyNotFound, "rules[0].output"},
        {R"({"rules":[)" + good + R"(],"rules":{}})", Kind::typeMismatch, "rules"},
        {R"({"x":{"rules":[]}})", Kind::keyNotFound, "rules"},
        {R"({"rules":[{}],"x":[1,]})", Kind::dataCorrupted, "the top level"},
        {R"({"rules":[)" + good + R"(,{}],"x":)" + std::string(maxNestingDepth, '[') +
             std::string(maxNestingDepth, ']') + "}",
         Kind::dataCorrupted, "the top level"},
        {"[" + good + ",5]", Kind::typeMismatch, "[1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 200));
        const auto read = readPluginDataExplained(c.text);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().kind, c.kind) << read.error().what();
        EXPECT_EQ(read.error().codingPathString(), c.path) << read.error().what();
    }
}

namespace {

const FailureCase readerFailures[] = {
    // A current document with one bad rule reports the bare-array attempt's error.
    {"current document missing a name", pluginDataErrorOf, fixture("current-missing-name.json"),
     Kind::typeMismatch, "the top level", "[RuleV2]"},
    {"current document with a bad status", pluginDataErrorOf,
     R"({"rules":[{"output":{"message":{"Protocol":{"_0":{"JustStatus":{"_0":160}},"_1":{"Value":{"_0":1}}}},"delay":{"ms":0}},"trigger":{"OnLoad":{}},"name":""}]})",
     Kind::typeMismatch, "the top level"},
    // Elements that neither form reads: the V1 attempt's error.
    {"output a number", pluginDataErrorOf, R"([{"output":5,"trigger":{"OnLoad":{}}}])",
     Kind::typeMismatch, "[0].output", "RuleOutputV1"},
    {"V1 output with a host trigger", pluginDataErrorOf, fixture("v1-host-transport-trigger.json"),
     Kind::typeMismatch, "[0].trigger", "RuleTriggerV1", invalidNumberOfKeysDescription},
    {"Prime and Shortcut", pluginDataErrorOf,
     R"([{"output":{"message":{"Prime":{},"Shortcut":{}},"delay":{"ms":0}},"trigger":{"OnLoad":{}}}])",
     Kind::typeMismatch, "[0].output.message", "RuleOutputVariantsV1",
     invalidNumberOfKeysDescription},
    {"first bad element ends the array", pluginDataErrorOf,
     "[" + v2Element(1) + ",{}," + v1Element(300) + "]", Kind::keyNotFound, "[1].output"},
    {"V1 channel out of range", pluginDataErrorOf, "[" + v1Element(300) + "]", Kind::dataCorrupted,
     "[0].output.message.Prime._0.ProgramChange._0.value"},
    {"element null", pluginDataErrorOf, "[null]", Kind::valueNotFound, "[0]"},
    {"top-level string", pluginDataErrorOf, R"("rules")", Kind::typeMismatch, "the top level"},
    {"top-level number", pluginDataErrorOf, "5", Kind::typeMismatch, "the top level"},
    // Text that is not JSON, or not UTF-8.
    {"empty text", pluginDataErrorOf, "", Kind::dataCorrupted, "the top level"},
    {"truncated file", pluginDataErrorOf, fixture("truncated.json"), Kind::dataCorrupted,
     "the top level"},
    {"trailing text", pluginDataErrorOf, R"({"rules":[]} x)", Kind::dataCorrupted, "the top level"},
    {"two documents", pluginDataErrorOf, "[][]", Kind::dataCorrupted, "the top level"},
    {"trailing comma", pluginDataErrorOf, "[1,]", Kind::dataCorrupted, "the top level"},
    {"single quotes", pluginDataErrorOf, "{'rules':[]}", Kind::dataCorrupted, "the top level"},
    {"comment", pluginDataErrorOf, "[] // none", Kind::dataCorrupted, "the top level"},
    {"NaN", pluginDataErrorOf, R"({"rules":[],"x":NaN})", Kind::dataCorrupted, "the top level"},
    {"Latin-1 name", pluginDataErrorOf, fixture("latin1-name.json"), Kind::dataCorrupted,
     "the top level"},
    {"overlong UTF-8", pluginDataErrorOf, "[\"\xc0\xaf\"]", Kind::dataCorrupted, "the top level"},
    {"stray byte outside strings", pluginDataErrorOf, "[\xff]", Kind::dataCorrupted,
     "the top level"},
    {"lone surrogate escape", pluginDataErrorOf, R"(["\ud800"])", Kind::dataCorrupted,
     "the top level"},
    {"raw control character in a string", pluginDataErrorOf, "[\"a\nb\"]", Kind::dataCorrupted,
     "the top level"},
    {"NUL before more text", pluginDataErrorOf, std::string("[]\0[", 4), Kind::dataCorrupted,
     "the top level"},
    {"NUL inside a string", pluginDataErrorOf, std::string("[\"a\0\"]", 6), Kind::dataCorrupted,
     "the top level"},
    {"number beyond a double", pluginDataErrorOf, R"({"rules":[],"x":1e400})", Kind::dataCorrupted,
     "the top level"},
    {"nested 100000 deep", pluginDataErrorOf, std::string(100000, '[') + std::string(100000, ']'),
     Kind::dataCorrupted, "the top level"},
    {"open 100000 deep", pluginDataErrorOf, std::string(100000, '['), Kind::dataCorrupted,
     "the top level"},
    {"objects 100000 deep", pluginDataErrorOf,
     [] {
         std::string s;
         for (int i = 0; i < 100000; ++i)
             s += R"({"a":)";
         return s + "1" + std::string(100000, '}');
     }(),
     Kind::dataCorrupted, "the top level"},
};

INSTANTIATE_TEST_SUITE_P(PluginDataReader, DecodingFailures, ::testing::ValuesIn(readerFailures),
                         failureName);

} // namespace

TEST(PluginDataReader, NestingUpToTheLimitIsRead) {
    // Deep values under keys that name nothing are ignored, up to the limit.
    const auto nested = [](std::size_t depth) {
        // The document's own object is the first level.
        return R"({"rules":[],"x":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') +
               "}";
    };
    EXPECT_EQ(readOk(nested(maxNestingDepth)), PluginData{});
    const auto tooDeep = readPluginData(nested(maxNestingDepth + 1));
    ASSERT_FALSE(tooDeep);
    EXPECT_EQ(tooDeep.error().kind, Kind::dataCorrupted);
}

TEST(PluginDataReader, FiftyMegabyteDocumentReads) {
    PluginData big;
    const Rule r{
        RuleOutputV2{RuleOutputVariantsV2::SystemExclusive{Bytes(100, 0x7F)}, DelayV2{1000}},
        onMessage(voice(VoiceCategoryTriggerVariantsV2::ControlChange{74, anyValue()}, anyValue()),
                  eatNonMatching()),
        "A rule with a name of ordinary length"};
    big.rules.assign(50'000'000 / writeJson(r).size() + 1, r);
    const std::string text = writePluginData(big);
    ASSERT_GE(text.size(), 50'000'000u);
    const auto back = readPluginData(text);
    ASSERT_TRUE(back) << back.error().what();
    EXPECT_EQ(back->rules.size(), big.rules.size());
    EXPECT_EQ(back->rules.back(), r);
}

// What a restore logs and an import shows: one short sentence that names the fault,
// however large the broken input.
TEST(PluginDataReader, BrokenDocumentsAreToldInAShortSentenceNamingTheFault) {
    constexpr std::size_t longestMessage = 300;
    const std::string hugeName(10 * 1024 * 1024, 'n');
    std::string accentedName;
    for (int i = 0; i < 500'000; ++i)
        accentedName += "\u00e9";
    const auto withTrigger = [](const std::string& trigger, const std::string& name) {
        return R"({"rules":[{"output":{"message":{"SystemExclusive":{"_0":[]}},"delay":{"ms":0}},)"
               R"("trigger":)" +
               trigger + R"(,"name":)" + name + "}]}";
    };
    struct Case {
        const char* label;
        std::string text;
        std::vector<std::string> says;
    };
    const Case cases[] = {
        {"a 10 MB name never closed",
         R"({"rules":[{"name":")" + hugeName,
         {"missing closing quote", "last read: '\"nnnn", "n\u2026'."}},
        {"a truncated file", fixture("truncated.json"), {"unexpected end of input"}},
        {"an object cut after its brace", R"({"rules":[{)", {"expected string literal."}},
        {"a raw line break after a 10 MB name",
         R"({"rules":[{"name":")" + hugeName + "\n\"}]}",
         {"U+000A", "must be escaped"}},
        {"a number of a million digits gone wrong",
         R"({"rules":[],"x":)" + std::string(1'000'000, '1') + "e}",
         {"invalid number"}},
        // The quote is cut before a letter that would not fit whole.
        {"a name of two-byte letters never closed",
         "[\"" + accentedName,
         {"'\"" + accentedName.substr(0, 38) + "\u2026'"}},
        // The stored format's own description first, then what it leaves out.
        {"an unknown trigger kind",
         withTrigger(R"({"Someday":{}})", R"("n")"),
         {"rules[0].trigger: Invalid number of keys found, expected one. Unknown kind "
          "\"Someday\"; expected OnLoad, MessageBased or HostTransport."}},
        {"an unknown kind with a 1 MB name",
         withTrigger(R"({")" + std::string(1'000'000, 'k') + R"(":{}})", R"("n")"),
         {"Invalid number of keys found, expected one. Unknown kind \"kkkk", "k\u2026\""}},
        {"a V1 output with a host trigger",
         fixture("v1-host-transport-trigger.json"),
         {"Type mismatch for RuleTriggerV1 at [0].trigger: Invalid number of keys found, "
          "expected one. Unknown kind \"HostTransport\"; expected OnLoad or MessageBased."}},
        // The parser quotes the bytes it read as they came: the sentence holds valid
        // UTF-8 only, and a cut quote ends before an escape it cannot hold whole.
        {"a raw 0xFF in a name",
         "{\"rules\":[{\"name\":\"ab\xFF\"}]}",
         {"last read: '\"ab\uFFFD'"}},
        {"a letter cut in two by a quote", "[\"\xC3\"]", {"last read: '\"\uFFFD\"'"}},
        {"a line break just past the quote's length",
         R"({"rules":[{"name":")" + std::string(35, 'n') + "\n\"}]}",
         {"must be escaped", "last read: '\"" + std::string(35, 'n') + "\u2026'."}},
        {"a name that is a number",
         withTrigger(R"({"OnLoad":{}})", "1"),
         {"rules[0].name", "found a number"}},
        {"rules that are an object", R"({"rules":{}})", {"rules", "found an object"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto read = readPluginDataExplained(c.text);
        ASSERT_FALSE(read);
        const std::string message = read.error().what();
        EXPECT_LE(message.size(), longestMessage) << message.substr(0, 1000);
        EXPECT_TRUE(message.ends_with('.')) << message;
        EXPECT_EQ(validUTF8(message), message);
        for (const std::string& part : c.says)
            EXPECT_NE(message.find(part), std::string::npos) << part << " not in " << message;
    }
}
