#pragma once
// A row of up to six views that moves a view to a new line when it no longer fits.
// Each child's size and the offered width are measured while drawing and stored as view
// state through posts to the main queue (never during the layout itself); an unchanged
// measurement posts nothing, so a settled row causes no further frames. Offsets use the
// width offered now; the height and the width limit use the stored values, one update
// behind.
//
//   MyWrappingHStack(wrappingHStackSpacing, true,
//       [&] { TypeView(...); }, [&] { ChannelView(...); }, [&] { DelayView(...); });
//
// Editor's thread, inside a frame.

#include "toolkit/Geometry.hpp"

#include <array>
#include <functional>
#include <utility>

namespace tessivane::toolkit {

struct MyWrappingHStackLayout {
    struct Size2 {
        double width = 0;
        double height = 0;
        bool operator==(const Size2&) const = default;
    };
    std::array<Size2, 6> sizes{};

    // Offset of view k (1 to 6; view 1 is always at 0, 0) for the available width.
    std::pair<double, double> offsetOfView(int k, double sx, double sy, double width) const;
    // Height of the wrapped block for the stored width.
    double totalHeight(double sx, double sy, double storedWidth) const;
    // The width limit with maxContent: the sum of (wᵢ + sx) over all six slots.
    double maxWidth(double sx) const;
};

using WrappingSlot = std::function<void()>;

// The slots in order; an empty function is an empty slot.
void MyWrappingHStackImpl(Size spacing, bool maxContent, const std::array<WrappingSlot, 6>& views);

template <class... Views> void MyWrappingHStack(Size spacing, bool maxContent, Views&&... views) {
    static_assert(sizeof...(Views) >= 1 && sizeof...(Views) <= 6, "one to six views");
    std::array<WrappingSlot, 6> slots{WrappingSlot(std::forward<Views>(views))...};
    MyWrappingHStackImpl(spacing, maxContent, slots);
}

} // namespace tessivane::toolkit
