#pragma once
// The texts of a row that shows a rule as stored instead of editing it: what the rule
// waits for and what it sends, the bytes in the event log's notation (lower-case
// hexadecimal, one space apart), so that a row can be compared with the log at a glance.
// Plain functions of the rule; any thread.

#include "editor/logic/RuleEntry.hpp"

#include <optional>
#include <string>

namespace tessivane::editor {

// The bytes the output sends, "e0 ?? 40": "??" is a byte taken from the triggering
// message, a status byte whose channel comes from the trigger shows "?" for its low
// digit ("9?"). A bank select and program change give both messages, comma-separated;
// a long system-exclusive message is cut after its first bytes and gives its length.
std::string sentBytesText(const model::RuleOutputVariantsV2& message);

// "Sends Pitch Wheel: e0 ?? 40 (? from the trigger), after 500 ms". A rule that can
// never fire says so instead, as neverFiresText gives it.
std::string sendsText(const model::Rule& rule);

// For a rule that can never fire (its output takes from an on-load or host-transport
// trigger, which has no bytes, so the engine leaves it out): "Never fires: Pitch Wheel
// e0 ?? 40 needs a MIDI trigger", or "Never fires, nor consumes: ..." when its mode would
// consume. Nothing for any other rule. Rows kept as stored and editable rows alike show it.
std::optional<std::string> neverFiresText(const model::Rule& rule);
std::optional<std::string> neverFiresText(const RuleEntry& entry);

// What the trigger waits for, with the labels of the trigger editors:
// "Trigger: Note On, Ch Any, Note 60 (C3), Pass through".
std::string triggerText(const RuleTriggerEntry& trigger);

} // namespace tessivane::editor
