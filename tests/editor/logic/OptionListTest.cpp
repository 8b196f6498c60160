/*
 * Checks the option lists that feed the editor's pickers, and the labels built for them. Output
 * lists take a flag that puts a From Trigger entry first, trigger lists always begin with Any, and
 * the rest are fixed. expectDistinct then requires each list to hold no repeated value and no two
 * values sharing a hash.
 */
#include "editor/logic/LayoutConstants.hpp"
#include "editor/logic/OutputOptions.hpp"
#include "editor/logic/TriggerOptions.hpp"
#include "editor/logic/UIText.hpp"

#include "editor/Fixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace tessivane::editor {
namespace {

using namespace fixtures;

template <class T> std::vector<std::string> labels(const toolkit::OptionList<T>& list) {
    // Collects the labels in list order, so whole lists compare in one expectation.
    std::vector<std::string> out;
    for (const auto& o : list)
        out.push_back(o.label);
    return out;
}

TEST(UIText, NoteLabels) {
    // Note 60 is C3, so the octave is note / 12 - 2. For 61 that gives 5 - 2 = 3 with remainder 1,
    // C sharp; 0 gives C-2 and 127 gives G8.
    const std::pair<Byte, const char*> cases[] = {
        {0, "0 (C-2)"},        {11, "11 (B-2)"},  {12, "12 (C-1)"},       {60, "60 (C3)"},
        {61, "61 (C\u266F3)"}, {127, "127 (G8)"}, {126, "126 (F\u266F8)"}};
    for (const auto& [note, label] : cases)
        EXPECT_EQ(noteLabel(note), label);
}

TEST(UIText, ControllerNames) {
    const auto& list = controllerNameOptions();
    ASSERT_EQ(list.size(), 128u);
    EXPECT_EQ(list[94].label, "94 = Celetste Detune Depth");
    EXPECT_EQ(list[7].label, "7 = Volume");
    EXPECT_EQ(list[121].label, "121 = All Controllers Off");
    EXPECT_EQ(list[0].label, "0 = Bank MSB");
    EXPECT_EQ(list[127].label, "127 = Poly Mode On");
    for (int n = 20; n <= 31; ++n)
        EXPECT_EQ(list[n].label, std::to_string(n) + " = Reserved");
    int reserved = 0;
    std::set<Byte> values;
    // Each entry's value equals its index, so the list can be indexed by controller number, and
    // all 128 values differ.
    for (std::size_t n = 0; n < list.size(); ++n) {
        EXPECT_EQ(list[n].value, n);
        values.insert(list[n].value);
        if (list[n].label.ends_with(" = Reserved")) ++reserved;
    }
    EXPECT_EQ(reserved, 61);
    EXPECT_EQ(values.size(), 128u);
}

TEST(OutputOptions, KindsAndNewRule) {
    EXPECT_EQ(
        labels(ruleTypeOptions()),
        (std::vector<std::string>{"Note On", "Note Off", "CC", "Program Change", "Channel Pressure",
                                  "Pitch Wheel", "SysEx", "All Sound Off", "All Notes Off"}));
    // The last two kinds are CC shortcuts with controllers 120 and 123, under their own labels.
    EXPECT_EQ(ruleTypeOptions()[7].value, MIDIRuleType(MIDIRuleType::ControlChangeShortCut{120}));
    EXPECT_EQ(ruleTypeOptions()[8].value, MIDIRuleType(MIDIRuleType::ControlChangeShortCut{123}));
    EXPECT_EQ(ruleTypeOptions()[6].value,
              MIDIRuleType(MIDIRuleType::OutputType{OutputEntryType::SystemExclusive}));
    const auto& add = newRuleOptions();
    // newRuleOptions is the kind list with an empty Add new entry in front, so every index shifts
    // by one: add[9] holds what ruleTypeOptions()[8] holds.
    ASSERT_EQ(add.size(), 10u);
    EXPECT_EQ(add[0].label, "Add new");
    EXPECT_FALSE(add[0].value);
    EXPECT_EQ(add[9].value, ruleTypeOptions()[8].value);
    EXPECT_EQ(&ruleTypeOptions(), &ruleTypeOptions()); // built once
}

TEST(OutputOptions, FromTriggerLists) {
    struct Case {
        const char* name;
        std::size_t with, without;
        std::string firstWithout, lastWithout;
        std::vector<std::string> (*make)(bool);
    };
    // Each list is built with and without the From Trigger entry; with it, the list is one longer
    // and starts with that entry. Notes run from 127 down to 0. Programs are labelled 1 to 128
    // while their values start at 0, so label 128 holds 127.
    const Case cases[] = {
        {"channel", 17, 16, "1", "16", [](bool f) { return labels(channelOptions(f)); }},
        {"note", 129, 128, "127 (G8)", "0 (C-2)", [](bool f) { return labels(noteOptions(f)); }},
        {"velocity", 7, 6, "0", "127", [](bool f) { return labels(velocityOptions(f)); }},
        {"program", 129, 128, "1", "128", [](bool f) { return labels(programOptions(f)); }},
        {"controller", 129, 128, "0 = Bank MSB", "127 = Poly Mode On",
         [](bool f) { return labels(controllerOptions(f)); }},
        {"controller value", 7, 6, "0", "127",
         [](bool f) { return labels(controllerValueOptions(f)); }},
    };
    for (const auto& c : cases) {
        auto with = c.make(true);
        auto without = c.make(false);
        EXPECT_EQ(with.size(), c.with) << c.name;
        EXPECT_EQ(with.front(), "From Trigger") << c.name;
        ASSERT_EQ(without.size(), c.without) << c.name;
        EXPECT_EQ(without.front(), c.firstWithout) << c.name;
        EXPECT_EQ(without.back(), c.lastWithout) << c.name;
        EXPECT_EQ(std::count(without.begin(), without.end(), "From Trigger"), 0) << c.name;
    }
    // The channel list's from-trigger entry is triggerChannel() rather than a byte, and channel
    // label 1 holds value 0.
    EXPECT_EQ(channelOptions(true).front().value, triggerChannel());
    EXPECT_EQ(channelOptions(false).front().value, channelValue(0));
    EXPECT_EQ(noteOptions(true).front().value, fromTrigger());
    EXPECT_EQ(programOptions(false)[127].value, byteValue(127));
}

TEST(OutputOptions, FixedLists) {
    EXPECT_EQ(labels(delayOptions()),
              (std::vector<std::string>{"0", "50", "100", "200", "500", "1000", "1500", "2000"}));
    EXPECT_EQ(delayOptions()[6].value, 1500);
    EXPECT_EQ(labels(pressureOptions()),
              (std::vector<std::string>{"0", "30", "60", "90", "120", "127"}));
    EXPECT_EQ(labels(pitchOptions()),
              (std::vector<std::string>{"0 = -8192", "4096 = -4096", "8192 = 0", "12288 = 4096",
                                        "16383 = 8191"}));
    EXPECT_EQ(pitchOptions().back().value, Pitch{16383});
    const auto& banks = bankOptions();
    ASSERT_EQ(banks.size(), 128u);
    // Banks 1 to 26 carry a letter; from 27 on, the number stands alone.
    EXPECT_EQ(banks[0].label, "1 (A)");
    EXPECT_EQ(banks[25].label, "26 (Z)");
    EXPECT_EQ(banks[26].label, "27");
    EXPECT_EQ(banks[127].label, "128");
}

TEST(TriggerOptions, OfferKindsAndPassThroughInMenuOrderAndValuesAfterAny) {
    EXPECT_EQ(labels(triggerTypeOptions()),
              (std::vector<std::string>{"On Load", "Note On", "Note Off", "CC", "Program Change",
                                        "AU Host Transport Start", "AU Host Transport Continue",
                                        "AU Host Transport Stop", "MIDI Transport Start",
                                        "MIDI Transport Continue", "MIDI Transport Stop"}));
    // Host transport kinds come before MIDI transport, at indices 5 to 7 and 8 to 10.
    EXPECT_EQ(triggerTypeOptions()[5].value, TriggerEntryType::HostStart);
    EXPECT_EQ(triggerTypeOptions()[8].value, TriggerEntryType::MIDIStart);
    EXPECT_EQ(
        labels(passThroughOptions()),
        (std::vector<std::string>{"Pass through", "Consume matching", "Consume non-matching"}));

    struct Case {
        const toolkit::OptionList<TriggerValueV2>& list;
        std::size_t size;
        std::string second, last;
    };
    // Each trigger list is Any followed by its values, so sizes are one more than the count: 16
    // channels, 128 notes in descending order, 128 programs labelled from 0, and 6 controller
    // value presets.
    const Case cases[] = {{triggerChannelOptions(), 17, "1", "16"},
                          {triggerNoteOptions(), 129, "127 (G8)", "0 (C-2)"},
                          {triggerProgramOptions(), 129, "0", "127"},
                          {triggerControllerValueOptions(), 7, "0", "127"}};
    for (const auto& c : cases) {
        ASSERT_EQ(c.list.size(), c.size);
        EXPECT_EQ(c.list[0].label, "Any");
        EXPECT_EQ(c.list[0].value, anyValue());
        EXPECT_EQ(c.list[1].label, c.second);
        EXPECT_EQ(c.list.back().label, c.last);
    }
    EXPECT_EQ(triggerNoteOptions()[2].label, "126 (F\u266F8)");
    EXPECT_EQ(triggerChannelOptions()[1].value, triggerValue(0));
}

TEST(LayoutConstants, Values) {
    EXPECT_EQ(wrappingHStackSpacing, (toolkit::Size{6, 4}));
    EXPECT_EQ(ruleRowPadding, (toolkit::EdgeInsets{0, 4, 0, 4}));
}

} // namespace
} // namespace tessivane::editor

