// The texts of a row that shows a stored rule: the bytes in the log's notation, with the
// parts taken from the trigger marked, and what the trigger waits for.

#include "editor/logic/StoredRuleText.hpp"

#include "editor/Fixtures.hpp"

#include <gtest/gtest.h>

namespace tessivane::editor {
namespace {

using namespace fixtures;

TEST(StoredRuleText, SentBytesInTheLogsNotation) {
    const struct {
        RuleOutputVariantsV2 message;
        const char* text;
    } cases[] = {
        {protocol(justStatus(StatusV2::CC), byteValue(7), byteValue(100)), "b0 07 64"},
        {protocol(StatusV2::pitchWheel, channelValue(0), fromTrigger(), byteValue(64)), "e0 ?? 40"},
        {protocol(StatusV2::pitchWheel, triggerChannel(), byteValue(1), fromTrigger()), "e? 01 ??"},
        {protocol(StatusV2::programChange, channelValue(2), byteValue(7), std::nullopt), "c2 07"},
        {protocol(StatusV2::noteOn, channelValue(20), byteValue(60), std::nullopt),
         "94 3c"}, // as the engine ORs it
        {RuleOutputVariantsV2::ProgramChange{channelValue(3), 5, fromTrigger()}, "b3 00 05, c3 ??"},
        {RuleOutputVariantsV2::SystemExclusive{{0x7e, 0x01}}, "f0 7e 01 f7"},
        {RuleOutputVariantsV2::SystemExclusive{Bytes(1 << 20, 0x42)},
         "f0 42 42 42 42 42 42 42 42 42 42 42 42 42 42 42 42 ... (1048578 bytes)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sentBytesText(c.message), c.text);
}

TEST(StoredRuleText, SendsNamesTheKindTheTriggerPartsAndTheDelay) {
    EXPECT_EQ(
        sendsText({protocol(StatusV2::pitchWheel, channelValue(0), fromTrigger(), byteValue(64)),
                   DelayV2{0}}),
        "Sends Pitch Wheel: e0 ?? 40 (? from the trigger)");
    EXPECT_EQ(sendsText({protocol(justStatus(StatusV2::programChange), byteValue(7), std::nullopt),
                         DelayV2{500}}),
              "Sends Program Change: c0 07, after 500 ms");
}

TEST(StoredRuleText, TriggerWithTheEditorsLabels) {
    RuleTriggerEntry t = defaultTrigger;
    EXPECT_EQ(triggerText(t), "Trigger: On Load");
    t.type = TriggerEntryType::NoteOn;
    t.note = triggerValue(60);
    EXPECT_EQ(triggerText(t), "Trigger: Note On, Ch Any, Note 60 (C3), Pass through");
    t.type = TriggerEntryType::ControlChange;
    t.channel = triggerValue(1);
    t.controller = 7;
    t.controllerValue = triggerValue(99); // not among the presets: the number
    t.passThrough = eatMatching();
    EXPECT_EQ(triggerText(t), "Trigger: CC, Ch 2, # 7, Value 99, Consume matching");
    t.type = TriggerEntryType::HostStop;
    EXPECT_EQ(triggerText(t), "Trigger: AU Host Transport Stop, Consume matching");
}

} // namespace
} // namespace tessivane::editor
