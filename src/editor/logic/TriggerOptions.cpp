/*
 * Builds the option lists the trigger editors offer, each pairing a model value with its label.
 * Each list is a function-local static that is made on the first call and returned by reference,
 * so all callers share one copy. The value lists come from one helper that puts "Any" first, then
 * one entry for each number in an inclusive range.
 */
#include "editor/logic/TriggerOptions.hpp"

#include "editor/logic/UIText.hpp"

#include <string>

namespace tessivane::editor {

using model::PassThroughV2;
using model::TriggerValueV2;
using toolkit::OptionList;

namespace {

// Walks from `from` to `to` inclusive in either direction, with the loop test chosen by the sign
// of step. For example, 127, 0, -1 gives 128 entries after "Any", starting at 127. The numbers
// must fit 0..255 to survive the byte cast.
OptionList<TriggerValueV2> anyThen(int from, int to, int step, auto label) {
    OptionList<TriggerValueV2> l;
    l.push_back({TriggerValueV2::AnyValue{}, std::string(UIText::any)});
    for (int n = from; step > 0 ? n <= to : n >= to; n += step) {
        auto v = static_cast<std::uint8_t>(n);
        l.push_back({TriggerValueV2::Value{v}, label(v)});
    }
    return l;
}

} // namespace

const OptionList<TriggerEntryType>& triggerTypeOptions() {
    using T = TriggerEntryType;
    static const OptionList<TriggerEntryType> list = {
        {T::OnLoad, std::string(UIText::triggerOnLoad)},
        {T::NoteOn, std::string(UIText::triggerNoteOn)},
        {T::NoteOff, std::string(UIText::triggerNoteOff)},
        {T::ControlChange, std::string(UIText::triggerCC)},
        {T::ProgramChange, std::string(UIText::triggerProgramChange)},
        {T::HostStart, "AU Host Transport Start"},
        {T::HostContinue, "AU Host Transport Continue"},
        {T::HostStop, "AU Host Transport Stop"},
        {T::MIDIStart, "MIDI Transport Start"},
        {T::MIDIContinue, "MIDI Transport Continue"},
        {T::MIDIStop, "MIDI Transport Stop"},
    };
    return list;
}

const OptionList<PassThroughV2>& passThroughOptions() {
    static const OptionList<PassThroughV2> list = {
        {PassThroughV2::PassThrough{}, std::string(UIText::passThrough)},
        {PassThroughV2::EatMatching{}, "Consume matching"},
        {PassThroughV2::EatNonMatching{}, "Consume non-matching"},
    };
    return list;
}

const OptionList<TriggerValueV2>& triggerChannelOptions() {
    static const auto list =
        anyThen(0, 15, 1, [](std::uint8_t c) { return std::to_string(c + 1); });
    return list;
}

const OptionList<TriggerValueV2>& triggerNoteOptions() {
    static const auto list = anyThen(127, 0, -1, [](std::uint8_t n) { return noteLabel(n); });
    return list;
}

const OptionList<TriggerValueV2>& triggerProgramOptions() {
    static const auto list = anyThen(0, 127, 1, [](std::uint8_t p) { return std::to_string(p); });
    return list;
}

const OptionList<TriggerValueV2>& triggerControllerValueOptions() {
    static const OptionList<TriggerValueV2> list = [] {
        OptionList<TriggerValueV2> l;
        l.push_back({TriggerValueV2::AnyValue{}, std::string(UIText::any)});
        // A fixed sample of controller values rather than all 128, ending at 127 so that the top
        // value is offered.
        for (std::uint8_t v : {0, 30, 60, 90, 120, 127})
            l.push_back({TriggerValueV2::Value{v}, std::to_string(v)});
        return l;
    }();
    return list;
}

} // namespace tessivane::editor
