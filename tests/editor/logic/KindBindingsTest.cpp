/*
 * Exercises the bindings that change a rule's kinds. Recorded keeps one RuleEntry behind a Binding
 * whose setter appends each written entry to a log before storing it, so a test can count the
 * writes and see the entry as it stood after each one. outputKindBinding turns a kind or
 * CC-shortcut pick into writes on the output. triggerTypeBinding stores the trigger kind and then
 * calls its handler. handleTriggerTypeChange resets output fields the new trigger kind cannot
 * supply, and triggerOffers is checked as a table.
 */
#include "editor/logic/KindBindings.hpp"

#include "editor/Fixtures.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessivane::editor {
namespace {

using namespace fixtures;
using toolkit::Binding;

// An entry behind a binding that records each write.
struct Recorded {
    // Starts as a new Note On rule, whose note and velocity the tests below read as 60 and 64.
    RuleEntry entry = RuleEntry::newRule(OutputEntryType::NoteOn, 1);
    std::vector<RuleEntry> writes;
    Binding<RuleEntry> binding() {
        // The getter hands out a copy of the entry. The setter logs the entry before moving it in,
        // so writes[i] is the entry right after the i-th write.
        return {[this] { return entry; },
                [this](RuleEntry e) {
                    writes.push_back(e);
                    entry = std::move(e);
                }};
    }
};

TEST(KindBindings, OutputKindReadsTheKindOnly) {
    Recorded r;
    auto kind = outputKindBinding(r.binding().field(&RuleEntry::output));
    // A shortcut pick writes the CC kind and then the shortcut's controller, leaving the
    // controller value at 0, yet the kind reads back as plain CC rather than the shortcut.
    kind.set(MIDIRuleType::ControlChangeShortCut{123});
    EXPECT_EQ(kind.get(), MIDIRuleType(MIDIRuleType::OutputType{OutputEntryType::ControlChange}));
    ASSERT_EQ(r.writes.size(), 3u); // type, controller, controller value: in that order
    EXPECT_EQ(r.writes[0].output.type, OutputEntryType::ControlChange);
    EXPECT_EQ(r.writes[0].output.controller, byteValue(0));
    EXPECT_EQ(r.writes[1].output.controller, byteValue(123));
    EXPECT_EQ(r.entry.output.controllerValue, byteValue(0));
    EXPECT_EQ(r.entry.output.note, byteValue(60)); // the note kind's fields stay
    kind.set(MIDIRuleType::OutputType{OutputEntryType::NoteOn});
    // Going back to Note On costs one more write. The note fields kept from before make the
    // message Note On, channel 0, note 60, velocity 64.
    EXPECT_EQ(r.writes.size(), 4u);
    EXPECT_EQ(r.entry.output.toV2().message,
              protocol(StatusV2::noteOn, channelValue(0), byteValue(60), byteValue(64)));
}

TEST(KindBindings, ShortcutRewritesControllerAndValue) {
    Recorded r;
    r.entry.output.type = OutputEntryType::ControlChange;
    r.entry.output.controller = byteValue(7);
    r.entry.output.controllerValue = byteValue(100);
    r.entry.output.channel = triggerChannel();
    auto kind = outputKindBinding(r.binding().field(&RuleEntry::output));
    kind.set(MIDIRuleType::OutputType{OutputEntryType::ControlChange}); // "CC": kind alone
    EXPECT_EQ(r.entry.output.controller, byteValue(7));
    // A shortcut overwrites both controller and value, so 7 and 100 become 120 and 0, but it
    // leaves the channel taken from the trigger.
    kind.set(MIDIRuleType::ControlChangeShortCut{120});
    EXPECT_EQ(r.entry.output.controller, byteValue(120));
    EXPECT_EQ(r.entry.output.controllerValue, byteValue(0));
    EXPECT_EQ(r.entry.output.channel, triggerChannel());
}

TEST(KindBindings, TriggerKindIsStoredBeforeTheHandlerRuns) {
    Recorded r;
    std::vector<TriggerEntryType> seen;
    auto data = r.binding().field(&RuleEntry::trigger);
    // The handler checks, at call time, that the kind is already stored.
    auto kind = triggerTypeBinding(data, [&](TriggerEntryType t) {
        EXPECT_EQ(r.entry.trigger.type, t);
        seen.push_back(t);
    });
    kind.set(TriggerEntryType::ControlChange);
    kind.set(TriggerEntryType::ControlChange); // same kind: told again
    EXPECT_EQ(seen, (std::vector<TriggerEntryType>{TriggerEntryType::ControlChange,
                                                   TriggerEntryType::ControlChange}));
    EXPECT_EQ(kind.get(), TriggerEntryType::ControlChange);
}

TEST(KindBindings, TriggerChangeResetsWhatTheNewKindCannotSupply) {
    Recorded r;
    r.entry.trigger.type = TriggerEntryType::NoteOn;
    r.entry.output.channel = triggerChannel();
    r.entry.output.note = fromTrigger();
    r.entry.output.velocity = fromTrigger();
    r.entry.output.controller = fromTrigger(); // another kind's field: untouched

    // The handler calls handleTriggerTypeChange through a fresh binding onto the same Recorded
    // entry, so its resets land in the log after the kind write.
    auto kind = triggerTypeBinding(r.binding().field(&RuleEntry::trigger), [&](TriggerEntryType t) {
        handleTriggerTypeChange(r.binding(), t);
    });
    kind.set(TriggerEntryType::ControlChange);
    EXPECT_EQ(r.entry.output.channel, triggerChannel()); // a CC trigger has a channel
    EXPECT_EQ(r.entry.output.note, byteValue(60));
    EXPECT_EQ(r.entry.output.velocity, byteValue(64));
    ASSERT_EQ(r.writes.size(), 3u); // kind, note, velocity: one write each, in order
    // writes[1] holds the note reset alone; velocity is still taken from the trigger until the
    // third write.
    EXPECT_EQ(r.writes[1].output.velocity, fromTrigger());

    // On Load offers no channel, so the taken channel falls back to defaultOutputChannel. The
    // controller is not a field of the Note On output and keeps its from-trigger value.
    kind.set(TriggerEntryType::OnLoad);
    EXPECT_EQ(r.entry.output.channel, defaultOutputChannel);
    EXPECT_EQ(r.entry.output.controller, fromTrigger());
}

struct ResetCase {
    const char* what;
    OutputEntryType output;
    TriggerEntryType newKind;
    // Which of the three groups of fields the case expects to be reset to 0.
    bool controllerReset, programReset, channelReset;
};

class TriggerChangeResets : public ::testing::TestWithParam<ResetCase> {};

TEST_P(TriggerChangeResets, OnlyTheCurrentKindsTriggerValues) {
    // Every takeable field is set from the trigger and velocity to a fixed 5, then the handler is
    // called directly. A field is reset only when the output kind uses it and the new trigger
    // cannot supply it. A CC output under a note trigger loses controller and value but keeps its
    // channel; a SysEx output under On Load keeps even its channel.
    const auto& c = GetParam();
    Recorded r;
    r.entry.output.type = c.output;
    r.entry.output.channel = triggerChannel();
    r.entry.output.controller = fromTrigger();
    r.entry.output.controllerValue = fromTrigger();
    r.entry.output.program = fromTrigger();
    r.entry.output.velocity = byteValue(5); // fixed values stay
    handleTriggerTypeChange(r.binding(), c.newKind);
    EXPECT_EQ(r.entry.output.controller == byteValue(0), c.controllerReset) << c.what;
    EXPECT_EQ(r.entry.output.controllerValue == byteValue(0), c.controllerReset) << c.what;
    EXPECT_EQ(r.entry.output.program == byteValue(0), c.programReset) << c.what;
    EXPECT_EQ(r.entry.output.channel == channelValue(0), c.channelReset) << c.what;
    EXPECT_EQ(r.entry.output.velocity, byteValue(5));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerChangeResets,
    ::testing::Values(ResetCase{"cc output, cc trigger", OutputEntryType::ControlChange,
                                TriggerEntryType::ControlChange, false, false, false},
                      ResetCase{"cc output, note trigger", OutputEntryType::ControlChange,
                                TriggerEntryType::NoteOn, true, false, false},
                      ResetCase{"cc output, host stop", OutputEntryType::ControlChange,
                                TriggerEntryType::HostStop, true, false, true},
                      ResetCase{"program output, program trigger", OutputEntryType::ProgramChange,
                                TriggerEntryType::ProgramChange, false, false, false},
                      ResetCase{"program output, MIDI start", OutputEntryType::ProgramChange,
                                TriggerEntryType::MIDIStart, false, true, true},
                      ResetCase{"sysex output, on load", OutputEntryType::SystemExclusive,
                                TriggerEntryType::OnLoad, false, false, false},
                      ResetCase{"pitch output, on load", OutputEntryType::PitchWheel,
                                TriggerEntryType::OnLoad, false, false, true}));

TEST(KindBindings, Offers) {
    using T = TriggerEntryType;
    // The three message kinds share the first flag and each adds one of its own; the load and
    // transport kinds offer none, matching a default TriggerOffers.
    EXPECT_EQ(triggerOffers(T::NoteOn), (TriggerOffers{true, true, false, false}));
    EXPECT_EQ(triggerOffers(T::NoteOff), (TriggerOffers{true, true, false, false}));
    EXPECT_EQ(triggerOffers(T::ControlChange), (TriggerOffers{true, false, true, false}));
    EXPECT_EQ(triggerOffers(T::ProgramChange), (TriggerOffers{true, false, false, true}));
    for (T t : {T::OnLoad, T::MIDIStart, T::MIDIContinue, T::MIDIStop, T::HostStart,
                T::HostContinue, T::HostStop})
        EXPECT_EQ(triggerOffers(t), TriggerOffers{});
}

} // namespace
} // namespace tessivane::editor
