/*
 * Draws the scrolling rule list: a drag-and-drop loop draws each element through
 * RuleItemHelperView, and the "Add new" picker comes after it. The number for the next new rule is
 * kept in view state together with the list revision it came from. Each row's duplicate, delete
 * and send actions capture the list binding and the rule's id, so they find the rule by id when
 * run.
 */
#include "editor/views/RuleViews.hpp"

#include "editor/logic/OutputOptions.hpp"
#include "editor/views/ViewHelpers.hpp"
#include "platform/ui/ScrollView.hpp"
#include "toolkit/MyDragAndDropForEach.hpp"
#include "toolkit/MyPicker.hpp"
#include "toolkit/Palette.hpp"

namespace tessivane::editor {

namespace ui = platform::ui;

namespace {
// The number for the next new rule, found again only when the list changes.
struct NextIndexCache {
    // Empty until the first computation, so the first frame always computes.
    std::optional<std::uint64_t> revision;
    std::int64_t next = 1;
};
} // namespace

void Rules(const RulesBinding& rules, const SendMessage& sendMessage, float height) {
    ImGui::PushID("Rules");
    // Sits under the "Rules" ID scope, so each list has its own cache.
    auto& nextIndex = ui::viewState<NextIndexCache>(ImGui::GetID("##nextIndex"));
    if (ui::beginScrollView("##rules", ImVec2(0, height), true)) {
        const ImVec2 spacing = ImGui::GetStyle().ItemSpacing;
        // The list's own gap applies between its items; each row keeps the default inside.
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(spacing.x, ruleListSpacing));
        toolkit::MyDragAndDropForEach<RuleEntryIdentifiable>(
            rules, [&](const toolkit::Binding<RuleEntryIdentifiable>& rule) {
                // Each row gets the default item spacing back, and popping it afterwards brings
                // back the list gap between rows.
                ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, spacing);
                ImGui::SetCursorPosY(ImGui::GetCursorPosY() + ruleRowTopPadding);
                RuleItemHelperView(rule, rules, sendMessage);
                ImGui::PopStyleVar();
            });
        ImGui::PopStyleVar();
        const std::optional<std::uint64_t> revision = rules.revision();
        // With no revision from the binding, the number is recomputed every frame; with revision 7
        // cached, an edit that gives 8 triggers a new computation.
        if (!revision || revision != nextIndex.revision) {
            nextIndex.next =
                rules.read([](const RuleList& list) { return computeNextIndex(list); });
            nextIndex.revision = revision;
        }
        NewRuleSelector(rules, nextIndex.next);
    }
    ui::endScrollView();
    ImGui::PopID();
}

void NewRuleSelector(const RulesBinding& rules, std::int64_t nextIndex) {
    toolkit::inputColor(toolkit::palette().primaryText, [&] {
        toolkit::MyPicker<std::optional<MIDIRuleType>>(std::nullopt, newRuleOptions(),
                                                       newRuleSelection(rules, nextIndex));
    });
}

void RuleItemHelperView(const toolkit::Binding<RuleEntryIdentifiable>& rule,
                        const RulesBinding& rules, const SendMessage& sendMessage) {
    // The element as it stands now; rows read it every frame, so without a copy.
    std::optional<RuleEntryIdentifiable> copy;
    const RuleEntryIdentifiable* row = rule.peek();
    // When peek gives no pointer, a copy from get() stands in for the rest of the function.
    if (!row) row = &copy.emplace(rule.get());
    const Uuid id = row->id;
    const bool sendable = isSendable(*row);
    const bool editable = row->isEditable();
    Action onDuplicate = [rules, id] { duplicateRule(rules, id); };
    Action onDelete = [rules, id] { deleteRule(rules, id); };
    Action onSend = [rules, id, sendMessage] {
        // read needs a return value, hence the 0; if no row has the id any more, nothing is sent.
        rules.read([&](const RuleList& list) {
            if (auto position = rowPosition(list, id)) sendRule(list[*position], sendMessage);
            return 0;
        });
    };
    // Editable rows bind straight to the rule field; other rows get the whole element so they can
    // rename it.
    if (editable)
        RuleView(rule.field(&RuleEntryIdentifiable::rule), onDuplicate, onDelete, onSend, sendable);
    else
        StoredRuleView(rule, onDuplicate, onDelete, onSend, sendable);
}

} // namespace tessivane::editor
