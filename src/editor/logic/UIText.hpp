#pragma once
// The editor's fixed English texts and image names, the note labels and the
// controller-name table. A few texts that only one place shows are written there
// instead (the transport and pass-through labels, "Channel Pressure", "OK", ...).
// The string views refer to literals, so data() is NUL-terminated.

#include "toolkit/OptionList.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace tessivane::editor {

namespace UIText {
// header, rule list and rule rows
inline constexpr std::string_view title = "MIDI Tessivane";
inline constexpr std::string_view docsLink = "Docs / Donate";
inline constexpr std::string_view iconImport = "icon-import";
inline constexpr std::string_view iconExport = "icon-export";
inline constexpr std::string_view errorTitle = "Error";
inline constexpr std::string_view addNew = "Add new";
inline constexpr std::string_view messageNamePrefix = "Message #";
inline constexpr std::string_view messageNamePrompt = "Message name";
inline constexpr std::string_view send = "Send";
inline constexpr std::string_view iconMore = "icon-more";
inline constexpr std::string_view duplicate = "Duplicate";
inline constexpr std::string_view deleteRule = "Delete";
inline constexpr std::string_view storedRuleNotice =
    "This rule cannot be edited here; it is kept as saved.";

// output editors
inline constexpr std::string_view noteOn = "Note On";
inline constexpr std::string_view noteOff = "Note Off";
inline constexpr std::string_view cc = "CC";
inline constexpr std::string_view programChange = "Program Change";
inline constexpr std::string_view pitchWheel = "Pitch Wheel";
inline constexpr std::string_view sysEx = "SysEx";
inline constexpr std::string_view allSoundOff = "All Sound Off";
inline constexpr std::string_view allNotesOff = "All Notes Off";
inline constexpr std::string_view fromTrigger = "From Trigger";
inline constexpr std::string_view channelLabel = "Ch";
inline constexpr std::string_view delayLabel = "Delay (ms)";
inline constexpr std::string_view delayPrompt = "0";
inline constexpr std::string_view controllerLabel = "#";
inline constexpr std::string_view controllerValueLabel = "Value";
inline constexpr std::string_view controllerValuePrompt = "0";
inline constexpr std::string_view noteCaption = "Note";
inline constexpr std::string_view velocityLabel = "Velocity";
inline constexpr std::string_view velocityPrompt = "0";
inline constexpr std::string_view programLabel = "Program";
inline constexpr std::string_view bankLabel = "Bank";
inline constexpr std::string_view pressureLabel = "Value";
inline constexpr std::string_view pressurePrompt = "0";
inline constexpr std::string_view pitchLabel = "Value";
inline constexpr std::string_view pitchPrompt = "0";
inline constexpr std::string_view sysExLabel = "Message";
inline constexpr std::string_view sysExPrompt = "message";

// trigger editors
inline constexpr std::string_view triggerLabel = "Trigger";
inline constexpr std::string_view triggerChannelLabel = "Ch";
inline constexpr std::string_view any = "Any";
inline constexpr std::string_view triggerOnLoad = "On Load";
inline constexpr std::string_view triggerNoteOn = "Note On";
inline constexpr std::string_view triggerNoteOff = "Note Off";
inline constexpr std::string_view triggerCC = "CC";
inline constexpr std::string_view triggerProgramChange = "Program Change";
inline constexpr std::string_view passThrough = "Pass through";

// event log panel and picker
inline constexpr std::string_view inHeading = "In:";
inline constexpr std::string_view outHeading = "Out:";
inline constexpr std::string_view iconArrowDown = "icon-arrow-down";
inline constexpr std::string_view iconArrowUp = "icon-arrow-up";
inline constexpr std::string_view iconClear = "icon-clear";
inline constexpr std::string_view auHostStart = "AU Host Start";
inline constexpr std::string_view auHostStop = "AU Host Stop";
inline constexpr std::string_view pickerClosedIcon = "icon-arrow-down";
} // namespace UIText

// "60 (C3)": the note number, then its name (sharps as U+266F) and octave, with
// middle C (60) in octave 3 and notes 0 to 11 in octave -2.
std::string noteLabel(std::uint8_t note);

// Controllers 0 to 127, each labelled "n = name" (94 is "Celetste Detune Depth", so
// spelled). Built once; safe to reach first from several threads.
const toolkit::OptionList<std::uint8_t>& controllerNameOptions();

} // namespace tessivane::editor
