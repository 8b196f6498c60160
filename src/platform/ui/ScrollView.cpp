/*
 * Wraps an ImGui child window as a scroll view; the scroll helpers act on the current window, so
 * they are called between `beginScrollView` and `endScrollView`.
 */
#include "platform/ui/ScrollView.hpp"

#include <imgui_internal.h>

#include <algorithm>

namespace tessivane::platform::ui {

bool beginScrollView(const char* id, ImVec2 size, bool showsIndicators) {
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoNav;
    if (!showsIndicators) flags |= ImGuiWindowFlags_NoScrollbar;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    // ImGui needs EndChild whatever BeginChild returns, so `endScrollView` is called even on
    // false.
    bool visible = ImGui::BeginChild(id, size, false, flags);
    ImGui::PopStyleVar();
    return visible;
}

void endScrollView() {
    ImGui::EndChild();
}

float scrollViewHeight(float contentHeight, float maxHeight) {
    return std::max(0.0f, std::min(contentHeight, maxHeight));
}

void scrollToLastItem(float anchor) {
    scrollToRect(ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()), anchor);
}

void scrollToRect(const ImRect& item, float anchor) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // Item at y 300, height 20, anchor 0.5, window at y 100: localY is 210, which is put at half
    // the visible height.
    float localY = item.Min.y + item.GetHeight() * anchor - window->Pos.y;
    ImGui::SetScrollFromPosY(localY, anchor);
}

} // namespace tessivane::platform::ui
