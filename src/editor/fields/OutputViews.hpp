#pragma once
// The output half of a rule row: one wrapping row per output kind, each starting with
// the kind and channel pickers and ending with the delay input, and the field views
// between them. Every field edits the rule's output entry through the row's binding, so
// each choice reaches the editor model at once; the views keep no state of their own.
// The flags say which values the rule's trigger can supply; only then is
// "From Trigger" offered (the rule row derives them with `triggerOffers`).
//
//   const TriggerOffers offers = triggerOffers(triggerType);
//   NoteOnOffView(output, offers.channel, offers.noteAndVelocity);
//
// Colours come from the palette in the view environment. Editor's thread, in a frame.

#include "editor/logic/RuleEntry.hpp"
#include "toolkit/Binding.hpp"

namespace tessivane::editor {

using OutputBinding = toolkit::Binding<RuleOutputEntry>;

// ---- rows ------------------------------------------------------------------------------

// Note on and note off share one row: kind, channel, note, velocity, delay.
void NoteOnOffView(const OutputBinding& data, bool showTriggerChannelOption,
                   bool showTriggerNoteAndVelocityOption);
// Kind, channel, controller number, controller value, delay.
void ControlChangeView(const OutputBinding& data, bool showTriggerChannelOption,
                       bool showTriggerControlAndValueOption);
// Kind, channel, bank, program, delay.
void BankAndProgramChangeView(const OutputBinding& data, bool showTriggerChannelOption,
                              bool showTriggerProgramOption);
// Kind, channel, pressure, delay.
void ChannelPressureView(const OutputBinding& data, bool showTriggerChannelOption);
// Kind, channel, pitch, delay.
void PitchWheelView(const OutputBinding& data, bool showTriggerChannelOption);
// Kind, channel (kept in the entry, unused by the message), message bytes, delay.
void SystemExclusiveView(const OutputBinding& data, bool showTriggerChannelOption);

// ---- fields every row shares -------------------------------------------------------

// The output kind, with the two control-change shortcuts; no caption.
void TypeView(const OutputBinding& data);
// "Ch", optionally with "From Trigger".
void ChannelView(const OutputBinding& data, bool showTriggerValueOption);
// "Delay (ms)".
void DelayView(const OutputBinding& data);

// ---- fields of single kinds --------------------------------------------------------

void NoteView(const OutputBinding& data, bool showTriggerValueOption);
void VelocityView(const OutputBinding& data, bool showTriggerValueOption);
void PressureValueView(const OutputBinding& data);
void PitchValueView(const OutputBinding& data);
void BankView(const OutputBinding& data);
void ProgramValueView(const OutputBinding& data, bool showTriggerValueOption);
void SysExInput(const OutputBinding& data);

} // namespace tessivane::editor
