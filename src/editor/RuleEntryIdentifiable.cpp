/*
 * Converts between the editor's rows and engine rules. Loading always yields a row, keeping the
 * engine's rule beside it when the shown entry would not give that rule back. Importing stops at
 * the first rule no entry holds.
 */
#include "editor/RuleEntryIdentifiable.hpp"

namespace tessivane::editor {

RuleEntryIdentifiable RuleEntryIdentifiable::loaded(const model::Rule& rule) {
    auto result = toEntry(rule);
    RuleEntry shown = result ? result.entry() : nearestEntry(rule);
    // A matching round trip needs no stored rule. Otherwise the row starts out using its stored
    // rule, since shownAs equals the entry.
    if (shown.toRule() == rule) return make(std::move(shown));
    return {Uuid::random(), shown, StoredRule{rule, shown}};
}

model::Rule RuleEntryIdentifiable::toRule() const {
    if (usesStoredRule()) return stored->rule;
    return rule.toRule();
}

std::vector<model::Rule> toRules(const RuleList& list) {
    std::vector<model::Rule> rules;
    rules.reserve(list.size());
    for (const auto& element : list)
        rules.push_back(element.toRule());
    return rules;
}

RuleList loadedList(const std::vector<model::Rule>& rules) {
    RuleList list;
    list.reserve(rules.size());
    for (const auto& rule : rules)
        list.push_back(RuleEntryIdentifiable::loaded(rule));
    return list;
}

ImportedList importedList(const std::vector<model::Rule>& rules) {
    RuleList list;
    list.reserve(rules.size());
    for (const auto& rule : rules) {
        auto result = toEntry(rule);
        // The list built so far is discarded.
        if (!result) return {std::nullopt, result.failure()};
        list.push_back(RuleEntryIdentifiable::make(result.entry()));
    }
    return {std::move(list), std::nullopt};
}

} // namespace tessivane::editor