namespace tessivane::editor {
namespace {

// Pickers index a list by value, so no value may occur twice; values must hash.
template <class T> void expectDistinct(const toolkit::OptionList<T>& list, const char* name) {
    // The hash count must equal the list size, so two distinct values that share a hash fail as
    // well as two equal values.
    std::set<std::uint64_t> hashes;
    for (std::size_t i = 0; i < list.size(); ++i) {
        hashes.insert(model::hashOf(list[i].value));
        for (std::size_t j = i + 1; j < list.size(); ++j)
            EXPECT_FALSE(list[i].value == list[j].value) << name << " " << i << " " << j;
    }
    EXPECT_EQ(hashes.size(), list.size()) << name;
}

TEST(OptionLists, ValuesAreDistinct) {
    // Output lists are checked in both forms, with and without the From Trigger entry.
    for (bool offer : {true, false}) {
        expectDistinct(channelOptions(offer), "channel");
        expectDistinct(noteOptions(offer), "note");
        expectDistinct(velocityOptions(offer), "velocity");
        expectDistinct(programOptions(offer), "program");
        expectDistinct(controllerOptions(offer), "controller");
        expectDistinct(controllerValueOptions(offer), "controller value");
    }
    expectDistinct(ruleTypeOptions(), "rule type");
    expectDistinct(newRuleOptions(), "new rule");
    expectDistinct(delayOptions(), "delay");
    expectDistinct(pressureOptions(), "pressure");
    expectDistinct(pitchOptions(), "pitch");
    expectDistinct(bankOptions(), "bank");
    expectDistinct(triggerTypeOptions(), "trigger type");
    expectDistinct(passThroughOptions(), "pass through");
    expectDistinct(triggerChannelOptions(), "trigger channel");
    expectDistinct(triggerNoteOptions(), "trigger note");
    expectDistinct(triggerProgramOptions(), "trigger program");
    expectDistinct(triggerControllerValueOptions(), "trigger controller value");
}

TEST(OptionLists, EntriesHashByContent) {
    // A copy hashes the same, and changing one field, the output kind, changes the hash.
    auto a = RuleEntry::newRule(OutputEntryType::NoteOn, 1);
    auto b = a;
    EXPECT_EQ(model::hashOf(a), model::hashOf(b));
    b.output.type = OutputEntryType::NoteOff;
    EXPECT_NE(model::hashOf(a), model::hashOf(b));
}

} // namespace
} // namespace tessivane::editor
