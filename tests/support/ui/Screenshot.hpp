#pragma once
// Pictures of frames, for tests and for people looking at them: PNG writing and pixel
// sampling of RGBA images (top row first).
//
// Thread: any.

#include <cstdint>
#include <string>
#include <vector>

namespace tessivane::platform::ui {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    struct Pixel {
        std::uint8_t r, g, b, a;
    };
    Pixel at(int x, int y) const;
    // Whether some pixel in the rectangle is within `tolerance` of (r, g, b) per channel.
    bool contains(int x0, int y0, int x1, int y1, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                  int tolerance = 2) const;
    bool savePNG(const std::string& path) const;
};

} // namespace tessivane::platform::ui
