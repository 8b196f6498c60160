#pragma once
// The choices of the trigger editors, each built once on first use (safe if first
// uses race). The value lists start with "Any" (AnyValue).

#include "editor/logic/RuleEntry.hpp"
#include "toolkit/OptionList.hpp"

namespace tessivane::editor {

// Eleven kinds; the host-transport kinds come before the MIDI-transport kinds.
const toolkit::OptionList<TriggerEntryType>& triggerTypeOptions();
// "Pass through", "Consume matching", "Consume non-matching".
const toolkit::OptionList<model::PassThroughV2>& passThroughOptions();
// "Any", channels 0..15 labelled 1..16.
const toolkit::OptionList<model::TriggerValueV2>& triggerChannelOptions();
// "Any", notes 127 down to 0 labelled by noteLabel.
const toolkit::OptionList<model::TriggerValueV2>& triggerNoteOptions();
// "Any", programs 0..127 labelled 0..127 (unlike the output list, which counts from 1).
const toolkit::OptionList<model::TriggerValueV2>& triggerProgramOptions();
// "Any", 0, 30, 60, 90, 120, 127.
const toolkit::OptionList<model::TriggerValueV2>& triggerControllerValueOptions();

} // namespace tessivane::editor
