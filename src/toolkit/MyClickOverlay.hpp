#pragma once
// Click counting: `MyClickOverlay` counts every single tap on the views it wraps, on a
// control or on an empty part, without taking the tap from the control, and publishes
// the count as the environment value `clicks`. The editor's root applies it once.
//
//   withClickOverlay([&] { rootView(); });
//   ... inside: if (clicks() != seen) { ... }
//
// A tap is a press and a release of the left button within the overlay's frame that
// did not turn into a drag. Taps inside popovers and alerts are not on the overlay's
// views and are not counted. The count is raised before the content is drawn, so a
// control that reacts to the same tap already sees the new count.
//
// Editor's thread, inside a frame.

#include "platform/ui/Context.hpp"
#include "platform/ui/Environment.hpp"

#include <cstdint>
#include <utility>

namespace tessivane::toolkit {

struct MyClickOverlayClicks {
    using Value = std::int64_t;
    static Value defaultValue() { return 0; }
};

inline std::int64_t clicks() {
    return platform::ui::environment<MyClickOverlayClicks>();
}

namespace detail {
struct ClickOverlayState {
    std::int64_t clicks = 0;
    ImRect rect;
    bool pressInside = false;
};
// Counts a tap that ended in this frame; returns the count.
std::int64_t countTap(ClickOverlayState& state);
} // namespace detail

template <class F> void MyClickOverlay(F&& content) {
    auto& state = platform::ui::viewState<detail::ClickOverlayState>(
        platform::ui::nextViewId("MyClickOverlay"));
    std::int64_t count = detail::countTap(state);
    platform::ui::withEnvironment<MyClickOverlayClicks>(count, [&] {
        ImGui::BeginGroup();
        std::forward<F>(content)();
        ImGui::EndGroup();
    });
    state.rect = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

// The view operation of the overlay (its modifier has no fields).
template <class F> void withClickOverlay(F&& content) {
    MyClickOverlay(std::forward<F>(content));
}

} // namespace tessivane::toolkit
