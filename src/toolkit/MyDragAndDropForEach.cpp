#include "toolkit/MyDragAndDropForEach.hpp"

namespace tessivane::toolkit::detail {

DragRowState& dragRow(ImGuiID rowId, const ImRect& rect, bool published) {
    auto& state = platform::ui::viewState<DragRowState>(rowId);
    if (published != state.lastPublished) {
        state.lastPublished = published;
        state.hover = published;
    }
    // Added after the row's controls, so they keep the presses that land on them.
    ImGui::ItemAdd(rect, rowId);
    bool hovered = false, held = false;
    ImGui::ButtonBehavior(rect, rowId, &hovered, &held, ImGuiButtonFlags_PressedOnClick);
    if (ImGui::IsItemActivated()) state.hoverAtPress = state.hover;
    return state;
}

} // namespace tessivane::toolkit::detail
