#pragma once
// Small drawing and hit-test helpers shared by the toolkit's views.
// Thread: the editor's thread, inside a frame.

#include <imgui.h>
#include <imgui_internal.h>

#include <string_view>

namespace tessivane::platform::ui {

// Whether the pointer is over `rect` in the window being drawn, whatever item is active
// (hover follows the pointer, as the platform's hover tracking does), and not over a
// window in front of it (a popover).
bool pointerOver(const ImRect& rect);

ImVec2 textSize(std::string_view text);

// Draws one line of text at `pos` in `color`, underlined in the same colour when asked,
// and records it under its text for tests.
void drawText(ImVec2 pos, std::string_view text, ImU32 color, bool underline = false);

// Draws a straight line of `width` whole pixels in its full colour. A horizontal or
// vertical line covers the pixel rows (columns) its centre falls in (a line at y = 10 or
// y = 10.5 covers row 10), never two rows at half the colour; slanted lines are smoothed.
void drawHairline(ImVec2 from, ImVec2 to, ImU32 color, float width = 1);

// Draws a filled and optionally outlined rounded rectangle (corner radius in points),
// snapped to whole pixels, the outline inside the rectangle.
void drawRoundedRect(const ImRect& rect, float radius, ImU32 fill, ImU32 outline, float lineWidth);

// Saves the layout cursor of the current window and puts it back, so that a widget of
// ImGui's own (a text field) can be placed inside a frame that is already laid out.
class LayoutSnapshot {
  public:
    LayoutSnapshot() : window_(ImGui::GetCurrentWindow()) {
        const ImGuiWindowTempData& dc = window_->DC;
        cursor_ = dc.CursorPos;
        prevLine_ = dc.CursorPosPrevLine;
        max_ = dc.CursorMaxPos;
        idealMax_ = dc.IdealMaxPos;
        currLineSize_ = dc.CurrLineSize;
        prevLineSize_ = dc.PrevLineSize;
        currBase_ = dc.CurrLineTextBaseOffset;
        prevBase_ = dc.PrevLineTextBaseOffset;
    }
    void restore() const {
        ImGuiWindowTempData& dc = window_->DC;
        dc.CursorPos = cursor_;
        dc.CursorPosPrevLine = prevLine_;
        dc.CursorMaxPos = max_;
        dc.IdealMaxPos = idealMax_;
        dc.CurrLineSize = currLineSize_;
        dc.PrevLineSize = prevLineSize_;
        dc.CurrLineTextBaseOffset = currBase_;
        dc.PrevLineTextBaseOffset = prevBase_;
    }

  private:
    ImGuiWindow* window_;
    ImVec2 cursor_, prevLine_, max_, idealMax_, currLineSize_, prevLineSize_;
    float currBase_, prevBase_;
};

// The colour of text and of single-colour images inside ("foreground colour").
inline ImU32 foregroundColor() {
    return ImGui::GetColorU32(ImGuiCol_Text);
}

template <class F> void withForegroundColor(ImU32 color, F&& content) {
    ImGui::PushStyleColor(ImGuiCol_Text, color);
    content();
    ImGui::PopStyleColor();
}

} // namespace tessivane::platform::ui
