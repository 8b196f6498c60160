/*
 * Draws a catalogue image as a button: it lays out a padded frame, makes the frame's inner
 * rectangle the item that takes presses, tints the image by hover, and calls the action on a
 * press.
 */
#include "toolkit/MyIconButton.hpp"

#include "platform/ui/Context.hpp"
#include "platform/ui/Drawing.hpp"
#include "platform/ui/Images.hpp"
#include "toolkit/HighlightStyle.hpp"
#include "toolkit/Padding.hpp"

#include <algorithm>

namespace tessivane::toolkit {

bool MyIconButton(const IconImage& icon, const std::function<void()>& action) {
    namespace ui = platform::ui;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImGuiID id = ui::nextViewId("MyIconButton");
    ImVec2 imageSize = ui::imageNaturalSize(icon.name) * icon.scale;
    // Only the height is raised to the minimum, so a 12x10 image gives a 12x16 frame, with the
    // image centred 3 points below the frame's top.
    ImVec2 frameSize(imageSize.x, std::max(imageSize.y, iconButtonMinimumHeight));
    PaddedFrame frame = paddedFrame(frameSize);
    ImRect hit(frame.inner, frame.inner + frameSize);
    ImGui::ItemSize(frame.outer);
    // A clipped button is neither drawn nor pressable, and it reports false.
    if (!ImGui::ItemAdd(hit, id)) return false;

    bool hovered = false, held = false;
    bool pressed = ImGui::ButtonBehavior(hit, id, &hovered, &held);
    bool hover = ui::pointerOver(hit);
    MyRGB color = HighlightStyle(primaryColor()).color(hover);
    ImVec2 imageMin = hit.GetCenter() - imageSize * 0.5f;
    ui::drawImage(window->DrawList, icon.name, ImRect(imageMin, imageMin + imageSize),
                  color.color());
    ui::recordElement(icon.name, hit, color.color());
    // The action runs only after the image is drawn and recorded.
    if (pressed && action) action();
    return pressed;
}

} // namespace tessivane::toolkit
