#pragma once
// One element of the editor's rule list: a random identity and the editable entry.
//
// A stored rule (from the engine or a rule file) that the editor's entry does not give
// back unchanged (a status without channel, a missing second data byte, a pressure or
// pitch taken from the trigger, a program change without bank select, bytes above
// 127 in a pitch) is kept as it is in `stored`. Its row shows that rule and what it
// sends, offers no field that would edit it, and only its name can change; the row
// always gives the stored rule to the engine and to exports, so nothing the user saved
// changes behind their back.

#include "editor/logic/RuleEntry.hpp"
#include "editor/logic/Uuid.hpp"

#include <optional>
#include <vector>

namespace tessivane::editor {

struct RuleEntryIdentifiable {
    Uuid id;
    // The editable entry. For a stored rule, the nearest entry (never shown or sent; its
    // name follows the stored rule's).
    RuleEntry rule = RuleEntry::newRule(OutputEntryType::NoteOn, 1);
    // The rule as stored, when no entry holds it.
    std::optional<model::Rule> stored;

    // A new element with a fresh identity.
    static RuleEntryIdentifiable make(RuleEntry entry) {
        return {Uuid::random(), std::move(entry), std::nullopt};
    }

    // An element for a stored rule, with a fresh identity: always succeeds. Editable when
    // the rule's entry converts back to exactly that rule, else kept as stored.
    static RuleEntryIdentifiable loaded(const model::Rule& rule);

    // Whether the fields of the entry edit this row.
    bool isEditable() const { return !stored; }
    // What the row gives to the engine, an export and "Send".
    model::Rule toRule() const { return stored ? *stored : rule.toRule(); }
    const model::Text& name() const { return rule.name; }
    // Renames the row; a stored rule keeps everything else.
    void rename(model::Text name);

    bool operator==(const RuleEntryIdentifiable&) const = default;
};

using RuleList = std::vector<RuleEntryIdentifiable>;

// Every element of the list, in order, converted for the engine or an export.
std::vector<model::Rule> toRules(const RuleList& list);

// A list for stored rules (the engine's after a reload, or an imported file's): one
// element per rule, in order, each with a fresh identity. Never fails and never changes
// a rule: toRules of the result is `rules`.
RuleList loadedList(const std::vector<model::Rule>& rules);

} // namespace tessivane::editor
