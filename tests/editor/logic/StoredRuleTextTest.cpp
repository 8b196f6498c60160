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
    const RuleTriggerV2 noteOn = onMessage(noteOnIn(anyValue()));
    EXPECT_EQ(
        sendsText(rule(
            protocol(StatusV2::pitchWheel, channelValue(0), fromTrigger(), byteValue(64)), noteOn)),
        "Sends Pitch Wheel: e0 ?? 40 (? from the trigger)");
    EXPECT_EQ(sendsText(rule(delayed(
                  protocol(justStatus(StatusV2::programChange), byteValue(7), std::nullopt), 500))),
              "Sends Program Change: c0 07, after 500 ms");
}

// The engine leaves out a rule whose output takes from a trigger without bytes: its row
// says it never fires instead of what it would send, whatever the delay.
TEST(StoredRuleText, ARuleWithNothingToTakeFromNeverFires) {
    const RuleOutputV2 pitch =
        delayed(protocol(StatusV2::pitchWheel, channelValue(0), fromTrigger(), byteValue(64)), 500);
    const RuleOutputV2 program = delayed(programOut(triggerChannel(), 0, byteValue(5)), 0);
    const struct {
        Rule rule;
        const char* text;
    } cases[] = {
        {rule(pitch, onLoad()), "Never fires: Pitch Wheel e0 ?? 40 needs a MIDI trigger"},
        {rule(program, onHost(hostStart())),
         "Never fires: Program Change b? 00 00, c? 05 needs a MIDI trigger"},
        // A consuming mode is dropped with the rule, so the row does not promise it.
        {rule(pitch, onHost(hostStop(), eatNonMatching())),
         "Never fires, nor consumes: Pitch Wheel e0 ?? 40 needs a MIDI trigger"},
        {rule(pitch, onHost(hostContinue(), eatMatching())),
         "Never fires, nor consumes: Pitch Wheel e0 ?? 40 needs a MIDI trigger"},
        // Any MIDI trigger lends its bytes, a real-time one too; fixed bytes need none.
        {rule(pitch, onMessage(startIn())),
         "Sends Pitch Wheel: e0 ?? 40 (? from the trigger), after 500 ms"},
        {rule(programOut(channelValue(1), 0, byteValue(5)), onHost(hostStart(), eatNonMatching())),
         "Sends Program Change: b1 00 00, c1 05"},
        {rule(sysexOut({0x7e}), onLoad()), "Sends SysEx: f0 7e f7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sendsText(c.rule), c.text) << c.text;
}

// An editable row asks with its entry: the same answer as for the rule it makes.
TEST(StoredRuleText, AnEntryNeverFiresExactlyWhenItsRuleNeverFires) {
    RuleEntry note = RuleEntry::newRule(OutputEntryType::NoteOn, 1);
    note.output.note = fromTrigger();
    RuleEntry sysEx = RuleEntry::newRule(OutputEntryType::SystemExclusive, 2);
    sysEx.output.channel = triggerChannel(); // unused by the message
    RuleEntry cc = RuleEntry::newRule(OutputEntryType::ControlChange, 3);
    cc.output.channel = triggerChannel();
    cc.trigger.type = TriggerEntryType::HostStop;
    cc.trigger.passThrough = eatNonMatching();
    RuleEntry fires = note;
    fires.trigger.type = TriggerEntryType::NoteOff;
    for (const RuleEntry& e : {note, sysEx, cc, fires})
        EXPECT_EQ(neverFiresText(e), neverFiresText(e.toRule())) << e.name.str();
    EXPECT_EQ(neverFiresText(note), "Never fires: Note On 90 ?? 40 needs a MIDI trigger");
    EXPECT_EQ(neverFiresText(cc), "Never fires, nor consumes: CC b? 00 00 needs a MIDI trigger");
    EXPECT_FALSE(neverFiresText(fires));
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
