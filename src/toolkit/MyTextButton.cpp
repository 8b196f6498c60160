/*
 * Draws a padded, outlined text button and reports a tap in the frame it happens, running the
 * given action first.
 */
#include "toolkit/MyTextButton.hpp"

#include "platform/ui/Context.hpp"
#include "platform/ui/Drawing.hpp"
#include "toolkit/HighlightStyle.hpp"
#include "toolkit/Padding.hpp"

namespace tessivane::toolkit {

bool MyTextButton(const std::string& label, const std::function<void()>& action) {
    namespace ui = platform::ui;
    ImGuiID id = ui::nextViewId("MyTextButton");
    ImVec2 text = ui::textSize(label);
    // Example: a 30×13 label gives a 50×15 button, with 10 points on each side and 1 above and
    // below.
    ImVec2 size(text.x + 2 * textButtonPaddingH, text.y + 2 * textButtonPaddingV);
    PaddedFrame frame = paddedFrame(size);
    ImRect button(frame.inner, frame.inner + size);
    ImGui::ItemSize(frame.outer);
    // A clipped button adds no item, so it draws nothing and reports no tap.
    if (!ImGui::ItemAdd(button, id)) return false;

    bool hovered = false, held = false;
    bool pressed = ImGui::ButtonBehavior(button, id, &hovered, &held);
    bool hover = ui::pointerOver(button);
    MyRGB fill = HighlightStyle(backgroundColor()).color(hover);
    ui::drawRoundedRect(button, textButtonCornerRadius, fill.color(), secondaryColor().color(),
                        1.0f);
    ui::recordElement("MyTextButton:" + label, button, fill.color());
    ui::drawText(frame.inner + ImVec2(textButtonPaddingH, textButtonPaddingV), label,
                 primaryColor().color());
    // An empty action is skipped, but the tap is still returned.
    if (pressed && action) action();
    return pressed;
}

} // namespace tessivane::toolkit
