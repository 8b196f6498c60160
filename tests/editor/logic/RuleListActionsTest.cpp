/*
 * Tests the actions the editor runs on a RuleList through a Binding: finding the next default name
 * index, adding rules from the selector or a CC shortcut, duplicating and deleting by id, binding
 * one row by id, and sending a rule or judging whether it can be sent. The named helper builds
 * lists of NoteOn rows that differ only in name. A counting binding checks that each action that
 * changes the list writes once, and that actions on an id that is gone do not write.
 */
#include "editor/logic/RuleListActions.hpp"

#include "editor/Fixtures.hpp"
#include "support/CountingBinding.hpp"

#include <gtest/gtest.h>

namespace tessivane::editor {
namespace {

using namespace fixtures;
using toolkit::Binding;

// make gives each row a new id, so rows with the same name never compare equal.
RuleList named(std::initializer_list<const char*> names) {
    RuleList list;
    for (const char* n : names) {
        auto e = RuleEntry::newRule(OutputEntryType::NoteOn, 0);
        e.name = n;
        list.push_back(RuleEntryIdentifiable::make(e));
    }
    return list;
}

// The cases show the result is one more than the largest n among names of exactly the form
// "Message #" followed by a decimal number, or 1 if there is none: a plus sign and leading zeros
// are read (0009 gives 10), while a negative number, spaces, suffixes, lowercase, and values
// beyond int64 give 1. The result stays at INT64_MAX instead of overflowing.
TEST(RuleListActions, NextIndex) {
    const std::pair<RuleList, std::int64_t> cases[] = {
        {named({}), 1},
        {named({"Message #1", "Message #7", "Other"}), 8},
        {named({"Message #2", "Message #5", "x"}), 6},
        {named({"Message #-5"}), 1},
        {named({"Message # 3"}), 1},
        {named({"Message #"}), 1},
        {named({"message #4"}), 1},
        {named({"Message #+4"}), 5},
        {named({"Message #4a"}), 1},
        {named({"Message #0009"}), 10},
        {named({"Message #99999999999999999999"}), 1},
        {named({"Message #9223372036854775806"}), INT64_MAX},
        {named({"Message #9223372036854775807"}), INT64_MAX}, // saturates
        // The prefix compares as characters: a combining mark on "#" is another character.
        {named({"Message #\xCC\x81"
                "5"}),
         1},
        // Characters, not bytes: a nine-character name that is longer than nine bytes.
        {named({"Messag\xC3\xA9 #5"}), 1},
    };
    for (const auto& [list, next] : cases)
        EXPECT_EQ(computeNextIndex(list), next) << (list.empty() ? "" : list[0].rule.name.str());
}

// Choosing a type in newRuleSelection adds a rule, after which the selection reads back nullopt,
// so the selector goes on showing "Add new"; setting nullopt adds nothing.
TEST(RuleListActions, AddNewFromTheSelector) {
    RuleList list;
    auto rules = Binding<RuleList>::of(list);
    auto selection = newRuleSelection(rules, computeNextIndex(list));
    selection.set(MIDIRuleType::OutputType{OutputEntryType::NoteOn});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].rule, RuleEntry::newRule(OutputEntryType::NoteOn, 1));
    EXPECT_FALSE(selection.get()); // keeps showing "Add new"
    selection.set(std::nullopt);
    EXPECT_EQ(list.size(), 1u);

    // The index is computed again before each add, which gives names Message #2 and #3; the
    // shortcut makes a ControlChange entry with the given controller number and value 0.
    addRule(rules, MIDIRuleType::ControlChangeShortCut{123}, computeNextIndex(list));
    addRule(rules, MIDIRuleType::ControlChangeShortCut{120}, computeNextIndex(list));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].rule.name.str(), "Message #2");
    EXPECT_EQ(list[1].rule.output.type, OutputEntryType::ControlChange);
    EXPECT_EQ(list[1].rule.output.controller, byteValue(123));
    EXPECT_EQ(list[1].rule.output.controllerValue, byteValue(0));
    EXPECT_EQ(list[2].rule.output.controller, byteValue(120));
    EXPECT_NE(list[1].id, list[2].id);
}

