#include "toolkit/MyClickOverlay.hpp"

namespace tessivane::toolkit::detail {

std::int64_t countTap(ClickOverlayState& state) {
    ImGuiIO& io = ImGui::GetIO();
    // Only a press on this window (not on a popover or an alert in front) counts.
    bool overWindow = ImGui::IsWindowHovered(ImGuiHoveredFlags_RootAndChildWindows |
                                             ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left))
        state.pressInside = overWindow && state.rect.Contains(io.MousePos);
    if (ImGui::IsMouseReleased(ImGuiMouseButton_Left) && state.pressInside) {
        state.pressInside = false;
        float threshold = io.MouseDragThreshold;
        if (io.MouseDragMaxDistanceSqr[ImGuiMouseButton_Left] <= threshold * threshold) {
            // Wraps after the largest value instead of overflowing: every tap stays a change.
            state.clicks = static_cast<std::int64_t>(static_cast<std::uint64_t>(state.clicks) + 1);
        }
    }
    return state.clicks;
}

} // namespace tessivane::toolkit::detail
