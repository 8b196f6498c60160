/*
 * Draws the buttons at the end of a rule row: a "Send" text button when the rule is sendable, and
 * an icon button that opens a popover menu with "Duplicate" and "Delete". Whether the menu is open
 * is kept in per-view state under the view's id, so it lasts across frames. The icon button sets
 * it, and a tapped menu row runs its action and then clears it, as does the popover's dismiss
 * callback. ruleButtonsWidth adds up the same parts, so a row can set aside the room before the
 * buttons are drawn.
 */
#include "editor/views/RuleViews.hpp"

#include "editor/logic/UIText.hpp"
#include "editor/views/ViewHelpers.hpp"
#include "platform/ui/Drawing.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/Images.hpp"
#include "platform/ui/Popover.hpp"
#include "platform/ui/Spacing.hpp"
#include "toolkit/HighlightStyle.hpp"
#include "toolkit/MyIconButton.hpp"
#include "toolkit/MyTextButton.hpp"
#include "toolkit/Padding.hpp"
#include "toolkit/Palette.hpp"

namespace tessivane::editor {

namespace ui = platform::ui;

namespace {

// Space on every side of a menu label, so a label 40 by 14 points gets a frame 50 by 24.
constexpr float menuRowPadding = 5;
// Around the menu's column: the framework's standard padding of a popover's column.
constexpr float menuPadding = ui::popoverColumnPadding;

// Lives across frames in the context's view state, under the id of one RuleButtons view.
struct RuleButtonsState {
    bool showButtons = false;
};

// One row of the menu: the label with 5 points around it, label and background
// highlighted on hover; true when tapped.
bool menuRow(std::string_view label, const toolkit::Palette& palette) {
    // Set inside the nested highlight closures and returned once they have closed.
    bool tapped = false;
    toolkit::highlightBackground(toolkit::HighlightStyle(palette.background, 1.2f), [&] {
        toolkit::highlight(toolkit::HighlightStyle(palette.secondaryText), [&] {
            const ImVec2 text = ui::textSize(label);
            const ImVec2 origin = ImGui::GetCursorScreenPos();
            const ImRect frame(origin,
                               origin + text + ImVec2(2 * menuRowPadding, 2 * menuRowPadding));
            // Registering the frame as a layout item moves the cursor below it, so the next menu
            // row starts underneath.
            ImGui::ItemSize(frame);
            ImGui::ItemAdd(frame, 0);
            ui::drawText(origin + ImVec2(menuRowPadding, menuRowPadding), label,
                         ui::foregroundColor());
            tapped = onTap("menuRow", frame);
        });
    });
    return tapped;
}

} // namespace

// The icon with padding, plus "Send" with the text button's padding on both sides and the row
// padding, plus one item gap for the SameLine between them; "Send" is counted even when it is not
// offered.
float ruleButtonsWidth() {
    const toolkit::EdgeInsets p = toolkit::padding();
    const float horizontal = p.leading + p.trailing;
    return ui::imageNaturalSize(UIText::iconMore).x + horizontal + ui::textSize(UIText::send).x +
           2 * toolkit::textButtonPaddingH + horizontal + ImGui::GetStyle().ItemSpacing.x;
}

void RuleButtons(bool sendable, const Action& onDuplicate, const Action& onDelete,
                 const Action& onSend) {
    const toolkit::Palette palette = toolkit::palette();
    const ImGuiID id = ui::nextViewId("RuleButtons");
    ui::Context* context = ui::Context::current();
    context->viewState<RuleButtonsState>(id);
    // Looks the state up again on every call instead of keeping a reference to it.
    auto setShowButtons = [context, id](bool show) {
        context->viewState<RuleButtonsState>(id).showButtons = show;
    };

    ui::EnvironmentScope<toolkit::MyPrimaryColor> primary(palette.secondaryText);
    ui::EnvironmentScope<toolkit::MySecondaryColor> secondary(palette.borders);
    ui::EnvironmentScope<toolkit::MyBackground> background(palette.background);
    ImGui::BeginGroup();
    if (sendable) {
        toolkit::MyTextButton(std::string(UIText::send), onSend);
        ImGui::SameLine();
    }
    toolkit::MyIconButton(std::string(UIText::iconMore), [&] { setShowButtons(true); });
    // Taken from the icon button right after it is drawn, before EndGroup makes the group the last
    // item, so the popover's arrow points at the icon.
    const ImRect anchor(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    ImGui::EndGroup();

    // While the flag is clear, nothing follows the buttons.
    if (!context->viewState<RuleButtonsState>(id).showButtons) return;
    ui::PopoverStyle style;
    style.fill = palette.background.color();
    style.border = palette.borders.color();
    ui::Popover(
        id, anchor, ui::ArrowEdge::top, style,
        [&] {
            ImGui::SetCursorPos(ImVec2(menuPadding, menuPadding));
            ImGui::BeginGroup();
            // An empty action is skipped, but the menu still closes.
            if (menuRow(UIText::duplicate, palette)) {
                if (onDuplicate) onDuplicate();
                setShowButtons(false);
            }
            if (menuRow(UIText::deleteRule, palette)) {
                if (onDelete) onDelete();
                setShowButtons(false);
            }
            ImGui::EndGroup();
            // The padding after the column: the popover sizes itself to what was laid out.
            ImGui::SetCursorScreenPos(ImGui::GetItemRectMax());
            ImGui::Dummy(ImVec2(menuPadding, menuPadding));
        },
        [&] { setShowButtons(false); });
}

} // namespace tessivane::editor
