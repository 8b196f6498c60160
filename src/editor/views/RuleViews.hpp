#pragma once
// The rule list and its rows.
//
//   Rules(rules, sendMessage, height)         the scrolling list, then "Add new"
//   └ RuleItemHelperView(rule, rules, send)    knows the row's place: duplicate, delete, send
//     ├ RuleView(data, ...)                    handle | name, trigger row, output row | buttons
//     │ ├ RuleHeaderView(name)                 the name field
//     │ ├ RuleTriggerView (TriggerViews.hpp)   reports kind changes to handleTriggerTypeChange
//     │ ├ RuleOutputView(data, triggerType)    the output row of the kind, with "From Trigger"
//     │ │                                      offered for what the trigger can supply
//     │ ├ (a rule that can never fire)         says so, as a stored row does
//     │ └ RuleButtons(...)                     "Send" when sendable, and the menu
//     └ StoredRuleView(row, ...)               a rule no entry holds: name field, then what
//                                              it waits for and sends, as text; buttons
//
// Every edit goes through bindings into the rule list at once. Editor's thread, inside
// a frame.

#include "editor/logic/RuleEntryIdentifiable.hpp"
#include "editor/logic/RuleListActions.hpp"
#include "toolkit/Binding.hpp"

#include <cstdint>
#include <functional>

namespace tessivane::editor {

using RulesBinding = toolkit::Binding<RuleList>;
using Action = std::function<void()>;

// Gap between the rows of the list (and before "Add new").
inline constexpr float ruleListSpacing = 24;
// Space above each row.
inline constexpr float ruleRowTopPadding = 2;
// Gap between the name, trigger and output rows of one rule.
inline constexpr float ruleEditorsSpacing = 12;

// The list in a vertically scrolling area `height` points high, filling the width.
void Rules(const RulesBinding& rules, const SendMessage& sendMessage, float height);

// The "Add new" picker: always shows "Add new"; a choice appends a rule numbered
// `nextIndex`.
void NewRuleSelector(const RulesBinding& rules, std::int64_t nextIndex);

// One row bound to its element of the list.
void RuleItemHelperView(const toolkit::Binding<RuleEntryIdentifiable>& rule,
                        const RulesBinding& rules, const SendMessage& sendMessage);

// The row. `sendable` says whether "Send" is offered (isSendable of what the row sends).
// Under the editors, a rule that can never fire (one read from a file whose output takes
// from an on-load or host trigger) gets the line a stored row would show for it.
void RuleView(const toolkit::Binding<RuleEntry>& data, const Action& onDuplicate,
              const Action& onDelete, const Action& onSend, bool sendable);

// The row of a rule kept as stored (no entry holds it): its name can be edited; what it
// waits for and what it sends are shown as text, under a notice that it cannot be edited
// here. Duplicate, delete, reorder and "Send" work as on any row.
void StoredRuleView(const toolkit::Binding<RuleEntryIdentifiable>& row, const Action& onDuplicate,
                    const Action& onDelete, const Action& onSend, bool sendable);

// The drag handle's image.
void DragHandle();

// The name field, prompt "Message name".
void RuleHeaderView(const toolkit::Binding<model::Text>& name);

// The output row of `data.type`, told what `triggerType` can supply.
void RuleOutputView(const toolkit::Binding<RuleOutputEntry>& data, TriggerEntryType triggerType);

// "Send" (when `sendable`) and the menu button with "Duplicate" and "Delete".
void RuleButtons(bool sendable, const Action& onDuplicate, const Action& onDelete,
                 const Action& onSend);

// Its width with "Send" offered: the room the editors beside it leave free, offered or not.
float ruleButtonsWidth();

} // namespace tessivane::editor
