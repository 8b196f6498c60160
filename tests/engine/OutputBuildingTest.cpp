/*
 * Checks the compile-time side of the rule engine. RuleProcessor::makeMessageContent turns an
 * output into either fixed Bytes or a Generator that reads the trigger's three bytes, and the
 * Generator's compiled form must write the same messages into a caller buffer without passing its
 * end. Other cases cover the inline or shared storage of MessageListValue and the
 * millisecond-to-sample delay conversion at its overflow edges. They also cover the on-load and
 * internal tables that setRules builds at the current sample rate, and an exhaustive comparison of
 * MessagePattern with matchesMessage.
 */
#include "EngineFixtures.hpp"
#include "support/engine/ReferenceMatching.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace tessivane::engine::testing {
namespace {

// What an output compiles to, and what it sends when fired by a trigger message.
struct OutputCase {
    const char* name;
    RuleOutputVariantsV2 output;
    bool fixed;                  // compiles to Bytes
    // Fixed cases leave it zero. A trigger channel is the low nibble of s, so 0x9A gives channel
    // 10, and fromTrigger takes the trigger's byte in the same position, e.g. program 9 from d1 of
    // C4 09 00.
    std::array<Byte, 3> trigger; // s, d1, d2 handed to a generator
    Messages expected;
};

// For Bytes the trigger is ignored and the stored messages are returned; any other content is read
// as a Generator and run on the trigger's status and two data bytes.
Messages sendOf(const MessageContent& content, std::array<Byte, 3> t) {
    if (const auto* b = content.getIf<MessageContent::Bytes>())
        return toVectors(b->messages.view());
    return toVectors(content.get<MessageContent::Generator>().generate(t[0], t[1], t[2]).view());
}

class OutputBuilding : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputBuilding, CompilesAndBuildsTheBytes) {
    const OutputCase& c = GetParam();
    // Taking even one part from the trigger makes the result a Generator, which is what each
    // case's fixed flag asserts.
    MessageContent content = RuleProcessor::makeMessageContent(c.output);
    EXPECT_EQ(content.is<MessageContent::Bytes>(), c.fixed);
    EXPECT_EQ(sendOf(content, c.trigger), c.expected);
    if (const auto* g = content.getIf<MessageContent::Generator>()) {
        // The render path's compiled form sends the same, left over bytes untouched.
        const CompiledMessages& compiled = g->generate.compiled();
        // Two sentinel bytes sit just past the maxBytes that fill may use; any write beyond that
        // would change them and fail the checks below.
        Byte bytes[CompiledMessages::maxBytes + 2] = {};
        bytes[CompiledMessages::maxBytes] = 0xAB;
        bytes[CompiledMessages::maxBytes + 1] = 0xCD;
        compiled.fill(c.trigger[0], c.trigger[1], c.trigger[2], bytes);
        // view reads the messages back out of the same buffer, so fill and view must agree on its
        // layout.
        EXPECT_EQ(toVectors(compiled.view(bytes)), c.expected);
        EXPECT_EQ(bytes[CompiledMessages::maxBytes], 0xAB);
        EXPECT_EQ(bytes[CompiledMessages::maxBytes + 1], 0xCD);
    }
}

// A status without a channel part compiles with channel 0, giving 0x90 for note on.
const StatusByteV2 justNoteOn = justStatus(StatusV2::noteOn);

