/*
 * Draws a picker row: an optional caption, a tappable value label with an arrow icon and, while
 * open, a popover holding the option column. The open flag, the scroll request and the
 * scroll-to-top flag persist per view id across frames. A tap on the value opens the list and
 * requests a scroll to the first selected row, or to -1 when no option is selected. The popover's
 * dismiss callback or a chosen row closes it again. Returns the row tapped in this frame or -1,
 * and the caller applies the value.
 */
#include "toolkit/MyPicker.hpp"

#include "platform/ui/Context.hpp"
#include "platform/ui/Drawing.hpp"
#include "platform/ui/Images.hpp"
#include "platform/ui/Popover.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/Spacing.hpp"
#include "toolkit/HighlightStyle.hpp"
#include "toolkit/OptionColumn.hpp"
#include "toolkit/Padding.hpp"

#include <algorithm>

namespace tessivane::toolkit {

namespace {

// Kept per picker across frames through viewState; scrollToTop records that the open request had
// no selected row to aim at.
struct PickerState {
    bool showOptions = false;
    platform::ui::ScrollRequest scroll;
    bool scrollToTop = false;
};

// The top-scroll flag is passed only while the scroll request still has frames left, so it lapses
// together with the request.
int drawList(PickerState& state, const std::vector<const std::string*>& labels,
             const std::vector<char>& selected) {
    // A short editor (a host's 250-point view) gets a shorter list: the popover keeps to
    // the room beside the picker.
    return OptionColumn("##list", labels, &selected,
                        {pickerRowPadding, platform::ui::popoverColumnPadding, pickerListMaxHeight},
                        &state.scroll, state.scrollToTop && state.scroll.framesLeft > 0);
}

} // namespace

int MyPickerImpl(const std::optional<std::string>& label,
                 const std::vector<const std::string*>& optionLabels,
                 const std::vector<char>& selected, const std::string& valueLabel) {
    namespace ui = platform::ui;
    ImGuiID id = ui::nextViewId("MyPicker");
    auto& state = ui::viewState<PickerState>(id);
    // Scopes "##value" and the list's ids under this picker's id so that two pickers in one window
    // don't collide; the PopID at the end must match it.
    ImGui::PushOverrideID(id);

    std::string caption = label ? *label + ":" : std::string();
    ImVec2 captionSize = label ? ui::textSize(caption) : ImVec2(0, 0);
    ImVec2 valueText = ui::textSize(valueLabel);
    float arrow = ui::imageNaturalSize("icon-arrow-down").x * pickerArrowScale;
    // Example: a 40×14 label and an arrow image 16 wide scaled by 0.7 (11.2) give a value area of
    // 40 + 2 + 11.2 = 53.2 by max(14, 11.2) = 14.
    ImVec2 valueSize(valueText.x + pickerSpacing + arrow, std::max(valueText.y, arrow));
    float rowHeight = std::max(captionSize.y, valueSize.y);
    // Without a label the caption takes no width, so the value starts at the frame's inner left
    // edge.
    float captionWidth = label ? captionSize.x + pickerSpacing : 0;
    PaddedFrame frame = paddedFrame(ImVec2(captionWidth + valueSize.x, rowHeight));
    ImGui::ItemSize(frame.outer);

    if (label)
        ui::drawText(frame.inner + ImVec2(0, (rowHeight - captionSize.y) * 0.5f), caption,
                     secondaryColor().color());
    ImVec2 valueMin = frame.inner + ImVec2(captionWidth, (rowHeight - valueSize.y) * 0.5f);
    ImRect valueRect(valueMin, valueMin + valueSize);
    ImGuiID valueId = ImGui::GetID("##value");
    int chosen = -1;
    if (ImGui::ItemAdd(valueRect, valueId)) {
        bool hovered = false, held = false;
        // The !showOptions guard keeps a tap while the list is open from issuing a new scroll
        // request.
        if (ImGui::ButtonBehavior(valueRect, valueId, &hovered, &held) && !state.showOptions) {
            state.showOptions = true;
            // `selected` holds 0 or 1 per option, and the first 1 is the row to scroll to; for
            // example {0,0,1,1} gives row 2.
            auto firstSelected = std::find(selected.begin(), selected.end(), 1);
            state.scrollToTop = firstSelected == selected.end();
            state.scroll.request(
                state.scrollToTop ? -1 : static_cast<int>(firstSelected - selected.begin()));
        }
        MyRGB foreground = HighlightStyle(primaryColor()).color(ui::pointerOver(valueRect));
        ui::drawText(ImVec2(valueMin.x, valueMin.y + (valueSize.y - valueText.y) * 0.5f),
                     valueLabel, foreground.color(), true);
        const char* image = state.showOptions ? "icon-picker-open" : "icon-arrow-down";
        ImVec2 arrowMin(valueMin.x + valueText.x + pickerSpacing,
                        valueMin.y + (valueSize.y - arrow) * 0.5f);
        ui::drawImage(ImGui::GetWindowDrawList(), image,
                      ImRect(arrowMin, arrowMin + ImVec2(arrow, arrow)), foreground.color());
        ui::recordElement(image, ImRect(arrowMin, arrowMin + ImVec2(arrow, arrow)),
                          foreground.color());
    }

    if (state.showOptions) {
        ui::PopoverStyle style;
        style.fill = backgroundColor().color();
        ui::Popover(
            id, valueRect, ui::ArrowEdge::top, style,
            [&] { chosen = drawList(state, optionLabels, selected); },
            [&] { state.showOptions = false; });
        // Called once per open frame, after the list has drawn, so framesLeft counts down and the
        // top-scroll flag in drawList expires.
        state.scroll.frameDone();
        // A chosen row closes the list in the same frame that returns its index.
        if (chosen >= 0) state.showOptions = false;
    }
    ImGui::PopID();
    return chosen;
}

} // namespace tessivane::toolkit
