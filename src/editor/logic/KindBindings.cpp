/*
 * Builds the bindings that change an entry's kind, and keeps output fields in line with what the
 * trigger can supply. outputKindBinding turns a kind choice or a control-change shortcut into
 * field writes. triggerTypeBinding stores the trigger kind and then reports it.
 * handleTriggerTypeChange, called with that report, resets output fields that take their value
 * from the trigger once the new trigger kind cannot supply them. triggerOffers gives the same
 * answers as flags for the views.
 */
#include "editor/logic/KindBindings.hpp"

namespace tessivane::editor {

using model::GenericByteV2;
using model::RuleOutputChannelV2;
using toolkit::Binding;

namespace {

bool hasChannel(TriggerEntryType t) {
    return t == TriggerEntryType::NoteOn || t == TriggerEntryType::NoteOff ||
           t == TriggerEntryType::ControlChange || t == TriggerEntryType::ProgramChange;
}
bool hasNote(TriggerEntryType t) {
    return t == TriggerEntryType::NoteOn || t == TriggerEntryType::NoteOff;
}
bool isTriggerByte(const GenericByteV2& b) {
    return b.is<GenericByteV2::RespectiveTriggerByte>();
}

} // namespace

Binding<MIDIRuleType> outputKindBinding(Binding<RuleOutputEntry> data) {
    // Read in place: the output may hold a long system-exclusive message.
    return {[data] {
                return MIDIRuleType(MIDIRuleType::OutputType{
                    data.read([](const RuleOutputEntry& o) { return o.type; })});
            },
            [data](MIDIRuleType choice) {
                // A plain kind choice writes only the type. Every other output field keeps its
                // value.
                if (const auto* kind = choice.getIf<MIDIRuleType::OutputType>()) {
                    data.field(&RuleOutputEntry::type).set(kind->type);
                    return;
                }
                // Any choice that is not an OutputType is read as a control-change shortcut. It
                // sets the kind, the chosen controller number and a default value together.
                const auto n = choice.get<MIDIRuleType::ControlChangeShortCut>().controller;
                data.field(&RuleOutputEntry::type).set(OutputEntryType::ControlChange);
                data.field(&RuleOutputEntry::controller).set(GenericByteV2::Value{n});
                data.field(&RuleOutputEntry::controllerValue).set(defaultControllerValue);
            }};
}

Binding<TriggerEntryType>
triggerTypeBinding(Binding<RuleTriggerEntry> data,
                   std::function<void(TriggerEntryType)> onTriggerTypeChange) {
    return {[data] { return data.read([](const RuleTriggerEntry& t) { return t.type; }); },
            [data, onTriggerTypeChange](TriggerEntryType kind) {
                // The kind is stored before the callback runs, so the callback already sees the
                // new kind in the entry. It runs even when the kind is unchanged, and an empty
                // callback is skipped.
                data.field(&RuleTriggerEntry::type).set(kind);
                if (onTriggerTypeChange) onTriggerTypeChange(kind);
            }};
}

void handleTriggerTypeChange(const Binding<RuleEntry>& data, TriggerEntryType newKind) {
    const auto output = data.field(&RuleEntry::output);
    // The output is read again for each check, so later checks see the resets made by earlier
    // ones.
    auto current = [&] { return output.get(); };

    // Example: a NoteOn trigger changed to MIDIStart resets an output channel of TriggerChannel to
    // defaultOutputChannel. A system-exclusive output keeps its channel.
    if (!hasChannel(newKind) && current().type != OutputEntryType::SystemExclusive &&
        current().channel.is<RuleOutputChannelV2::TriggerChannel>())
        output.field(&RuleOutputEntry::channel).set(defaultOutputChannel);

    // Only note outputs have a note and velocity that can come from the trigger.
    if (!hasNote(newKind) &&
        (current().type == OutputEntryType::NoteOn || current().type == OutputEntryType::NoteOff)) {
        if (isTriggerByte(current().note)) output.field(&RuleOutputEntry::note).set(defaultNote);
        if (isTriggerByte(current().velocity))
            output.field(&RuleOutputEntry::velocity).set(defaultVelocity);
    }

    // The controller and its value are reset only when the output is a control change and the
    // trigger is no longer one.
    if (current().type == OutputEntryType::ControlChange &&
        newKind != TriggerEntryType::ControlChange) {
        if (isTriggerByte(current().controller))
            output.field(&RuleOutputEntry::controller).set(defaultController);
        if (isTriggerByte(current().controllerValue))
            output.field(&RuleOutputEntry::controllerValue).set(defaultControllerValue);
    }

    if (current().type == OutputEntryType::ProgramChange &&
        newKind != TriggerEntryType::ProgramChange && isTriggerByte(current().program))
        output.field(&RuleOutputEntry::program).set(defaultProgram);
}

// The flags use the same tests as handleTriggerTypeChange, so "From Trigger" is offered exactly
// where it would not be reset.
TriggerOffers triggerOffers(TriggerEntryType t) {
    return TriggerOffers{hasChannel(t), hasNote(t), t == TriggerEntryType::ControlChange,
                         t == TriggerEntryType::ProgramChange};
}

} // namespace tessivane::editor