// Worked values: a fixed channel is ORed into the status, 0x90 | 3 = 0x93, and data bytes above
// 127 pass unmasked. A program output sends a control change 0 carrying the middle argument, then
// the program change, so channel 2, middle 0, program 5 gives B2 00 00 and C2 05. A control change
// taking its channel from trigger 0xCF gives 0xBF. System exclusive payloads are framed by F0 and
// F7 and kept as they are, 0x80 and 0xFF included, and an empty one still sends F0 F7.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputBuilding,
    ::testing::Values(
        OutputCase{"noteOnChannel3", noteOnOut(3, 60, 100), true, {}, {{0x93, 60, 100}}},
        OutputCase{"justStatus",
                   protocol(justNoteOn, byteValue(60), byteValue(100)),
                   true,
                   {},
                   {{0x90, 60, 100}}},
        OutputCase{"pressureTwoBytes",
                   protocol(withChannel(StatusV2::channelPressure, channelValue(5)), byteValue(77),
                            std::nullopt),
                   true,
                   {},
                   {{0xD5, 77}}},
        // The channel is ORed in unmasked: 16 leaves note on as it is, 32 turns it
        // into a control change.
        OutputCase{"channel16Unmasked", noteOnOut(16, 1, 2), true, {}, {{0x90, 1, 2}}},
        OutputCase{"channel32Unmasked", noteOnOut(32, 1, 2), true, {}, {{0xB0, 1, 2}}},
        OutputCase{"dataUnmasked", noteOnOut(0, 200, 255), true, {}, {{0x90, 200, 255}}},
        OutputCase{"programFixed",
                   programOut(channelValue(2), 0, byteValue(5)),
                   true,
                   {},
                   {{0xB2, 0x00, 0x00}, {0xC2, 0x05}}},
        OutputCase{"programFromTrigger",
                   programOut(triggerChannel(), 3, fromTrigger()),
                   false,
                   {0xC4, 0x09, 0x00},
                   {{0xB4, 0x00, 3}, {0xC4, 0x09}}},
        OutputCase{"programChannelFromTrigger",
                   programOut(triggerChannel(), 1, byteValue(7)),
                   false,
                   {0x9A, 60, 1},
                   {{0xBA, 0x00, 1}, {0xCA, 7}}},
        OutputCase{"noteOnAllFromTrigger",
                   noteOnOut(triggerChannel(), fromTrigger(), fromTrigger()),
                   false,
                   {0x95, 64, 90},
                   {{0x95, 64, 90}}},
        OutputCase{"noteOffAllFromTrigger",
                   protocol(withChannel(StatusV2::noteOff, triggerChannel()), fromTrigger(),
                            fromTrigger()),
                   false,
                   {0x95, 64, 90},
                   {{0x85, 64, 90}}},
        OutputCase{"onlySecondByteFromTrigger",
                   noteOnOut(channelValue(1), byteValue(10), fromTrigger()),
                   false,
                   {0x90, 1, 33},
                   {{0x91, 10, 33}}},
        OutputCase{
            "onlyChannelFromTrigger",
            protocol(withChannel(StatusV2::CC, triggerChannel()), byteValue(7), byteValue(1)),
            false,
            {0xCF, 0, 0},
            {{0xBF, 7, 1}}},
        OutputCase{"sysexEmpty", sysexOut({}), true, {}, {{0xF0, 0xF7}}},
        OutputCase{"sysexBytesAsTheyAre",
                   sysexOut({0x43, 0x80, 0xFF, 0x01, 0x02, 0x03, 0x04}),
                   true,
                   {},
                   {{0xF0, 0x43, 0x80, 0xFF, 0x01, 0x02, 0x03, 0x04, 0xF7}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Two three-byte messages still fit inline, but a third message, or a single seven-byte one, moves
// the list to shared storage.
TEST(MessageListValue, SmallListsInlineLargeOnesShared) {
    EXPECT_TRUE(MessageListValue::fromMessages({{1, 2, 3}, {4, 5, 6}}).isInline());
    EXPECT_FALSE(MessageListValue::fromMessages({{1, 2, 3}, {4, 5, 6}, {7}}).isInline());
    EXPECT_FALSE(MessageListValue::fromMessages({{1, 2, 3, 4, 5, 6, 7}}).isInline());
    auto shared = MessageListValue::fromMessages({{1, 2, 3, 4, 5, 6, 7}, {}});
    // A copy of a shared list reads the same bytes, the trailing empty message included, and
    // compares equal.
    MessageListValue copy = shared;
    EXPECT_EQ(toVectors(copy.view()), (Messages{{1, 2, 3, 4, 5, 6, 7}, {}}));
    EXPECT_EQ(copy, shared);
    MessageListValue full = MessageListValue::fromMessages({{1, 2, 3}, {4, 5, 6}});
    const Byte one[1] = {9};
    // appendInline on a full inline list returns false and leaves the list as it was.
    EXPECT_FALSE(full.appendInline(one));
    EXPECT_EQ(toVectors(full.view()), (Messages{{1, 2, 3}, {4, 5, 6}}));
}

struct DelayCase {
    std::int64_t ms;
    std::uint64_t rate;
    std::int64_t samples;
};

TEST(RuleProcessor, DelayConversion) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    // samples = ms * rate / 1000, truncated: 1 ms at 44100 is 44.1, so 44, and 999 ms at rate 1 is
    // 0.999, so 0. Negative ms give 0, and results past the signed 64-bit range clamp to its
    // maximum, as with 1000 ms at the largest rate. At that rate 1 ms is 18446744073709551615 /
    // 1000, truncated.
    const DelayCase cases[] = {
        {0, 44100, 0},
        {1, 44100, 44},
        {100, 44100, 4410},
        {1, 48000, 48},
        {-5, 44100, 0},
        {999, 1, 0},
        // ms * rate overflows 64 bits, the quotient does not: the exact value.
        {500'000'000'000'000, 44100, 22'050'000'000'000'000},
        {max, 44100, max},
        {max, 1000, max},
        {1, std::numeric_limits<std::uint64_t>::max(), 18'446'744'073'709'551},
        {1000, std::numeric_limits<std::uint64_t>::max(), max},
    };
    for (const DelayCase& c : cases)
        EXPECT_EQ(RuleProcessor::delaySamples(c.ms, c.rate), c.samples)
            << c.ms << " ms at " << c.rate;
}

TEST(RuleProcessor, TablesFollowTheRuleListAndTheRateOfTheSet) {
    RuleProcessor p;
    // The empty set leaves the rule list and both tables empty.
    p.setRules({});
    EXPECT_TRUE(p.rules().empty());
    EXPECT_TRUE(p.onLoadTable().empty());
    EXPECT_TRUE(p.internalTable().empty());

    const std::vector<Rule> rules = {
        rule(delayed(noteOnOut(0, 1, 2), 100), onLoad()),
        rule(delayed(noteOnOut(0, 3, 4), 100), onMessage(noteOnIn(anyValue()))),
        rule(delayed(sysexOut({1}), 0), onLoad()),
        rule(delayed(noteOnOut(0, 5, 6), 1), onHost(hostStart(), eatMatching())),
    };
    p.setRules(rules);
    EXPECT_EQ(p.rules(), rules);
    // On-load rules keep their list order in onLoadTable (rules 0 and 2), and 100 ms expected as
    // 4410 samples means the default rate is 44100.
    ASSERT_EQ(p.onLoadTable().size(), 2u);
    EXPECT_EQ(p.onLoadTable()[0].delay, 4410);
    EXPECT_EQ(toVectors(p.onLoadTable()[1].output.view()), (Messages{{0xF0, 1, 0xF7}}));
    // Message and host rules go to internalTable (rules 1 and 3), each keeping its trigger kind
    // and pass-through.
    ASSERT_EQ(p.internalTable().size(), 2u);
    EXPECT_TRUE(
        p.internalTable()[0].variants.is<RuleInternalPartVariants::WithMessageBasedTrigger>());
    EXPECT_TRUE(p.internalTable()[1].variants.is<RuleInternalPartVariants::WithHostBasedTrigger>());
    EXPECT_TRUE(p.internalTable()[1].passThrough.is<PassThroughV2::EatMatching>());
    // 1 ms at 44100 is 44.1 samples, truncated to 44.
    EXPECT_EQ(p.internalTable()[1].delay, 44);

    // A later rate applies from the next set only.
    p.sampleRate = 48000;
    // Changing sampleRate alone leaves the built delays at 4410 until setRules runs again.
    EXPECT_EQ(p.internalTable()[0].delay, 4410);
    p.setRules(rules);
    EXPECT_EQ(p.internalTable()[0].delay, 4800);
    EXPECT_EQ(p.onLoadTable()[0].delay, 4800);
}

TEST(RuleProcessor, RulesWithNothingToTakeFromAreLeftOutOfOnLoadAndHostTables) {
    RuleProcessor p;
    // An output that takes its channel or bytes from the trigger has nothing to take from under an
    // on-load or host trigger, so such rules are left out of the tables, while the
    // message-triggered one stays.
    const std::vector<Rule> rules = {
        rule(noteOnOut(triggerChannel(), byteValue(1), byteValue(2)), onLoad()),
        rule(programOut(channelValue(0), 0, fromTrigger()), onHost(hostStop(), eatNonMatching())),
        rule(noteOnOut(triggerChannel(), fromTrigger(), fromTrigger()),
             onMessage(noteOnIn(anyValue()))),
    };
    p.setRules(rules);
    EXPECT_EQ(p.rules(), rules); // still read back and saved as they were
    EXPECT_TRUE(p.onLoadTable().empty());
    ASSERT_EQ(p.internalTable().size(), 1u);
    EXPECT_TRUE(
        p.internalTable()[0].variants.is<RuleInternalPartVariants::WithMessageBasedTrigger>());
}

// The compiled pattern must agree with the matching rules read from the stored trigger.
TEST(MessagePattern, AgreesWithTheStoredTriggerForEveryStatusByte) {
    // Covers the transport triggers, any or specific values, a controller number of 200 above the
    // seven-bit range, and a channel 16 that no status nibble can reach.
    const MessageBasedTriggerVariantsV2 triggers[] = {
        startIn(),
        continueIn(),
        stopIn(),
        noteOnIn(anyValue()),
        noteOnIn(triggerValue(60), triggerValue(0)),
        noteOffIn(anyValue(), triggerValue(15)),
        noteOffIn(triggerValue(0)),
        ccIn(7, anyValue()),
        ccIn(7, triggerValue(127), triggerValue(3)),
        ccIn(200, anyValue()),
        programIn(triggerValue(5)),
        programIn(anyValue(), triggerValue(3)),
        noteOnIn(anyValue(), triggerValue(16)), // no status byte has channel 16
    };
    // Data values at and above 128 are included to check that neither side masks them differently
    // from the other.
    const Byte dataValues[] = {0, 5, 7, 60, 100, 127, 128, 200, 255};
    for (const auto& trigger : triggers) {
        const MessagePattern pattern = MessagePattern::of(trigger);
        // All 256 status bytes times 81 data pairs for each of the 13 triggers; the first
        // disagreement stops the test and prints its bytes.
        for (int s = 0; s < 256; ++s)
            for (Byte d1 : dataValues)
                for (Byte d2 : dataValues) {
                    const Byte sb = static_cast<Byte>(s);
                    ASSERT_EQ(pattern.matches(MessagePattern::pack(sb, d1, d2)),
                              matchesMessage(trigger, sb, d1, d2))
                        << "trigger " << trigger.ordinal() << " bytes " << s << " " << int(d1)
                        << " " << int(d2);
                }
    }
}

} // namespace
} // namespace tessivane::engine::testing
