#pragma once
// The texts of a row that shows a rule as stored instead of editing it: what the rule
// waits for and what it sends, the bytes in the event log's notation (lower-case
// hexadecimal, one space apart), so that a row can be compared with the log at a glance.
// Plain functions of the rule; any thread.

#include "editor/logic/RuleEntry.hpp"

#include <string>

namespace tessivane::editor {

// The bytes the output sends, "e0 ?? 40": "??" is a byte taken from the triggering
// message, a status byte whose channel comes from the trigger shows "?" for its low
// digit ("9?"). A bank select and program change give both messages, comma-separated;
// a long system-exclusive message is cut after its first bytes and gives its length.
std::string sentBytesText(const model::RuleOutputVariantsV2& message);

// "Sends Pitch Wheel: e0 ?? 40 (? from the trigger), after 500 ms". A rule that can
// never fire (its output takes from an on-load or host-transport trigger, which has no
// bytes) says so instead of what it would send: "Never fires: Pitch Wheel e0 ?? 40 needs
// a MIDI trigger", "Never fires, nor consumes: ..." when its mode would consume.
std::string sendsText(const model::Rule& rule);

// What the trigger waits for, with the labels of the trigger editors:
// "Trigger: Note On, Ch Any, Note 60 (C3), Pass through".
std::string triggerText(const RuleTriggerEntry& trigger);

} // namespace tessivane::editor
