#pragma once
// What the rule list and its rows do to the list, without drawing anything: numbering
// and adding new rules, the row actions (duplicate, delete, send) and when "Send" is
// offered. Every change goes through the list's binding as one write. Main thread.

#include "editor/logic/MIDIRuleType.hpp"
#include "editor/logic/RuleEntryIdentifiable.hpp"
#include "toolkit/Binding.hpp"

#include <cstdint>
#include <functional>
#include <optional>

namespace tessivane::editor {

using SendMessage = std::function<void(const model::RuleOutputVariantsV2&)>;

// The number for the next new rule's name: one more than the largest n of the names
// "Message #n" in the list (0 when there is none). Counts characters, not bytes.
// Saturates at the largest 64-bit number.
std::int64_t computeNextIndex(const RuleList& rules);

// Appends a new rule "Message #nextIndex" of the chosen kind with a fresh identity.
void addRule(const toolkit::Binding<RuleList>& rules, const MIDIRuleType& choice,
             std::int64_t nextIndex);

// The "Add new" picker's selection: always reads as no choice (so the picker keeps
// showing "Add new"); writing a choice adds a rule, writing no choice does nothing.
toolkit::Binding<std::optional<MIDIRuleType>> newRuleSelection(toolkit::Binding<RuleList> rules,
                                                               std::int64_t nextIndex);

// Position of the first element with that identity.
std::optional<std::size_t> rowPosition(const RuleList& rules, const Uuid& id);

// A binding to the entry of the row with that identity. When the row is gone, reading
// gives `fallback` and writing does nothing.
toolkit::Binding<RuleEntry> rowRuleBinding(toolkit::Binding<RuleList> rules, Uuid id,
                                           RuleEntry fallback);

// Row actions; each does nothing when the row is no longer in the list.
// A copy with a fresh identity right after the row (it keeps a stored rule too, so the
// copy plays what the original plays).
void duplicateRule(const toolkit::Binding<RuleList>& rules, const Uuid& id);
void deleteRule(const toolkit::Binding<RuleList>& rules, const Uuid& id);
// Hands the row's output message, without its delay, to sendMessage.
void sendRule(const RuleEntryIdentifiable& row, const SendMessage& sendMessage);

// "Send" is offered only when the output takes none of its used values from a trigger.
bool isSendable(const RuleOutputEntry& output);
// The same for a row, judged on what the row actually sends (its stored rule when it
// keeps one).
bool isSendable(const RuleEntryIdentifiable& row);

} // namespace tessivane::editor
