#include "platform/ui/Popover.hpp"

#include <algorithm>
#include <cstdio>

namespace tessivane::platform::ui {

void Popover(ImGuiID id, const ImRect& anchor, ArrowEdge arrowEdge, const PopoverStyle& style,
             const std::function<void()>& content, const std::function<void()>& onDismissRequest) {
    char name[32];
    std::snprintf(name, sizeof name, "##popover%08x", id);
    ImGuiIO& io = ImGui::GetIO();

    // Place it from last frame's size: centred on the anchor, kept inside the display.
    ImVec2 size(0, 0);
    if (ImGuiWindow* previous = ImGui::FindWindowByName(name)) size = previous->Size;
    float x = anchor.GetCenter().x - size.x * 0.5f;
    x = std::clamp(x, 0.0f, std::max(0.0f, io.DisplaySize.x - size.x));
    // The edge asked for is a preference, as on the platform: a popover that does not
    // fit on that side of the anchor opens on the other side when there is more room
    // there, and it always stays inside the display, so every row of a list can be reached.
    const float below = io.DisplaySize.y - anchor.Max.y - popoverArrowSize;
    const float above = anchor.Min.y - popoverArrowSize;
    if (arrowEdge == ArrowEdge::top && size.y > below && above > below)
        arrowEdge = ArrowEdge::bottom;
    else if (arrowEdge == ArrowEdge::bottom && size.y > above && below > above)
        arrowEdge = ArrowEdge::top;
    float y = arrowEdge == ArrowEdge::top ? anchor.Max.y + popoverArrowSize
                                          : anchor.Min.y - popoverArrowSize - size.y;
    y = std::clamp(y, 0.0f, std::max(0.0f, io.DisplaySize.y - size.y));
    ImGui::SetNextWindowPos(ImVec2(x, y));

    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::ColorConvertU32ToFloat4(style.fill));
    ImGui::PushStyleColor(ImGuiCol_Border, ImGui::ColorConvertU32ToFloat4(style.border));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 6.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    constexpr ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings |
        ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoNav |
        ImGuiWindowFlags_NoFocusOnAppearing;
    bool wasShown = false;
    if (ImGuiWindow* previous = ImGui::FindWindowByName(name)) wasShown = previous->WasActive;
    ImGui::Begin(name, nullptr, flags);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImGui::BringWindowToDisplayFront(window);

    // The arrow, outside the window's own rectangle.
    {
        ImDrawList* list = window->DrawList;
        list->PushClipRectFullScreen();
        float cx = std::clamp(anchor.GetCenter().x, window->Pos.x + 10,
                              window->Pos.x + window->Size.x - 10);
        float edge = arrowEdge == ArrowEdge::top ? window->Pos.y : window->Pos.y + window->Size.y;
        float tip = arrowEdge == ArrowEdge::top ? edge - popoverArrowSize : edge + popoverArrowSize;
        ImVec2 a(cx - popoverArrowSize, edge), b(cx + popoverArrowSize, edge), c(cx, tip);
        list->AddTriangleFilled(a, b, c, style.fill);
        list->AddLine(a, c, style.border);
        list->AddLine(c, b, style.border);
        list->PopClipRect();
    }

    content();

    // A click outside the popover and its anchor asks to dismiss it. A popover that was
    // not on screen yet cannot be clicked outside of.
    bool clicked = ImGui::IsMouseClicked(ImGuiMouseButton_Left) ||
                   ImGui::IsMouseClicked(ImGuiMouseButton_Right);
    bool inside = window->Rect().Contains(io.MousePos) || anchor.Contains(io.MousePos);
    ImGui::End();
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(2);
    // Escape asks to dismiss it too, as the platform's popovers do.
    bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    if (wasShown && ((clicked && !inside) || escape) && onDismissRequest) onDismissRequest();
}

} // namespace tessivane::platform::ui
