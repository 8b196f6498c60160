#pragma once
// One colour of the editor: three 8-bit channels, drawn opaque in sRGB as r/255, g/255,
// b/255. Its 24-bit number RRGGBB serves the secondary-colour rule only.

#include <imgui.h>

#include <cstdint>

namespace tessivane::toolkit {

struct MyRGB {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    bool operator==(const MyRGB&) const = default;

    constexpr std::uint32_t number() const {
        return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
    }
    static constexpr MyRGB fromNumber(std::uint32_t n) {
        return MyRGB{static_cast<std::uint8_t>((n >> 16) & 0xFF),
                     static_cast<std::uint8_t>((n >> 8) & 0xFF),
                     static_cast<std::uint8_t>(n & 0xFF)};
    }
    // The drawing colour (what every view that draws a MyRGB uses).
    ImU32 color() const { return IM_COL32(r, g, b, 255); }
    ImVec4 colorVec() const { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }
};

} // namespace tessivane::toolkit
