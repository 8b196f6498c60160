/*
 * Builds list elements from stored rules and converts whole lists both ways. loaded decides for
 * each rule whether an entry can hold it, and rename keeps a stored rule's name in step with its
 * entry.
 */
#include "editor/logic/RuleEntryIdentifiable.hpp"

namespace tessivane::editor {

RuleEntryIdentifiable RuleEntryIdentifiable::loaded(const model::Rule& rule) {
    // An entry is used only if converting it back gives the same rule again, so no rule is ever
    // quietly normalised on load.
    if (auto result = toEntry(rule); result && result.entry().toRule() == rule)
        return make(result.entry());
    return {Uuid::random(), nearestEntry(rule), rule};
}

void RuleEntryIdentifiable::rename(model::Text name) {
    if (stored) stored->name = name;
    rule.name = std::move(name);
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

} // namespace tessivane::editor
