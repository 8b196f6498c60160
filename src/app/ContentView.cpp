/*
 * Measures and draws the notice view. idealSize lays the notice out with the body font of a
 * temporary UI context and adds the padding on both sides. body fills the available region with
 * the background colour and centres the notice in that region.
 */
#include "app/ContentView.hpp"

#include "platform/ui/Context.hpp"
#include "platform/ui/Drawing.hpp"
#include "platform/ui/Spacing.hpp"

#include <cmath>

namespace tessivane::app {

using platform::ui::defaultPadding;

ImVec2 ContentView::idealSize() {
    // A context of its own only to measure with the real font, before any window exists.
    platform::ui::Context measuring;
    ImFont* font = measuring.fonts().font(platform::ui::TextStyle::body);
    ImVec2 text = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, noticeText);
    return ImVec2(std::ceil(text.x + 2 * defaultPadding), std::ceil(text.y + 2 * defaultPadding));
}

void ContentView::body() const {
    ImVec2 origin = ImGui::GetCursorScreenPos();
    ImVec2 size = ImGui::GetContentRegionAvail();
    ImGui::GetWindowDrawList()->AddRectFilled(origin, origin + size, windowBackground);
    ImVec2 text = platform::ui::textSize(noticeText);
    // The text is centred, but it never sits nearer than the padding to the left or top edge. A
    // 300-wide text in a 200-wide region gives max(padding, -50), so the text starts at the
    // padding and overflows to the right.
    ImVec2 at(origin.x + std::max(defaultPadding, (size.x - text.x) * 0.5f),
              origin.y + std::max(defaultPadding, (size.y - text.y) * 0.5f));
    platform::ui::drawText(at, noticeText, textColor);
}

} // namespace tessivane::app
