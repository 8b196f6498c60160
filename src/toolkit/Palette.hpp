#pragma once
// The editor's fixed dark palette, the colour and padding values of the view
// environment, and the operations that set them for the views drawn inside.
//
//   toolkit::inputColor(palette().channelInput, [&] { MyPicker(...); });
//   toolkit::withBackgroundColor(palette().background, [&] { rootView(); });
//
// Everything here runs on the editor's thread.

#include "platform/ui/Environment.hpp"
#include "toolkit/Geometry.hpp"
#include "toolkit/MyRGB.hpp"

#include <utility>

namespace tessivane::toolkit {

struct Palette {
    MyRGB background{0x1e, 0x1e, 0x1e};
    MyRGB primaryText{0xdd, 0xdd, 0xdd};
    MyRGB secondaryText{0x99, 0x99, 0x99};
    MyRGB borders{0x44, 0x44, 0x44};
    MyRGB typeInput{0xdd, 0xdd, 0xdd};
    MyRGB typeInputSecondaryColor{0x99, 0x99, 0x99};
    MyRGB channelInput{0x75, 0xaf, 0xf3};
    MyRGB channelInputSecondaryColor{0x52, 0x84, 0xbf};
    MyRGB midi2dByteInput{0xbc, 0xf3, 0x75};
    MyRGB midi2dByteInputSecondaryColor{0x9c, 0xbf, 0x52};
    MyRGB midi3dByteInput{0xf3, 0x75, 0xb9};
    MyRGB midi3dByteInputSecondaryColor{0xbf, 0x52, 0x6c};
    MyRGB triggerInput{0xb4, 0x75, 0xf3};
    MyRGB triggerInputSecondaryColor{0x8f, 0x52, 0xbf};
    MyRGB delayInput{0x75, 0xf3, 0xd5};
    MyRGB delayInputSecondaryColor{0x52, 0xbf, 0xac};

    bool operator==(const Palette&) const = default;
};

// Environment keys.
struct PaletteKey {
    using Value = Palette;
    static Value defaultValue() { return Palette{}; }
};
struct MyPrimaryColor {
    using Value = MyRGB;
    static Value defaultValue() { return MyRGB{0, 0, 0}; }
};
struct MySecondaryColor {
    using Value = MyRGB;
    static Value defaultValue() { return MyRGB{0x11, 0x11, 0x11}; }
};
struct MyBackground {
    using Value = MyRGB;
    static Value defaultValue() { return MyRGB{0xff, 0xff, 0xff}; }
};
struct MyPaddingKey {
    using Value = EdgeInsets;
    static Value defaultValue() { return EdgeInsets{}; }
};

// Environment readers.
inline Palette palette() {
    return platform::ui::environment<PaletteKey>();
}
inline MyRGB primaryColor() {
    return platform::ui::environment<MyPrimaryColor>();
}
inline MyRGB secondaryColor() {
    return platform::ui::environment<MySecondaryColor>();
}
inline MyRGB backgroundColor() {
    return platform::ui::environment<MyBackground>();
}
inline EdgeInsets padding() {
    return platform::ui::environment<MyPaddingKey>();
}

// The secondary-colour rule: RRGGBB − 0x111111 as one 24-bit subtraction (a borrow
// passes into the next channel); black for colours below 0x111111, which no caller
// gives, so that the operation is total.
constexpr MyRGB secondaryColorFor(MyRGB primary) {
    std::uint32_t n = primary.number();
    return n < 0x111111 ? MyRGB{0, 0, 0} : MyRGB::fromNumber(n - 0x111111);
}

// For the views drawn by `content`: primaryColor is c, secondaryColor the rule's result.
template <class F> decltype(auto) inputColor(MyRGB c, F&& content) {
    platform::ui::EnvironmentScope<MyPrimaryColor> primary(c);
    platform::ui::EnvironmentScope<MySecondaryColor> secondary(secondaryColorFor(c));
    return std::forward<F>(content)();
}

template <class F> decltype(auto) withBackgroundColor(MyRGB c, F&& content) {
    return platform::ui::withEnvironment<MyBackground>(c, std::forward<F>(content));
}

template <class F> decltype(auto) withPadding(EdgeInsets insets, F&& content) {
    return platform::ui::withEnvironment<MyPaddingKey>(insets, std::forward<F>(content));
}

} // namespace tessivane::toolkit
