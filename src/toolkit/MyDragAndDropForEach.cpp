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

float ListRows::heightOf(std::size_t row) const {
    if (auto it = heights.find(row); it != heights.end()) return it->second;
    if (measuredCount == 0) return initialEstimate;
    return static_cast<float>(measuredSum / static_cast<double>(measuredCount));
}

void ListRows::measured(std::size_t row, float height) {
    auto [it, added] = heights.try_emplace(row, height);
    if (added) {
        measuredSum += height;
        ++measuredCount;
    } else if (it->second != height) {
        measuredSum += height - it->second;
        it->second = height;
    }
}

void ListRows::prune(std::size_t size) {
    if (heights.size() <= 2 * size + 64) return;
    heights.clear();
    measuredSum = 0;
    measuredCount = 0;
}

ListRows& listRows(ImGuiID listId) {
    return platform::ui::viewState<ListRows>(ImHashStr("##rows", 0, listId));
}

} // namespace tessivane::toolkit::detail
