#pragma once
// The matching rules for MIDI events, read straight from the stored trigger: the
// reference that the processor's match tables (MessagePattern, RuleIndex) are checked
// against.

#include "engine/MessageList.hpp"
#include "model/Rule.hpp"

namespace tessivane::engine {

bool matchesMessage(const model::MessageBasedTriggerVariantsV2& variants, Byte s, Byte d1, Byte d2);

} // namespace tessivane::engine
