#pragma once
// The choices and presets of the output editors and of the "Add new" selector.
// Fixed lists are built once, on first use (safe if first uses race), and returned by
// reference; lists that offer "From Trigger" depend on whether the trigger can supply
// the value and are built at each call.

#include "editor/logic/MIDIRuleType.hpp"
#include "editor/logic/RuleEntry.hpp"
#include "toolkit/OptionList.hpp"

#include <cstdint>
#include <optional>

namespace tessivane::editor {

template <class T> using OptionList = toolkit::OptionList<T>;

// The seven kinds, then the two control-change shortcuts (120, 123): nine entries.
const OptionList<MIDIRuleType>& ruleTypeOptions();
// "Add new" (no value) followed by ruleTypeOptions: ten entries.
const OptionList<std::optional<MIDIRuleType>>& newRuleOptions();
// Optional "From Trigger", then channels 0..15 labelled 1..16.
OptionList<model::RuleOutputChannelV2> channelOptions(bool showTriggerValueOption);
// Milliseconds 0, 50, 100, 200, 500, 1000, 1500, 2000.
const OptionList<std::int64_t>& delayOptions();

// Optional "From Trigger", then notes 127 down to 0 labelled by noteLabel.
OptionList<model::GenericByteV2> noteOptions(bool showTriggerValueOption);
// Optional "From Trigger", then 0, 30, 60, 90, 120, 127.
OptionList<model::GenericByteV2> velocityOptions(bool showTriggerValueOption);
// 0, 30, 60, 90, 120, 127.
const OptionList<std::uint8_t>& pressureOptions();
// 0, 4096, 8192, 12288, 16383, labelled with the bend from the centre ("0 = -8192").
const OptionList<Pitch>& pitchOptions();
// Banks 0..127 labelled 1..128, the first 26 with a letter: "1 (A)" ... "26 (Z)".
const OptionList<std::uint8_t>& bankOptions();
// Optional "From Trigger", then programs 0..127 labelled 1..128.
OptionList<model::GenericByteV2> programOptions(bool showTriggerValueOption);

// Optional "From Trigger", then the 128 controllers of controllerNameOptions.
OptionList<model::GenericByteV2> controllerOptions(bool showTriggerValueOption);
// Optional "From Trigger", then 0, 30, 60, 90, 120, 127.
OptionList<model::GenericByteV2> controllerValueOptions(bool showTriggerValueOption);

} // namespace tessivane::editor
