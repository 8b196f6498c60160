/*
 * Builds the option lists behind the output editors' pickers, each pairing a stored value with its
 * label. Lists that never change live in function-local statics, built on first call and returned
 * by reference. Pickers that can offer "From Trigger" copy a cached base list at each call, and
 * withFromTrigger puts that choice first. The six value presets feed velocity, controller value
 * and pressure alike, so changing them changes all three pickers.
 */
#include "editor/logic/OutputOptions.hpp"

#include "editor/logic/UIText.hpp"

#include <array>
#include <string>

namespace tessivane::editor {

using model::GenericByteV2;
using model::RuleOutputChannelV2;

namespace {

// Shared by dataBytePresets and pressureOptions. Every value stays within 0..127, the range of a
// MIDI data byte.
constexpr std::array<std::uint8_t, 6> valuePresets = {0, 30, 60, 90, 120, 127};

// The six value presets as data bytes with their labels, built once.
const OptionList<GenericByteV2>& dataBytePresets() {
    static const OptionList<GenericByteV2> list = [] {
        OptionList<GenericByteV2> l;
        for (auto v : valuePresets)
            l.push_back({GenericByteV2::Value{v}, std::to_string(v)});
        return l;
    }();
    return list;
}

// Returns a fresh copy on each call, so a caller can hold it while another row asks with a
// different flag. When offered, "From Trigger" comes first, and a list of n presets grows to n +
// 1.
OptionList<GenericByteV2> withFromTrigger(bool offer, const OptionList<GenericByteV2>& base) {
    OptionList<GenericByteV2> list;
    list.reserve(base.size() + 1);
    if (offer)
        list.push_back({GenericByteV2::RespectiveTriggerByte{}, std::string(UIText::fromTrigger)});
    list.insert(list.end(), base.begin(), base.end());
    return list;
}

} // namespace

// This order is the menu order. newRuleOptions copies it, so reordering here changes both pickers.
const OptionList<MIDIRuleType>& ruleTypeOptions() {
    using O = MIDIRuleType::OutputType;
    using S = MIDIRuleType::ControlChangeShortCut;
    static const OptionList<MIDIRuleType> list = {
        {O{OutputEntryType::NoteOn}, std::string(UIText::noteOn)},
        {O{OutputEntryType::NoteOff}, std::string(UIText::noteOff)},
        {O{OutputEntryType::ControlChange}, std::string(UIText::cc)},
        {O{OutputEntryType::ProgramChange}, std::string(UIText::programChange)},
        {O{OutputEntryType::ChannelPressure}, "Channel Pressure"},
        {O{OutputEntryType::PitchWheel}, std::string(UIText::pitchWheel)},
        {O{OutputEntryType::SystemExclusive}, std::string(UIText::sysEx)},
        {S{120}, std::string(UIText::allSoundOff)},
        {S{123}, std::string(UIText::allNotesOff)},
    };
    return list;
}

const OptionList<std::optional<MIDIRuleType>>& newRuleOptions() {
    static const OptionList<std::optional<MIDIRuleType>> list = [] {
        OptionList<std::optional<MIDIRuleType>> l;
        // The one entry without a value comes first, so index 0 is "Add new" and every rule kind
        // sits one place later than in ruleTypeOptions.
        l.push_back({std::nullopt, std::string(UIText::addNew)});
        for (const auto& o : ruleTypeOptions())
            l.push_back({o.value, o.label});
        return l;
    }();
    return list;
}

OptionList<RuleOutputChannelV2> channelOptions(bool showTriggerValueOption) {
    OptionList<RuleOutputChannelV2> list;
    // Room for sixteen channels plus the optional "From Trigger" entry.
    list.reserve(17);
    if (showTriggerValueOption)
        list.push_back({RuleOutputChannelV2::TriggerChannel{}, std::string(UIText::fromTrigger)});
    // Stored channels are 0-based while labels count from 1: value 0 shows as "1", value 15 as
    // "16".
    for (int c = 0; c < 16; ++c)
        list.push_back(
            {RuleOutputChannelV2::Value{static_cast<std::uint8_t>(c)}, std::to_string(c + 1)});
    return list;
}

const OptionList<std::int64_t>& delayOptions() {
    static const OptionList<std::int64_t> list = [] {
        OptionList<std::int64_t> l;
        for (std::int64_t ms : {0, 50, 100, 200, 500, 1000, 1500, 2000})
            l.push_back({ms, std::to_string(ms)});
        return l;
    }();
    return list;
}

OptionList<GenericByteV2> noteOptions(bool showTriggerValueOption) {
    static const OptionList<GenericByteV2> notes = [] {
        OptionList<GenericByteV2> l;
        // Counts down so the highest note comes first: entry 0 is note 127 and entry 127 is note
        // 0. The "From Trigger" entry, when present, shifts both by one.
        for (int n = 127; n >= 0; --n) {
            auto note = static_cast<std::uint8_t>(n);
            l.push_back({GenericByteV2::Value{note}, noteLabel(note)});
        }
        return l;
    }();
    return withFromTrigger(showTriggerValueOption, notes);
}

OptionList<GenericByteV2> velocityOptions(bool showTriggerValueOption) {
    return withFromTrigger(showTriggerValueOption, dataBytePresets());
}

const OptionList<std::uint8_t>& pressureOptions() {
    static const OptionList<std::uint8_t> list = [] {
        OptionList<std::uint8_t> l;
        for (auto v : valuePresets)
            l.push_back({v, std::to_string(v)});
        return l;
    }();
    return list;
}

const OptionList<Pitch>& pitchOptions() {
    static const OptionList<Pitch> list = [] {
        OptionList<Pitch> l;
        // The label adds the offset from the centre 8192: 4096 reads "4096 = -4096" and 16383
        // reads "16383 = 8191".
        for (int v : {0, 4096, 8192, 12288, 16383})
            l.push_back({Pitch{static_cast<std::uint16_t>(v)},
                         std::to_string(v) + " = " + std::to_string(v - 8192)});
        return l;
    }();
    return list;
}

const OptionList<std::uint8_t>& bankOptions() {
    static const OptionList<std::uint8_t> list = [] {
        OptionList<std::uint8_t> l;
        for (int n = 0; n < 128; ++n) {
            std::string label = std::to_string(n + 1);
            // Only the first 26 banks get a letter: n 0 gives "1 (A)", n 25 gives "26 (Z)", and n
            // 26 gives just "27".
            if (n <= 25) label += std::string(" (") + static_cast<char>('A' + n) + ")";
            l.push_back({static_cast<std::uint8_t>(n), std::move(label)});
        }
        return l;
    }();
    return list;
}

OptionList<GenericByteV2> programOptions(bool showTriggerValueOption) {
    static const OptionList<GenericByteV2> programs = [] {
        OptionList<GenericByteV2> l;
        for (int n = 0; n < 128; ++n)
            l.push_back(
                {GenericByteV2::Value{static_cast<std::uint8_t>(n)}, std::to_string(n + 1)});
        return l;
    }();
    return withFromTrigger(showTriggerValueOption, programs);
}

OptionList<GenericByteV2> controllerOptions(bool showTriggerValueOption) {
    static const OptionList<GenericByteV2> controllers = [] {
        OptionList<GenericByteV2> l;
        // Keeps the order and labels of controllerNameOptions, wrapping each controller number as
        // a fixed data byte.
        for (const auto& o : controllerNameOptions())
            l.push_back({GenericByteV2::Value{o.value}, o.label});
        return l;
    }();
    return withFromTrigger(showTriggerValueOption, controllers);
}

OptionList<GenericByteV2> controllerValueOptions(bool showTriggerValueOption) {
    // Uses the same presets as velocity, so both pickers offer identical fixed values.
    return withFromTrigger(showTriggerValueOption, dataBytePresets());
}

} // namespace tessivane::editor
