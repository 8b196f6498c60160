#include "toolkit/MyDragAndDropForEach.hpp"

#include "toolkit/HighlightStyle.hpp"
#include "toolkit/Palette.hpp"

#include <algorithm>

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

bool textDragActive() {
    const ImGuiPayload* payload = ImGui::GetDragDropPayload();
    return payload && payload->IsDataType(platform::ui::plainTextType);
}

DraggedRowMark::DraggedRowMark(bool marked) : marked_(marked) {
    if (!marked_) return;
    list_ = ImGui::GetWindowDrawList();
    splitter_.Split(list_, 2);
    splitter_.SetCurrentChannel(list_, 1);
}

DraggedRowMark::~DraggedRowMark() {
    if (marked_) splitter_.Merge(list_);
}

void DraggedRowMark::finish(const ImRect& row) {
    if (!marked_) return;
    ImDrawList* list = list_;
    splitter_.SetCurrentChannel(list, 0);
    // A lighter background than a hovered list row's, framed in the border colour; inside
    // the row's width, which reaches the edges of the scroll view.
    ImRect frame(row.Min - ImVec2(0, 2), row.Max + ImVec2(0, 2));
    platform::ui::drawRoundedRect(frame, 4,
                                  HighlightStyle(backgroundColor(), 1.5f).color(true).color(),
                                  palette().borders.color(), 1);
    splitter_.Merge(list);
    platform::ui::recordElement("MyDragAndDropForEach.dragged", frame, palette().borders.color());
    marked_ = false;
}

void scrollWhileDraggingNearAnEdge() {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImGuiIO& io = ImGui::GetIO();
    const ImRect view = window->InnerRect;
    const float y = io.MousePos.y;
    if (y == -FLT_MAX || view.GetHeight() <= 0) return; // the pointer left the editor
    float depth = 0; // how far into the band (1 = at the edge or beyond); the sign is the way
    if (y < view.Min.y + autoScrollBand)
        depth = -std::min(1.0f, (view.Min.y + autoScrollBand - y) / autoScrollBand);
    else if (y > view.Max.y - autoScrollBand)
        depth = std::min(1.0f, (y - (view.Max.y - autoScrollBand)) / autoScrollBand);
    if (depth == 0) return;
    const float speed =
        autoScrollMinSpeed + (autoScrollMaxSpeed - autoScrollMinSpeed) * std::abs(depth);
    const float target = std::clamp(window->Scroll.y + (depth < 0 ? -speed : speed) * io.DeltaTime,
                                    0.0f, window->ScrollMax.y);
    if (target == window->Scroll.y) return; // at the end already: nothing to wait for
    ImGui::SetScrollY(window, target);
    platform::ui::setNeedsDisplay(); // the pointer may rest: frames go on without input
}

ListRows& listRows(ImGuiID listId) {
    return platform::ui::viewState<ListRows>(ImHashStr("##rows", 0, listId));
}

} // namespace tessivane::toolkit::detail
