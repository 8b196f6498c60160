/*
 * Implements the rule list's actions on a Binding<RuleList>: numbering new rules from the largest
 * "Message #n", adding through a picker binding, finding rows by identity, and duplicate, delete
 * and send. Rows are found by their Uuid rather than their position, so an action from a row that
 * has since gone does nothing. An edit copies the list, changes the copy and writes it back with
 * one set or update call, so observers see one change.
 */
#include "editor/logic/RuleListActions.hpp"

#include "editor/logic/DecimalText.hpp"
#include "editor/logic/Graphemes.hpp"
#include "editor/logic/UIText.hpp"

#include <algorithm>
#include <limits>

namespace tessivane::editor {

using model::GenericByteV2;
using model::RuleOutputChannelV2;
using toolkit::Binding;

namespace {

// The n of "Message #n", or 0 when the name has another form.
std::int64_t nameNumber(const model::Text& name) {
    const std::string_view prefixText = UIText::messageNamePrefix;
    const std::string& text = name.str();
    // Most names are plain ASCII, where every byte but a CR (of a CR LF pair) is one
    // character; this runs for every rule at every redraw of the list.
    const bool simple = std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80 && c != '\r';
    });
    if (simple) {
        // A name equal to the prefix alone has no number and gives 0, as does a suffix that
        // readDecimalInt64 rejects.
        if (text.size() <= prefixText.size() || !text.starts_with(prefixText)) return 0;
        return readDecimalInt64(std::string_view(text).substr(prefixText.size())).value_or(0);
    }
    const std::size_t prefixLength = graphemeClusters(prefixText).size();
    const auto characters = graphemeClusters(text);
    if (characters.size() <= prefixLength) return 0;
    // Clusters are consecutive views into `text`: the prefix ends where the next begins.
    const auto prefixBytes =
        static_cast<std::size_t>(characters[prefixLength].data() - text.data());
    // The leading clusters are compared as model::Text, not byte by byte, so that type's equality
    // decides whether the prefix matches.
    if (!(model::Text(text.substr(0, prefixBytes)) == model::Text(std::string(prefixText))))
        return 0;
    return readDecimalInt64(std::string_view(text).substr(prefixBytes)).value_or(0);
}

bool isFixed(const GenericByteV2& b) {
    return b.is<GenericByteV2::Value>();
}
bool isFixed(const RuleOutputChannelV2& c) {
    return c.is<RuleOutputChannelV2::Value>();
}

} // namespace

std::int64_t computeNextIndex(const RuleList& rules) {
    std::int64_t largest = 0;
    // Uses the entry's name, which for a stored row rename keeps equal to the stored rule's name.
    for (const auto& element : rules)
        largest = std::max(largest, nameNumber(element.rule.name));
    // Saturates: a name with n = 9223372036854775807 gives that same number instead of
    // overflowing.
    if (largest == std::numeric_limits<std::int64_t>::max()) return largest;
    return largest + 1;
}

void addRule(const Binding<RuleList>& rules, const MIDIRuleType& choice, std::int64_t nextIndex) {
    // A control change shortcut is a ControlChange rule whose controller is preset to a fixed
    // value; any other choice carries only the output type.
    RuleEntry entry = [&] {
        if (const auto* shortcut = choice.getIf<MIDIRuleType::ControlChangeShortCut>()) {
            auto e = RuleEntry::newRule(OutputEntryType::ControlChange, nextIndex);
            e.output.controller = GenericByteV2::Value{shortcut->controller};
            return e;
        }
        return RuleEntry::newRule(choice.get<MIDIRuleType::OutputType>().type, nextIndex);
    }();
    rules.update(
        [&](RuleList& list) { list.push_back(RuleEntryIdentifiable::make(std::move(entry))); });
}

