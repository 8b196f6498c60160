/*
 * Draws a scrollable column of clickable label rows and returns the index of the row clicked this
 * frame. The size is worked out first: each row is the text line height plus padding, the column
 * width comes from the widest label, and the height is capped by the style's maximum and then by
 * the room the popover has. Inside the scroll view, rows are placed at fixed offsets from one
 * origin. Each row is registered, scrolled to on request, clicked and drawn with a hover
 * highlight.
 */
#include "toolkit/OptionColumn.hpp"

#include "platform/ui/Context.hpp"
#include "platform/ui/Drawing.hpp"
#include "platform/ui/Popover.hpp"
#include "platform/ui/Spacing.hpp"
#include "toolkit/HighlightStyle.hpp"
#include "toolkit/Palette.hpp"

#include <algorithm>

namespace tessivane::toolkit {

int OptionColumn(const char* id, const std::vector<const std::string*>& labels,
                 const std::vector<char>* selected, const OptionColumnStyle& style,
                 platform::ui::ScrollRequest* scroll, bool scrollToTop) {
    namespace ui = platform::ui;
    MyRGB primary = primaryColor();
    MyRGB background = backgroundColor();
    // With a 14-point line and rowPadding 4, a row is 22 high.
    float rowHeight = ImGui::GetTextLineHeight() + 2 * style.rowPadding;
    float columnWidth = 0;
    for (const std::string* l : labels)
        columnWidth = std::max(columnWidth, ui::textSize(*l).x + 2 * style.rowPadding);
    float n = static_cast<float>(labels.size());
    // For 3 labels, columnPadding 6, rowHeight 22 and spacing 4: 12 + 66 + 8 = 86. The max keeps
    // an empty list from getting a negative gap, so it is just the padding.
    float contentHeight =
        2 * style.columnPadding + n * rowHeight + std::max(0.0f, n - 1) * ui::defaultSpacing;
    // No higher than the room its popover has beside the control it belongs to.
    float height = ui::fitPopoverHeight(ui::scrollViewHeight(contentHeight, style.maxHeight));
    // The scrollbar's width is added only when the content is clipped.
    bool scrolls = contentHeight > height;
    float width =
        columnWidth + 2 * style.columnPadding + (scrolls ? ImGui::GetStyle().ScrollbarSize : 0);

    int chosen = -1;
    if (ui::beginScrollView(id, ImVec2(width, height), true)) {
        // The reset comes before the rows, so a row's scroll request in the same frame comes after
        // it.
        if (scrollToTop) ImGui::SetScrollY(0);
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        ImVec2 origin = window->DC.CursorPos + ImVec2(style.columnPadding, style.columnPadding);
        for (size_t i = 0; i < labels.size(); ++i) {
            // Row i starts i × (rowHeight + spacing) below the origin: with 22 and 4, row 2 starts
            // at 52.
            ImVec2 rowMin =
                origin + ImVec2(0, static_cast<float>(i) * (rowHeight + ui::defaultSpacing));
            ImRect row(rowMin, rowMin + ImVec2(columnWidth, rowHeight));
            ImGui::SetCursorScreenPos(rowMin);
            // The row is sized into the layout before ItemAdd, so clipped rows still extend the
            // content.
            ImGui::ItemSize(row);
            ImGuiID rowId = window->GetID(static_cast<int>(i)); // rows are identified by position
            // This runs before ItemAdd's clipping check, so a row outside the visible area can
            // still be brought into view.
            if (scroll != nullptr && scroll->wants(static_cast<int>(i)))
                ui::scrollToRect(row, 0.5f);
            if (!ImGui::ItemAdd(row, rowId)) continue;
            bool hovered = false, held = false;
            // The result is the row whose click completed in this frame.
            if (ImGui::ButtonBehavior(row, rowId, &hovered, &held)) chosen = static_cast<int>(i);
            bool hover = ui::pointerOver(row);
            window->DrawList->AddRectFilled(row.Min, row.Max,
                                            HighlightStyle(background, 1.2f).color(hover).color());
            // When given, `selected` must have a flag for every label index.
            ui::drawText(rowMin + ImVec2(style.rowPadding, style.rowPadding), *labels[i],
                         HighlightStyle(primary).color(hover).color(),
                         selected != nullptr && (*selected)[i] != 0);
        }
        // Bottom padding belongs to the content's height.
        ImGui::SetCursorScreenPos(origin + ImVec2(0, contentHeight - 2 * style.columnPadding));
        ImGui::Dummy(ImVec2(columnWidth, style.columnPadding));
    }
    // This is called whether or not beginScrollView succeeded.
    ui::endScrollView();
    // The result is -1 when nothing was clicked or the view was not shown.
    return chosen;
}

} // namespace tessivane::toolkit
