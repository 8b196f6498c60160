/*
 * Draws a centred modal popup each frame whose open state follows isPresented: it opens when the
 * flag turns true and closes from inside when it turns false. Title, message and button are
 * recorded as elements with their rectangles, and Return or keypad Enter counts as a press.
 */
#include "platform/ui/Alert.hpp"

#include "platform/ui/Context.hpp"
#include "platform/ui/Drawing.hpp"

#include <algorithm>

namespace tessivane::platform::ui {

void Alert(const char* id, bool isPresented, const std::string& title, const std::string& message,
           const std::string& buttonLabel, const std::function<void()>& onButton) {
    // The id scope keeps the fixed popup name of one alert apart from that of another with a
    // different id.
    ImGui::PushID(id);
    const char* popupId = "##alert";
    bool open = ImGui::IsPopupOpen(popupId);
    if (isPresented && !open) ImGui::OpenPopup(popupId);

    ImGuiIO& io = ImGui::GetIO();
    // The popup is set to the display's centre, pivot at its middle, on every frame, so it stays
    // centred as its auto-sized box changes.
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::PushStyleColor(ImGuiCol_PopupBg, IM_COL32(0x2c, 0x2c, 0x2e, 0xff));
    ImGui::PushStyleColor(ImGuiCol_Border, IM_COL32(0x55, 0x55, 0x55, 0xff));
    ImGui::PushStyleColor(ImGuiCol_ModalWindowDimBg, IM_COL32(0, 0, 0, 0x70));
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0xee, 0xee, 0xee, 0xff));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(20, 16));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 10.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 8));
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar |
                                       ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings;
    if (ImGui::BeginPopupModal(popupId, nullptr, flags)) {
        // The flag turned false while the popup is still open, so it is closed from inside, where
        // CloseCurrentPopup acts on this popup.
        if (!isPresented) {
            ImGui::CloseCurrentPopup();
        } else {
            Context* context = Context::current();
            // The wrap width is the display width less 80, kept between 160 and 300: a 400-wide
            // display gives 300, a 200-wide one 160.
            float wrap = std::min(300.0f, std::max(160.0f, io.DisplaySize.x - 80));
            ImGui::PushFont(context->fonts().font(TextStyle::headline));
            // The title is measured at the wrap width, so the recorded rectangle from its top-left
            // corner matches the wrapped text.
            ImVec2 titleSize = ImGui::CalcTextSize(title.c_str(), nullptr, false, wrap);
            ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
            ImGui::TextUnformatted(title.c_str());
            ImGui::PopFont();
            recordElement(title,
                          ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMin() + titleSize),
                          foregroundColor());
            ImGui::PushFont(context->fonts().font(TextStyle::subheadline));
            ImGui::TextUnformatted(message.c_str());
            ImGui::PopFont();
            recordElement(message, ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()),
                          foregroundColor());
            ImGui::PopTextWrapPos();

            ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0x0a, 0x60, 0xd8, 0xff));
            ImGui::PushStyleColor(ImGuiCol_ButtonHovered, IM_COL32(0x2a, 0x78, 0xe8, 0xff));
            ImGui::PushStyleColor(ImGuiCol_ButtonActive, IM_COL32(0x08, 0x50, 0xb8, 0xff));
            ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(10, 3));
            ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 5.0f);
            bool pressed =
                ImGui::Button(buttonLabel.c_str(), ImVec2(std::max(wrap, titleSize.x), 0));
            recordElement(buttonLabel, ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()),
                          foregroundColor());
            // With repeat false, a held key presses once rather than on every repeat.
            pressed |= ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                       ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
            // These pops undo only the button's two vars and three colours. The outer pushes are
            // popped after EndPopup, outside the branch, because they were made whether or not the
            // popup began.
            ImGui::PopStyleVar(2);
            ImGui::PopStyleColor(3);
            if (pressed) {
                ImGui::CloseCurrentPopup();
                if (onButton) onButton();
            }
        }
        ImGui::EndPopup();
    }
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(4);
    ImGui::PopID();
}

} // namespace tessivane::platform::ui
