#pragma once
// The trigger half of a rule row: `RuleTriggerView` shows, by the trigger kind, one row
// of field views bound to single fields of the rule's trigger entry. A kind picked in
// the kind picker is stored in the entry first and then reported through
// `onTriggerTypeChange` (also when it is the kind already set), so that the rule row can
// reset the output values the new kind cannot supply:
//
//   RuleTriggerView(entry.field(&RuleEntry::trigger),
//                   [entry](TriggerEntryType t) { handleTriggerTypeChange(entry, t); });
//
// The views keep no state of their own. Editor's thread, in a frame.

#include "editor/logic/RuleEntry.hpp"
#include "toolkit/Binding.hpp"

#include <functional>

namespace tessivane::editor {

using TriggerBinding = toolkit::Binding<RuleTriggerEntry>;
using OnTriggerTypeChange = std::function<void(TriggerEntryType)>;

// Chooses the row: the kind picker alone for "On Load", else the kind's row.
void RuleTriggerView(const TriggerBinding& data, const OnTriggerTypeChange& onTriggerTypeChange);

// ---- rows ------------------------------------------------------------------------------

// The six transport kinds: kind, pass-through mode.
void OnTransportView(const TriggerBinding& data, const OnTriggerTypeChange& onTriggerTypeChange);
// Note on and note off: kind, channel, note, pass-through mode.
void OnNoteOnOffView(const TriggerBinding& data, const OnTriggerTypeChange& onTriggerTypeChange);
// Program change: kind, channel, program, pass-through mode.
void OnProgramChangeView(const TriggerBinding& data,
                         const OnTriggerTypeChange& onTriggerTypeChange);
// Control change: kind, channel, controller, controller value, pass-through mode.
void OnControlChangeView(const TriggerBinding& data,
                         const OnTriggerTypeChange& onTriggerTypeChange);

// ---- fields ------------------------------------------------------------------------------

// "Trigger"; bind it through triggerTypeBinding (KindBindings.hpp).
void TriggerTypeView(const toolkit::Binding<TriggerEntryType>& triggerType);
// "Ch", with "Any".
void TriggerChannelView(const toolkit::Binding<model::TriggerValueV2>& channel);
// The pass-through mode; no caption.
void PassthroughView(const toolkit::Binding<model::PassThroughV2>& passthrough);
// "Program", with "Any"; programs labelled from 0.
void TriggerProgramView(const toolkit::Binding<model::TriggerValueV2>& program);
// "#", the 128 named controllers (no "Any").
void TriggerControlChangeView(const toolkit::Binding<Byte>& controller);
// "Value": typed text or a preset; empty or unreadable text means any value.
void TriggerControlChangeValueView(const toolkit::Binding<model::TriggerValueV2>& controlValue);

} // namespace tessivane::editor
