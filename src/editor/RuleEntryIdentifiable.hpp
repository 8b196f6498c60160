#pragma once
// One element of the editor's rule list: a random identity and the editable entry.
//
// A rule loaded from the engine that the editor's form does not give back unchanged (a
// shape no entry can hold, see nearestEntry, or one that the entry normalises, such as
// a program change without bank select) keeps the stored rule beside the entry shown
// for it. While the row still
// holds exactly that entry, the stored rule is what the row gives back to the engine
// and to exports, so reloading the editor never changes or loses a rule the engine
// plays; as soon as the user edits the row, the edited entry takes over.

#include "editor/RuleEntry.hpp"
#include "editor/Uuid.hpp"

#include <optional>
#include <vector>

namespace tessivane::editor {

struct StoredRule {
    model::Rule rule;  // as the engine holds it
    RuleEntry shownAs; // the entry made for it when it was loaded
    bool operator==(const StoredRule&) const = default;
};

struct RuleEntryIdentifiable {
    Uuid id;
    RuleEntry rule;
    std::optional<StoredRule> stored;

    // A new element with a fresh identity.
    static RuleEntryIdentifiable make(RuleEntry entry) {
        return {Uuid::random(), std::move(entry), std::nullopt};
    }

    // An element for a rule read from the engine: always succeeds. The entry is toEntry's,
    // or nearestEntry's when toEntry fails; the stored rule is kept unless the entry
    // converts back to exactly that rule.
    static RuleEntryIdentifiable loaded(const model::Rule& rule);

    // The stored rule while the row is unedited, else the entry's rule.
    model::Rule toRule() const;
    // Whether the stored rule is still what this row stands for.
    bool usesStoredRule() const { return stored && stored->shownAs == rule; }

    // Identity and content. The stored rule takes part, because it is part of what the
    // row sends to the engine.
    bool operator==(const RuleEntryIdentifiable&) const = default;
};

using RuleList = std::vector<RuleEntryIdentifiable>;

// Every element of the list, in order, converted for the engine or an export.
std::vector<model::Rule> toRules(const RuleList& list);

// A list for rules read from the engine: one element per rule, in order, fresh ids.
RuleList loadedList(const std::vector<model::Rule>& rules);

// A list for imported rules: fails on the first rule that no entry can hold, so the
// import can report it and keep the current list.
struct ImportedList {
    std::optional<RuleList> list;
    std::optional<UnrepresentableRule> failure;
};
ImportedList importedList(const std::vector<model::Rule>& rules);

} // namespace tessivane::editor
