#pragma once
// How a change of an output's or a trigger's kind reaches the entry, and what the
// trigger kind lends to the output. Each write is a separate write through the given
// binding, in the order stated, so the model sees the same sequence of changes as the
// views make. Main thread.

#include "editor/logic/MIDIRuleType.hpp"
#include "editor/logic/RuleEntry.hpp"
#include "toolkit/Binding.hpp"

#include <functional>

namespace tessivane::editor {

// The output-kind picker's binding. Reads OutputType(type), never a shortcut. Writing
// OutputType(k) sets only `type`; writing ControlChangeShortCut(n) writes `type` =
// ControlChange, then `controller` = Value(n), then `controllerValue` = its default.
toolkit::Binding<MIDIRuleType> outputKindBinding(toolkit::Binding<RuleOutputEntry> data);

// The trigger-kind picker's binding. Writing stores the kind in the entry first, then
// calls onTriggerTypeChange with it (also when the kind did not change).
toolkit::Binding<TriggerEntryType>
triggerTypeBinding(toolkit::Binding<RuleTriggerEntry> data,
                   std::function<void(TriggerEntryType)> onTriggerTypeChange);

// After a trigger-kind change: resets, one field write at a time, the output values
// taken from the trigger that the new kind cannot supply (channel; note, velocity;
// controller, controller value; program), for the output's current kind only.
void handleTriggerTypeChange(const toolkit::Binding<RuleEntry>& data, TriggerEntryType newKind);

// Which output values a trigger kind can supply, so which pickers offer "From Trigger".
struct TriggerOffers {
    bool channel = false;         // every output row's channel
    bool noteAndVelocity = false; // note-on/off output
    bool controlAndValue = false; // control-change output
    bool program = false;         // program-change output
    bool operator==(const TriggerOffers&) const = default;
};
TriggerOffers triggerOffers(TriggerEntryType triggerType);

} // namespace tessivane::editor