// duplicateRule puts the copy right after the original, with a new id and the same entry, in one
// write; the original keeps its place and its id.
TEST(RuleListActions, DuplicateAndDelete) {
    RuleList list = named({"a", "b", "c"});
    int writes = 0;
    Binding<RuleList> rules = testsupport::countingBinding(list, writes);
    const auto second = list[1];
    duplicateRule(rules, second.id);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(list[1], second);
    EXPECT_EQ(list[2].rule, second.rule);
    EXPECT_NE(list[2].id, second.id);
    EXPECT_EQ(list[3].rule.name.str(), "c");

    // Deleting the original by id leaves the copy at index 1.
    deleteRule(rules, second.id);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].rule.name.str(), "b"); // the copy
    EXPECT_NE(list[1].id, second.id);

    // A row that is gone changes nothing.
    deleteRule(rules, second.id);
    duplicateRule(rules, second.id);
    EXPECT_EQ(list.size(), 3u);
    // Still two writes: neither call on the missing id wrote through the binding.
    EXPECT_EQ(writes, 2);
}

// rowRuleBinding looks the row up by id on each get and set, so swapping rows does not redirect
// it; once the row is gone, set does nothing and get returns the entry given when the binding was
// made.
TEST(RuleListActions, RowBindingFindsTheRowById) {
    RuleList list = named({"a", "b"});
    auto rules = Binding<RuleList>::of(list);
    const auto id = list[1].id;
    auto row = rowRuleBinding(rules, id, list[1].rule);
    std::swap(list[0], list[1]); // reordered: the binding follows the identity
    auto e = row.get();
    EXPECT_EQ(e.name.str(), "b");
    e.name = "renamed";
    row.set(e);
    EXPECT_EQ(list[0].rule.name.str(), "renamed");
    list.clear();
    row.set(e); // gone: nothing happens
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(row.get().name.str(), "b");
}

// The 500 ms delay is not applied: the callback receives the plain NoteOn message with no delay
// wrapper.
TEST(RuleListActions, SendHandsOverTheMessageWithoutDelay) {
    auto e = RuleEntry::newRule(OutputEntryType::NoteOn, 1);
    e.output.delay.ms = 500;
    std::optional<RuleOutputVariantsV2> sent;
    sendRule(RuleEntryIdentifiable::make(e), [&](const RuleOutputVariantsV2& m) { sent = m; });
    EXPECT_EQ(sent, protocol(StatusV2::noteOn, channelValue(0), byteValue(60), byteValue(64)));
}

// The cases show that a value taken from the trigger, in a field the type uses (channel, note,
// velocity, controller value, program), makes the output unsendable, while the same value in a
// field the type ignores, such as a CC's note or a SysEx channel, does not.
TEST(RuleListActions, Sendable) {
    auto out = [](OutputEntryType t) { return defaultOutput(t); };
    struct Case {
        const char* what;
        RuleOutputEntry output;
        bool sendable;
    };
    auto with = [&](OutputEntryType t, auto change) {
        auto o = out(t);
        change(o);
        return o;
    };
    const Case cases[] = {
        {"note on fixed", out(OutputEntryType::NoteOn), true},
        {"note on velocity from trigger",
         with(OutputEntryType::NoteOn, [](auto& o) { o.velocity = fromTrigger(); }), false},
        {"note off note from trigger",
         with(OutputEntryType::NoteOff, [](auto& o) { o.note = fromTrigger(); }), false},
        {"note on channel from trigger",
         with(OutputEntryType::NoteOn, [](auto& o) { o.channel = triggerChannel(); }), false},
        {"cc value from trigger",
         with(OutputEntryType::ControlChange, [](auto& o) { o.controllerValue = fromTrigger(); }),
         false},
        {"cc with unused note from trigger",
         with(OutputEntryType::ControlChange, [](auto& o) { o.note = fromTrigger(); }), true},
        {"program from trigger",
         with(OutputEntryType::ProgramChange, [](auto& o) { o.program = fromTrigger(); }), false},
        {"pitch fixed channel", out(OutputEntryType::PitchWheel), true},
        {"pressure channel from trigger",
         with(OutputEntryType::ChannelPressure, [](auto& o) { o.channel = triggerChannel(); }),
         false},
        {"sysex any channel",
         with(OutputEntryType::SystemExclusive, [](auto& o) { o.channel = triggerChannel(); }),
         true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSendable(c.output), c.sendable) << c.what;
}

} // namespace
} // namespace tessivane::editor