Binding<std::optional<MIDIRuleType>> newRuleSelection(Binding<RuleList> rules,
                                                      std::int64_t nextIndex) {
    return {[] { return std::optional<MIDIRuleType>{}; },
            [rules, nextIndex](std::optional<MIDIRuleType> choice) {
                // Writing no choice adds nothing. nextIndex is fixed when the binding is made, so
                // every add through this binding uses that same number.
                if (choice) addRule(rules, *choice, nextIndex);
            }};
}

std::optional<std::size_t> rowPosition(const RuleList& rules, const Uuid& id) {
    auto it = std::find_if(rules.begin(), rules.end(), [&](const auto& e) { return e.id == id; });
    if (it == rules.end()) return std::nullopt;
    return static_cast<std::size_t>(it - rules.begin());
}

Binding<RuleEntry> rowRuleBinding(Binding<RuleList> rules, Uuid id, RuleEntry fallback) {
    return {[rules, id, fallback] {
                return rules.read([&](const RuleList& list) {
                    auto position = rowPosition(list, id);
                    // Reading copies the entry; a row that is no longer in the list gives the
                    // fallback.
                    return position ? list[*position].rule : fallback;
                });
            },
            [rules, id](RuleEntry entry) {
                // Writing copies the whole list, replaces one entry and sets the list back as one
                // change; if the row is gone, the list is not written at all.
                auto list = rules.get();
                auto position = rowPosition(list, id);
                if (!position) return;
                list[*position].rule = std::move(entry);
                rules.set(std::move(list));
            },
            [rules, id]() -> const RuleEntry* {
                // The third accessor points into the list without copying; it is null when the
                // binding has no list to peek at or the row is gone.
                const RuleList* list = rules.peek();
                if (!list) return nullptr;
                auto position = rowPosition(*list, id);
                return position ? &(*list)[*position].rule : nullptr;
            }};
}

void duplicateRule(const Binding<RuleList>& rules, const Uuid& id) {
    auto list = rules.get();
    auto position = rowPosition(list, id);
    if (!position) return;
    // The copy keeps both rule and stored, so the duplicate sends the same thing; only its
    // identity is new. Duplicating B in [A, B, C] gives [A, B, B', C].
    RuleEntryIdentifiable copy = list[*position];
    copy.id = Uuid::random();
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(*position + 1), std::move(copy));
    rules.set(std::move(list));
}

void deleteRule(const Binding<RuleList>& rules, const Uuid& id) {
    auto list = rules.get();
    auto position = rowPosition(list, id);
    if (!position) return;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(*position));
    rules.set(std::move(list));
}

void sendRule(const RuleEntryIdentifiable& row, const SendMessage& sendMessage) {
    // Sends what toRule gives, so a stored row sends its stored message; the delay is not passed
    // on. Without a sendMessage function nothing happens.
    if (sendMessage) sendMessage(row.toRule().output.message);
}

bool isSendable(const RuleOutputEntry& o) {
    const bool channel = isFixed(o.channel);
    // Each case checks only the fields its message uses: pressure and pitch need only a fixed
    // channel, and system exclusive is always sendable.
    switch (o.type) {
    case OutputEntryType::NoteOn:
    case OutputEntryType::NoteOff:
        return channel && isFixed(o.note) && isFixed(o.velocity);
    case OutputEntryType::ControlChange:
        return channel && isFixed(o.controller) && isFixed(o.controllerValue);
    case OutputEntryType::ProgramChange:
        return channel && isFixed(o.program);
    case OutputEntryType::ChannelPressure:
    case OutputEntryType::PitchWheel:
        return channel;
    case OutputEntryType::SystemExclusive:
        return true;
    }
    return true;
}

bool isSendable(const RuleEntryIdentifiable& row) {
    // A stored row is judged by the model's own test on its message, because its entry is only the
    // nearest one and can differ from what is sent.
    if (row.stored) return !model::takesFromTrigger(row.stored->output.message);
    return isSendable(row.rule.output);
}

} // namespace tessivane::editor
