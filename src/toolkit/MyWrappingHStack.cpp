/*
 * Lays out up to six child views from left to right and starts a new line when a view would pass
 * the width. Sizes measured while drawing reach the per-view state only through posted changes, so
 * each frame places its children with sizes stored in earlier frames. The width in use is the
 * offered width, capped by the content width when maxContent is set. It is posted the same way and
 * feeds the total height, while offsets take this frame's width. The whole block is then reserved
 * as one item at the origin.
 */
#include "toolkit/MyWrappingHStack.hpp"

#include "platform/ui/Context.hpp"

#include <algorithm>

namespace tessivane::toolkit {

// Walks views 1 to k and starts a new line when spacing plus x plus that view's width exceeds
// width; x advances only past views before k. Example: with sx 4, widths 50 and 60 and width 100,
// view 2 checks 4 + 54 + 60 = 118 > 100, so it lands at (0, view 2's height + sy).
std::pair<double, double> MyWrappingHStackLayout::offsetOfView(int k, double sx, double sy,
                                                               double width) const {
    double x = 0, y = 0;
    for (int i = 1; i <= k; ++i) {
        const Size2& s = sizes[static_cast<size_t>(i - 1)];
        if (sx + x + s.width > width) {
            y = y + s.height + sy;
            x = 0;
        }
        if (i < k) x = x + sx + s.width;
    }
    return {x, y};
}

double MyWrappingHStackLayout::totalHeight(double sx, double sy, double storedWidth) const {
    double height = sizes[0].height, x = 0;
    for (const Size2& s : sizes) {
        if (sx + x + s.width > storedWidth) {
            height = height + s.height + sy;
            x = 0;
        }
        x = x + sx + s.width;
    }
    return height;
}

// Every slot counts here, so an empty slot still adds sx.
double MyWrappingHStackLayout::maxWidth(double sx) const {
    double total = 0;
    for (const Size2& s : sizes)
        total += s.width + sx;
    return total;
}

namespace {
struct StackState {
    MyWrappingHStackLayout layout;
    double screenWidth = 0;
};
} // namespace

void MyWrappingHStackImpl(Size spacing, bool maxContent, const std::array<WrappingSlot, 6>& views) {
    namespace ui = platform::ui;
    ImGuiID id = ui::nextViewId("MyWrappingHStack");
    auto& state = ui::viewState<StackState>(id);
    const double sx = spacing.width, sy = spacing.height;
    ImGui::PushOverrideID(id);

    ImVec2 origin = ImGui::GetCursorScreenPos();
    double offered = ImGui::GetContentRegionAvail().x;
    double width = offered;
    // With maxContent, the width is capped at the stored sum of slot widths and spacing, so a
    // short row doesn't claim the whole line.
    if (maxContent) width = std::min(offered, state.layout.maxWidth(sx));
    if (width != state.screenWidth) {
        ui::postStateChange<StackState>(id, [width](StackState& s) { s.screenWidth = width; });
    }

    for (size_t i = 0; i < views.size(); ++i) {
        auto [x, y] = i == 0 ? std::pair<double, double>{0, 0}
                             : state.layout.offsetOfView(static_cast<int>(i + 1), sx, sy, width);
        ImGui::SetCursorScreenPos(origin + ImVec2(static_cast<float>(x), static_cast<float>(y)));
        ImGui::PushID(static_cast<int>(i));
        ImGui::BeginGroup();
        if (views[i]) views[i]();
        ImGui::EndGroup();
        ImGui::PopID();
        ImVec2 measured = views[i] ? ImGui::GetItemRectSize() : ImVec2(0, 0);
        MyWrappingHStackLayout::Size2 size{measured.x, measured.y};
        if (!(size == state.layout.sizes[i])) {
            ui::postStateChange<StackState>(id,
                                            [i, size](StackState& s) { s.layout.sizes[i] = size; });
        }
    }

    double height = state.layout.totalHeight(sx, sy, state.screenWidth);
    ImGui::SetCursorScreenPos(origin);
    ImRect frame(origin, origin + ImVec2(static_cast<float>(width), static_cast<float>(height)));
    ImGui::ItemSize(frame);
    // The frame is reserved after the children are placed, so the cursor ends up below the whole
    // block, sized from width and the stored height.
    ImGui::ItemAdd(frame, 0);
    ImGui::PopID();
}

} // namespace tessivane::toolkit
