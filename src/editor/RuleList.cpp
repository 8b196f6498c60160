#include "editor/RuleViews.hpp"

#include "editor/OutputOptions.hpp"
#include "editor/ViewHelpers.hpp"
#include "platform/ui/ScrollView.hpp"
#include "toolkit/MyDragAndDropForEach.hpp"
#include "toolkit/MyPicker.hpp"
#include "toolkit/Palette.hpp"

namespace tessivane::editor {

namespace ui = platform::ui;

namespace {
// Rows this close to the visible part are drawn anyway, so that scrolling never shows a gap.
constexpr float offscreenMargin = 200;

// The row last pressed: it is drawn even out of sight, so that a name being typed or a
// menu opened there survives scrolling away from it.
struct RowInUse {
    ImGuiID row = 0;
};
} // namespace

void Rules(const RulesBinding& rules, const SendMessage& sendMessage, float height) {
    ImGui::PushID("Rules");
    RowInUse& inUse = ui::viewState<RowInUse>(ImGui::GetID("##rowInUse"));
    if (ui::beginScrollView("##rules", ImVec2(0, height), true)) {
        const ImVec2 spacing = ImGui::GetStyle().ItemSpacing;
        // The list's own gap applies between its items; each row keeps the default inside.
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(spacing.x, ruleListSpacing));
        toolkit::MyDragAndDropForEach<RuleEntryIdentifiable>(
            rules, [&](const toolkit::Binding<RuleEntryIdentifiable>& rule) {
                ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, spacing);
                ImGui::SetCursorPosY(ImGui::GetCursorPosY() + ruleRowTopPadding);
                // A row out of sight stands in by its height: a list of a hundred rules
                // then costs little more per frame than the few rows on the screen.
                const ImGuiID heightId = ImGui::GetID("##rowHeight");
                const float height = measuredHeight(heightId);
                const ImVec2 top = ImGui::GetCursorScreenPos();
                const ImRect& clip = ImGui::GetCurrentWindow()->ClipRect;
                const bool outOfSight = height > 0 && heightId != inUse.row &&
                                        (top.y + height < clip.Min.y - offscreenMargin ||
                                         top.y > clip.Max.y + offscreenMargin);
                if (outOfSight) {
                    ImGui::Dummy(ImVec2(ImGui::GetContentRegionAvail().x, height));
                } else {
                    ImGui::BeginGroup();
                    RuleItemHelperView(rule, rules, sendMessage);
                    ImGui::EndGroup();
                    storeMeasuredHeight(heightId, ImGui::GetItemRectSize().y);
                    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
                        ImGui::IsMouseHoveringRect(ImGui::GetItemRectMin(),
                                                   ImGui::GetItemRectMax()))
                        inUse.row = heightId;
                }
                ImGui::PopStyleVar();
            });
        ImGui::PopStyleVar();
        const std::int64_t nextIndex =
            rules.read([](const RuleList& list) { return computeNextIndex(list); });
        NewRuleSelector(rules, nextIndex);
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
    if (!row) row = &copy.emplace(rule.get());
    const Uuid id = row->id;
    const bool sendable = isSendable(*row);
    RuleView(
        rowRuleBinding(rules, id, row->rule), [rules, id] { duplicateRule(rules, id); },
        [rules, id] { deleteRule(rules, id); },
        [rules, id, sendMessage] {
            rules.read([&](const RuleList& list) {
                if (auto position = rowPosition(list, id)) sendRule(list[*position], sendMessage);
                return 0;
            });
        },
        sendable);
}

} // namespace tessivane::editor
