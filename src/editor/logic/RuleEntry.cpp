/*
 * Defines the defaults of a new rule and converts between the editor's flat entry and the stored
 * rule. toRule and the two toV2 methods pick, by the entry's kind, which of its side-by-side
 * fields go into the nested stored message and trigger, and ignore the rest. The reverse path
 * starts every entry from the defaults and lets readOutput and readTrigger overwrite only the
 * fields the stored rule carries. toEntry reads the output strictly and reports the first shape it
 * cannot hold; nearestEntry reads it leniently and always returns an entry.
 */
#include "editor/logic/RuleEntry.hpp"

#include <optional>
#include <string>

namespace tessivane::editor {

using model::GenericByteV2;
using model::MessageBasedTriggerV2;
using model::MessageBasedTriggerVariantsV2;
using model::PassThroughV2;
using model::RuleOutputChannelV2;
using model::RuleOutputVariantsV2;
using model::RuleTriggerV2;
using model::StatusByteV2;
using model::StatusV2;
using model::TriggerValueV2;
using model::VoiceCategoryTriggerV2;
using model::VoiceCategoryTriggerVariantsV2;

const RuleOutputChannelV2 defaultOutputChannel = RuleOutputChannelV2::Value{0};
const GenericByteV2 defaultNote = GenericByteV2::Value{60};
// Besides filling new outputs, this is the velocity a lenient read gives a note message stored
// without its second data byte.
const GenericByteV2 defaultVelocity = GenericByteV2::Value{64};
const GenericByteV2 defaultProgram = GenericByteV2::Value{0};
const GenericByteV2 defaultController = GenericByteV2::Value{0};
const GenericByteV2 defaultControllerValue = GenericByteV2::Value{0};
const Bytes defaultSystemExclusive{};
// Fields in declaration order: kind OnLoad, channel, note, controller 0, controller value,
// program, pass-through. A stored on-load rule leaves this trigger exactly as it is, because
// readTrigger touches nothing for it.
const RuleTriggerEntry defaultTrigger{
    TriggerEntryType::OnLoad,   TriggerValueV2::AnyValue{}, TriggerValueV2::AnyValue{},   0,
    TriggerValueV2::AnyValue{}, TriggerValueV2::AnyValue{}, PassThroughV2::PassThrough{},
};

RuleOutputEntry defaultOutput(OutputEntryType kind) {
    // Every kind gets the same field values and only `type` differs. Fields a user never edits
    // therefore show these defaults after a later kind switch.
    return RuleOutputEntry{
        kind,
        defaultOutputChannel,
        defaultNote,
        defaultVelocity,
        Pitch{defaultPitch},
        defaultBank,
        defaultProgram,
        defaultPressure,
        defaultController,
        defaultControllerValue,
        defaultSystemExclusive,
        model::DelayV2{0},
    };
}

RuleEntry RuleEntry::newRule(OutputEntryType kind, std::int64_t number) {
    // Number 3 gives the name "Message #3". The number is used as given, so duplicate or negative
    // numbers pass straight into the name.
    return RuleEntry{defaultOutput(kind), defaultTrigger,
                     model::Text("Message #" + std::to_string(number))};
}

// ---- entry to stored rule ------------------------------------------------------------

namespace {

RuleOutputVariantsV2 protocol(StatusV2 status, const RuleOutputChannelV2& channel, GenericByteV2 d1,
                              std::optional<GenericByteV2> d2) {
    // The status is paired with the entry's channel, which may itself be taken from the trigger.
    // d2 stays empty for messages with one data byte.
    return RuleOutputVariantsV2::Protocol{StatusByteV2::WithChannel{status, channel}, std::move(d1),
                                          std::move(d2)};
}

RuleTriggerV2 voice(VoiceCategoryTriggerVariantsV2 variant, const TriggerValueV2& channel,
                    const PassThroughV2& p) {
    return RuleTriggerV2::MessageBased{
        MessageBasedTriggerV2{MessageBasedTriggerVariantsV2::VoiceCategory{
                                  VoiceCategoryTriggerV2{std::move(variant), channel}},
                              p}};
}

RuleTriggerV2 midiTransport(MessageBasedTriggerVariantsV2 variant, const PassThroughV2& p) {
    return RuleTriggerV2::MessageBased{MessageBasedTriggerV2{std::move(variant), p}};
}

RuleTriggerV2 hostTransport(model::HostTransportTriggerVariantsV2 variant, const PassThroughV2& p) {
    return RuleTriggerV2::HostTransport{model::HostTransportTriggerV2{std::move(variant), p}};
}

} // namespace

model::RuleOutputV2 RuleOutputEntry::toV2() const {
    // Built in an immediately called lambda so each case can return its variant, and the delay is
    // attached once afterwards.
    auto message = [&]() -> RuleOutputVariantsV2 {
        switch (type) {
        case OutputEntryType::NoteOn:
            return protocol(StatusV2::noteOn, channel, note, velocity);
        case OutputEntryType::NoteOff:
            return protocol(StatusV2::noteOff, channel, note, velocity);
        case OutputEntryType::ControlChange:
            return protocol(StatusV2::CC, channel, controller, controllerValue);
        case OutputEntryType::ProgramChange:
            // Program change has its own stored shape rather than a protocol message, so the bank
            // reaches the stored rule alongside the program.
            return RuleOutputVariantsV2::ProgramChange{channel, bank, program};
        case OutputEntryType::ChannelPressure:
            // Pressure is a plain byte in the entry, so it is always stored as a fixed value and
            // never taken from the trigger.
            return protocol(StatusV2::channelPressure, channel, GenericByteV2::Value{pressure},
                            std::nullopt);
        // For example, 10000 splits into 10000 & 0x7F = 16 and (10000 >> 7) & 0x7F = 78, while the
        // centre 8192 gives 0 and 64.
        case OutputEntryType::PitchWheel:
            // Least significant 7 bits first, as in a pitch-bend message; bits above 13 are lost.
            return protocol(StatusV2::pitchWheel, channel,
                            GenericByteV2::Value{Byte(pitch.value & 0x7F)},
                            GenericByteV2::Value{Byte((pitch.value >> 7) & 0x7F)});
        case OutputEntryType::SystemExclusive:
            // System exclusive leaves the switch and shares the return after it. Any value outside
            // the listed cases ends there too.
            break;
        }
        return RuleOutputVariantsV2::SystemExclusive{systemExclusive};
    }();
    return model::RuleOutputV2{std::move(message), delay};
}

model::RuleTriggerV2 RuleTriggerEntry::toV2() const {
    using V = VoiceCategoryTriggerVariantsV2;
    using M = MessageBasedTriggerVariantsV2;
    using H = model::HostTransportTriggerVariantsV2;
    switch (type) {
    case TriggerEntryType::OnLoad:
        // OnLoad takes the return after the switch, which carries no values, so the entry's
        // channel, note and other fields are not stored.
        break;
    case TriggerEntryType::NoteOn:
        // Each voice trigger stores only its own values plus channel and pass-through; a note-on
        // trigger, for instance, drops controller, controller value and program.
        return voice(V::NoteOn{note}, channel, passThrough);
    case TriggerEntryType::NoteOff:
        return voice(V::NoteOff{note}, channel, passThrough);
    case TriggerEntryType::ControlChange:
        return voice(V::ControlChange{controller, controllerValue}, channel, passThrough);
    case TriggerEntryType::ProgramChange:
        return voice(V::ProgramChange{program}, channel, passThrough);
    case TriggerEntryType::MIDIStart:
        return midiTransport(M::Start{}, passThrough);
    case TriggerEntryType::MIDIContinue:
        return midiTransport(M::Continue{}, passThrough);
    case TriggerEntryType::MIDIStop:
        return midiTransport(M::Stop{}, passThrough);
    case TriggerEntryType::HostStart:
        return hostTransport(H::Start{}, passThrough);
    case TriggerEntryType::HostContinue:
        return hostTransport(H::Continue{}, passThrough);
    case TriggerEntryType::HostStop:
        return hostTransport(H::Stop{}, passThrough);
    }
    return RuleTriggerV2::OnLoad{};
}

model::Rule RuleEntry::toRule() const {
    return model::Rule{output.toV2(), trigger.toV2(), name};
}

// ---- stored rule to entry ------------------------------------------------------------

namespace {

// Fills `out` from a stored message. With `lenient` false the first unrepresentable
// part is reported; with `lenient` true it is replaced by the nearest editable value.
std::optional<std::string> readOutput(const RuleOutputVariantsV2& message, bool lenient,
                                      RuleOutputEntry& out) {
    // Program change and system exclusive each have their own stored shape and are read whole, so
    // neither the strict nor the lenient read fails on them.
    if (const auto* pc = message.getIf<RuleOutputVariantsV2::ProgramChange>()) {
        out.type = OutputEntryType::ProgramChange;
        out.channel = pc->channel;
        out.bank = pc->bank;
        out.program = pc->program;
        return std::nullopt;
    }
    if (const auto* sx = message.getIf<RuleOutputVariantsV2::SystemExclusive>()) {
        out.type = OutputEntryType::SystemExclusive;
        out.systemExclusive = sx->bytes;
        return std::nullopt;
    }
    const auto& p = message.get<RuleOutputVariantsV2::Protocol>();
    StatusV2 status{};
    if (const auto* wc = p.status.getIf<StatusByteV2::WithChannel>()) {
        status = wc->status;
        out.channel = wc->channel;
    } else {
        // The strict read fails here before writing anything to `out`. The lenient read keeps the
        // status and takes channel 0.
        if (!lenient) return "a message without a channel cannot be edited";
        status = p.status.get<StatusByteV2::JustStatus>().status;
        out.channel = RuleOutputChannelV2::Value{0}; // a bare status byte has channel nibble 0
    }
    // When the second byte is missing, a strict read gets no value and the caller reports
    // missingSecond. A lenient read gets the fallback instead, such as defaultVelocity 64 for a
    // note with one data byte.
    auto needSecond = [&](const GenericByteV2& fallback) -> std::optional<GenericByteV2> {
        if (p.data2) return *p.data2;
        if (lenient) return fallback;
        return std::nullopt;
    };
    // Only a fixed Value counts. A byte taken from the trigger yields nothing, which matters for
    // pressure and pitch because the entry stores both as plain numbers.
    auto fixedByte = [](const GenericByteV2& b) -> std::optional<Byte> {
        if (const auto* v = b.getIf<GenericByteV2::Value>()) return v->value;
        return std::nullopt;
    };
    const std::string missingSecond =
        "a message of this kind without its second data byte cannot be edited";
    switch (status) {
    case StatusV2::noteOn:
    case StatusV2::noteOff: {
        // The type is set before the second-byte check, so a strict failure can leave `out.type`
        // changed. toEntry does not use `out` after a failure.
        out.type = status == StatusV2::noteOn ? OutputEntryType::NoteOn : OutputEntryType::NoteOff;
        auto d2 = needSecond(defaultVelocity);
        if (!d2) return missingSecond;
        out.note = p.data1;
        out.velocity = *d2;
        return std::nullopt;
    }
    case StatusV2::CC: {
        out.type = OutputEntryType::ControlChange;
        auto d2 = needSecond(defaultControllerValue);
        if (!d2) return missingSecond;
        out.controller = p.data1;
        out.controllerValue = *d2;
        return std::nullopt;
    }
    // A protocol program change reads only data1 and ignores any second byte, so the entry keeps
    // the default bank, 0.
    case StatusV2::programChange:
        out.type = OutputEntryType::ProgramChange;
        out.program = p.data1;
        return std::nullopt;
    case StatusV2::channelPressure: {
        out.type = OutputEntryType::ChannelPressure;
        auto v = fixedByte(p.data1);
        if (!v && !lenient) return "a channel pressure taken from the trigger cannot be edited";
        // On a lenient read, a trigger-taken pressure becomes defaultPressure, 0.
        out.pressure = v.value_or(defaultPressure);
        return std::nullopt;
    }
    case StatusV2::pitchWheel: {
        out.type = OutputEntryType::PitchWheel;
        if (!p.data2 && !lenient) return missingSecond;
        // For example, data1 16 and data2 78 give 16 + 128 * 78 = 10000. A lenient read of data1 5
        // with no second byte gives 5 + 128 * 64 = 8197.
        auto a = fixedByte(p.data1);
        auto b = p.data2 ? fixedByte(*p.data2) : std::optional<Byte>{};
        if ((!a || (p.data2 && !b)) && !lenient)
            return "a pitch wheel taken from the trigger cannot be edited";
        // Missing or trigger-taken halves fall back to the centre's halves (0 and 64).
        out.pitch.value = static_cast<std::uint16_t>(a.value_or(0) + 128 * b.value_or(64));
        return std::nullopt;
    }
    }
    // Any other status returns without a failure, leaving `out` with the channel just read and the
    // kind from the defaults.
    return std::nullopt;
}

// Sets the kind, channel, pass-through and the kind's own values. A trigger that is neither
// message-based nor host transport (the on-load case) leaves `out` unchanged, so it keeps
// defaultTrigger.
void readTrigger(const RuleTriggerV2& trigger, RuleTriggerEntry& out) {
    using V = VoiceCategoryTriggerVariantsV2;
    using M = MessageBasedTriggerVariantsV2;
    using H = model::HostTransportTriggerVariantsV2;
    if (const auto* mb = trigger.getIf<RuleTriggerV2::MessageBased>()) {
        out.passThrough = mb->trigger.passTrough;
        const auto& variants = mb->trigger.variants;
        if (const auto* vc = variants.getIf<M::VoiceCategory>()) {
            const auto& v = vc->trigger;
            out.channel = v.channel;
            if (const auto* on = v.variants.getIf<V::NoteOn>()) {
                out.type = TriggerEntryType::NoteOn;
                out.note = on->note;
            } else if (const auto* off = v.variants.getIf<V::NoteOff>()) {
                out.type = TriggerEntryType::NoteOff;
                out.note = off->note;
            } else if (const auto* cc = v.variants.getIf<V::ControlChange>()) {
                out.type = TriggerEntryType::ControlChange;
                out.controller = cc->controller;
                out.controllerValue = cc->value;
            } else {
                // A voice variant that is not note-on, note-off or control change is read as a
                // program change.
                out.type = TriggerEntryType::ProgramChange;
                out.program = v.variants.get<V::ProgramChange>().program;
            }
        } else if (variants.is<M::Start>()) {
            out.type = TriggerEntryType::MIDIStart;
        } else if (variants.is<M::Continue>()) {
            out.type = TriggerEntryType::MIDIContinue;
        } else {
            // Any MIDI transport variant other than Start and Continue is read as stop, just as
            // the host case below reads anything but Start and Continue as stop.
            out.type = TriggerEntryType::MIDIStop;
        }
    } else if (const auto* ht = trigger.getIf<RuleTriggerV2::HostTransport>()) {
        out.passThrough = ht->trigger.passThrough;
        const auto& variants = ht->trigger.variants;
        out.type = variants.is<H::Start>()      ? TriggerEntryType::HostStart
                   : variants.is<H::Continue>() ? TriggerEntryType::HostContinue
                                                : TriggerEntryType::HostStop;
    }
}

} // namespace

ToEntryResult toEntry(const model::Rule& rule) {
    // Starts from the note-on defaults. Every field the stored rule lacks keeps its default, so
    // switching kind in the editor shows default values.
    RuleEntry entry{defaultOutput(OutputEntryType::NoteOn), defaultTrigger, rule.name};
    // For example: 'The rule "Lead" cannot be edited: a message without a channel cannot be
    // edited.' On failure the delay and trigger are never read.
    if (auto failure = readOutput(rule.output.message, false, entry.output))
        return UnrepresentableRule{"The rule \"" + rule.name.str() +
                                   "\" cannot be edited: " + *failure + "."};
    entry.output.delay = rule.output.delay;
    readTrigger(rule.trigger, entry.trigger);
    return entry;
}

RuleEntry nearestEntry(const model::Rule& rule) {
    RuleEntry entry{defaultOutput(OutputEntryType::NoteOn), defaultTrigger, rule.name};
    // With lenient true, every return path of readOutput gives no failure, so the result can be
    // dropped.
    readOutput(rule.output.message, true, entry.output);
    entry.output.delay = rule.output.delay;
    readTrigger(rule.trigger, entry.trigger);
    return entry;
}

} // namespace tessivane::editor
