#include "platform/ui/Popover.hpp"

#include "platform/ui/Context.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tessivane::platform::ui {

namespace {

// Frames a new popover takes to find its size and place.
constexpr int popoverSettleFrames = 3;

// The popover whose content is being drawn (innermost), for `fitPopoverHeight`.
struct OpenPopover {
    float maxHeight = 0;
    float wanted = 0; // the largest wish of this frame
    bool asked = false;
};
thread_local OpenPopover* openPopover = nullptr;

// A popover is never squeezed below this (a tiny editor), even if it must then cover
// part of its anchor to stay on screen.
constexpr float minimumHeight = 40;

} // namespace

PopoverPlacement placePopover(const ImRect& anchor, ArrowEdge preferred, ImVec2 size,
                              ImVec2 display) {
    const float gap = popoverArrowSize;
    const float below = display.y - popoverScreenMargin - (anchor.Max.y + gap);
    const float above = anchor.Min.y - gap - popoverScreenMargin;
    const float preferredRoom = preferred == ArrowEdge::top ? below : above;
    const float otherRoom = preferred == ArrowEdge::top ? above : below;
    ArrowEdge edge = preferred;
    if (size.y > preferredRoom && otherRoom > preferredRoom)
        edge = preferred == ArrowEdge::top ? ArrowEdge::bottom : ArrowEdge::top;
    const float room = edge == ArrowEdge::top ? below : above;
    float maxHeight = room;
    if (size.y > room) maxHeight = std::max(room, std::min(minimumHeight, display.y));
    const float height = std::min(size.y, maxHeight);

    float x = anchor.GetCenter().x - size.x * 0.5f;
    x = std::clamp(x, 0.0f, std::max(0.0f, display.x - size.x));
    float y = edge == ArrowEdge::top ? anchor.Max.y + gap : anchor.Min.y - gap - height;
    y = std::clamp(y, 0.0f, std::max(0.0f, display.y - height)); // only when squeezed
    return {ImVec2(std::floor(x + 0.5f), std::floor(y + 0.5f)), edge, maxHeight};
}

float fitPopoverHeight(float height) {
    if (!openPopover) return height;
    openPopover->asked = true;
    openPopover->wanted = std::max(openPopover->wanted, height);
    return std::min(height, openPopover->maxHeight);
}

void Popover(ImGuiID id, const ImRect& anchor, ArrowEdge arrowEdge, const PopoverStyle& style,
             const std::function<void()>& content, const std::function<void()>& onDismissRequest) {
    char name[32];
    std::snprintf(name, sizeof name, "##popover%08x", id);
    ImGuiIO& io = ImGui::GetIO();
    const ImGuiID wantedKey = ImHashStr("wanted height");

    // Placed from last frame's size and wish; a new popover is hidden in its first frame
    // while ImGui measures it.
    ImVec2 size(0, 0);
    bool wasShown = false;
    if (ImGuiWindow* previous = ImGui::FindWindowByName(name)) {
        wasShown = previous->WasActive;
        size = previous->Size;
        // What the content would take unconstrained: its own wish, else its laid-out size.
        float wanted = previous->StateStorage.GetFloat(wantedKey, -1);
        size.y = wanted >= 0 ? wanted : previous->ContentSizeIdeal.y;
    }
    PopoverPlacement place = placePopover(anchor, arrowEdge, size, io.DisplaySize);
    ImGui::SetNextWindowPos(place.position);
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, place.maxHeight));

    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::ColorConvertU32ToFloat4(style.fill));
    ImGui::PushStyleColor(ImGuiCol_Border, ImGui::ColorConvertU32ToFloat4(style.border));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 6.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    constexpr ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize |
        ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoFocusOnAppearing;
    ImGui::Begin(name, nullptr, flags);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImGui::BringWindowToDisplayFront(window);

    // The arrow, outside the window's own rectangle, its tip at the anchor's edge.
    {
        ImDrawList* list = window->DrawList;
        list->PushClipRectFullScreen();
        float cx = std::clamp(std::floor(anchor.GetCenter().x) + 0.5f, window->Pos.x + 10,
                              window->Pos.x + window->Size.x - 10);
        bool top = place.arrowEdge == ArrowEdge::top;
        float edge = top ? window->Pos.y + 1 : window->Pos.y + window->Size.y - 1;
        float tip = top ? window->Pos.y - popoverArrowSize : edge + popoverArrowSize + 1;
        ImVec2 a(cx - popoverArrowSize, edge), b(cx + popoverArrowSize, edge), c(cx, tip);
        list->AddTriangleFilled(a, b, c, style.fill);
        list->AddLine(a, c, style.border);
        list->AddLine(c, b, style.border);
        list->PopClipRect();
        recordElement("Popover.arrow", ImRect(ImMin(c, a), ImMax(c, b)), style.border);
    }

    OpenPopover open{place.maxHeight};
    {
        // Put back even when the content throws (the frame then ends early).
        struct Scope {
            OpenPopover* outer;
            ~Scope() { openPopover = outer; }
        } scope{openPopover};
        openPopover = &open;
        content();
    }
    window->StateStorage.SetFloat(wantedKey, open.asked ? open.wanted : -1);
    // ImGui sizes the window from what its content took a frame earlier, and we place it
    // from that size a frame later still: a new popover settles over its first frames.
    const ImGuiID framesKey = ImHashStr("frames shown");
    const int framesShown = wasShown ? window->StateStorage.GetInt(framesKey, 0) + 1 : 0;
    window->StateStorage.SetInt(framesKey, framesShown);
    if (framesShown < popoverSettleFrames)
        if (Context* context = Context::current()) context->noteStatePosted();

    // A click outside the popover and its anchor asks to dismiss it. A popover that was
    // not on screen yet cannot be clicked outside of.
    bool clicked = ImGui::IsMouseClicked(ImGuiMouseButton_Left) ||
                   ImGui::IsMouseClicked(ImGuiMouseButton_Right);
    bool inside = window->Rect().Contains(io.MousePos) || anchor.Contains(io.MousePos);
    recordElement("Popover", window->Rect(), style.fill);
    ImGui::End();
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(2);
    // Escape asks to dismiss it too, as the platform's popovers do.
    bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    if (wasShown && ((clicked && !inside) || escape) && onDismissRequest) onDismissRequest();
}

} // namespace tessivane::platform::ui
