#include "editor/logic/StoredRuleText.hpp"

#include "editor/logic/LogLine.hpp"
#include "editor/logic/RuleListActions.hpp"
#include "editor/logic/TriggerOptions.hpp"
#include "editor/logic/UIText.hpp"

#include <cstdio>

namespace tessivane::editor {

using model::GenericByteV2;
using model::RuleOutputChannelV2;
using model::RuleOutputVariantsV2;
using model::StatusByteV2;
using model::StatusV2;
using model::TriggerValueV2;

namespace {

// Marks a whole data byte taken from the trigger; sendsText finds its "?" to add its note.
constexpr std::string_view fromTriggerByte = "??";
// System-exclusive bytes shown before the rest is left out.
constexpr std::size_t shownSysExBytes = 16;

void appendData(std::string& text, const GenericByteV2& byte) {
    text.push_back(' ');
    if (const auto* v = byte.getIf<GenericByteV2::Value>())
        appendHexByte(text, v->value);
    else
        text += fromTriggerByte;
}

// A status nibble with its channel; the channel is ORed in unmasked, as the engine does.
void appendStatus(std::string& text, unsigned status, const RuleOutputChannelV2& channel) {
    if (const auto* c = channel.getIf<RuleOutputChannelV2::Value>()) {
        // Status 0x90 with channel value 2 gives 92; a channel value of 16 or more would also
        // change the upper digit, and & 0xFF keeps the result to one byte.
        appendHexByte(text, (status | c->value) & 0xFF);
    } else {
        // Only the upper digit is printed, so 0x90 whose channel comes from the trigger shows
        // "9?"; the two-character buffer holds that digit and its terminator.
        char high[2];
        std::snprintf(high, sizeof high, "%x", (status >> 4) & 0xF);
        text += high;
        text.push_back('?');
    }
}

std::string_view statusName(StatusV2 status) {
    switch (status) {
    case StatusV2::noteOn:
        return UIText::noteOn;
    case StatusV2::noteOff:
        return UIText::noteOff;
    case StatusV2::CC:
        return UIText::cc;
    case StatusV2::programChange:
        return UIText::programChange;
    case StatusV2::channelPressure:
        return "Channel Pressure";
    case StatusV2::pitchWheel:
        return UIText::pitchWheel;
    }
    // Reached only for a value outside the listed cases.
    return "MIDI";
}

std::string_view kindName(const RuleOutputVariantsV2& message) {
    if (const auto* p = message.getIf<RuleOutputVariantsV2::Protocol>()) {
        const auto& status = p->status;
        // A status may or may not carry a channel; either way only its kind is named.
        return statusName(status.is<StatusByteV2::WithChannel>()
                              ? status.get<StatusByteV2::WithChannel>().status
                              : status.get<StatusByteV2::JustStatus>().status);
    }
    if (message.is<RuleOutputVariantsV2::ProgramChange>()) return UIText::programChange;
    return UIText::sysEx;
}

template <class T>
std::string labelOf(const toolkit::OptionList<T>& options, const T& value, std::string fallback) {
    for (const auto& option : options)
        if (option.value == value) return option.label;
    return fallback;
}

std::string valueText(const toolkit::OptionList<TriggerValueV2>& options,
                      const TriggerValueV2& value) {
    std::string number;
    // A plain value that no option labels prints as its decimal number; any other variant without
    // a label gives an empty text.
    if (const auto* v = value.getIf<TriggerValueV2::Value>()) number = std::to_string(v->value);
    return labelOf(options, value, number);
}

} // namespace

std::string sentBytesText(const RuleOutputVariantsV2& message) {
    std::string text;
    if (const auto* p = message.getIf<RuleOutputVariantsV2::Protocol>()) {
        if (const auto* wc = p->status.getIf<StatusByteV2::WithChannel>())
            appendStatus(text, static_cast<unsigned>(wc->status), wc->channel);
        else
            appendHexByte(text,
                          static_cast<unsigned>(p->status.get<StatusByteV2::JustStatus>().status));
        appendData(text, p->data1);
        // A protocol message without a second data byte prints only its status and first data
        // byte.
        if (p->data2) appendData(text, *p->data2);
        return text;
    }
    if (const auto* pc = message.getIf<RuleOutputVariantsV2::ProgramChange>()) {
        // A bank select and program change prints as two messages on the same channel, controller
        // 0 with the bank, then the program: channel 0, bank 5 and program 10 give "b0 00 05, c0
        // 0a".
        appendStatus(text, 0xB0, pc->channel);
        text += " 00 ";
        appendHexByte(text, pc->bank);
        text += ", ";
        appendStatus(text, 0xC0, pc->channel);
        appendData(text, pc->program);
        return text;
    }
    const auto& bytes = message.get<RuleOutputVariantsV2::SystemExclusive>().bytes;
    // The stored bytes are framed here by f0 and f7. With 20 stored bytes, the first 16 are shown,
    // then "... (22 bytes)", a count that includes the two framing bytes.
    text = "f0";
    for (std::size_t i = 0; i < bytes.size() && i < shownSysExBytes; ++i) {
        text.push_back(' ');
        appendHexByte(text, bytes[i]);
    }
    if (bytes.size() > shownSysExBytes)
        text += " ... (" + std::to_string(bytes.size() + 2) + " bytes)";
    else
        text += " f7";
    return text;
}

std::optional<std::string> neverFiresText(const model::Rule& rule) {
    if (!model::neverFires(rule)) return std::nullopt;
    // The engine leaves the rule out, so a consuming mode plays no part either.
    const auto* host = rule.trigger.getIf<model::RuleTriggerV2::HostTransport>();
    // Only a host-transport trigger is checked for a mode; any mode other than PassThrough counts
    // as consuming.
    const bool consumes =
        host && !host->trigger.passThrough.is<model::PassThroughV2::PassThrough>();
    return std::string(consumes ? "Never fires, nor consumes: " : "Never fires: ") +
           std::string(kindName(rule.output.message)) + " " + sentBytesText(rule.output.message) +
           " needs a MIDI trigger";
}

std::optional<std::string> neverFiresText(const RuleEntry& entry) {
    // Rows ask every frame: only a rule whose trigger carries no bytes and whose output
    // takes some (one "Send" cannot send either) is built as a rule to be told.
    const TriggerEntryType trigger = entry.trigger.type;
    // These four trigger types carry no MIDI bytes. For any other trigger this returns early,
    // without building a model rule, which keeps the per-frame cost low.
    const bool triggerHasNoBytes =
        trigger == TriggerEntryType::OnLoad || trigger == TriggerEntryType::HostStart ||
        trigger == TriggerEntryType::HostContinue || trigger == TriggerEntryType::HostStop;
    if (!triggerHasNoBytes || isSendable(entry.output)) return std::nullopt;
    // A model rule is built from the entry, with its remaining member default-initialised, only to
    // reuse the model's test and the text above.
    return neverFiresText(model::Rule{entry.output.toV2(), entry.trigger.toV2(), {}});
}

std::string sendsText(const model::Rule& rule) {
    if (auto never = neverFiresText(rule)) return std::move(*never);
    const model::RuleOutputV2& output = rule.output;
    const std::string bytes = sentBytesText(output.message);
    std::string text = "Sends " + std::string(kindName(output.message)) + ": " + bytes;
    if (bytes.find('?') != std::string::npos) text += " (? from the trigger)";
    // A zero delay is left out; 500 gives ", after 500 ms".
    if (output.delay.ms != 0) text += ", after " + std::to_string(output.delay.ms) + " ms";
    return text;
}

std::string triggerText(const RuleTriggerEntry& trigger) {
    std::string text = std::string(UIText::triggerLabel) + ": " +
                       labelOf(triggerTypeOptions(), trigger.type, std::string());
    const std::string channel = ", Ch " + valueText(triggerChannelOptions(), trigger.channel);
    // Only the types with fields of their own add them. OnLoad returns before the pass-through
    // label is added, and the other types go straight to that label.
    switch (trigger.type) {
    case TriggerEntryType::OnLoad:
        return text;
    case TriggerEntryType::NoteOn:
    case TriggerEntryType::NoteOff:
        text += channel + ", Note " + valueText(triggerNoteOptions(), trigger.note);
        break;
    case TriggerEntryType::ControlChange:
        // The controller number prints as a plain number, while its value goes through the option
        // labels.
        text += channel + ", # " + std::to_string(trigger.controller) + ", Value " +
                valueText(triggerControllerValueOptions(), trigger.controllerValue);
        break;
    case TriggerEntryType::ProgramChange:
        text += channel + ", Program " + valueText(triggerProgramOptions(), trigger.program);
        break;
    default:
        break;
    }
    return text + ", " + labelOf(passThroughOptions(), trigger.passThrough, std::string());
}

} // namespace tessivane::editor
