/*
 * Samples and saves pictures held as RGBA bytes, four per pixel, row by row with the top row
 * first. at reads one pixel and gives transparent black for any point outside the image. contains
 * clips a rectangle to the image and scans it for a pixel near a colour, ignoring alpha. savePNG
 * hands the same buffer to stb_image_write with a stride of width × 4.
 */
#include "support/ui/Screenshot.hpp"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdlib>

namespace tessivane::platform::ui {

Picture::Pixel Picture::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // The byte offset is (y × width + x) × 4, worked in size_t rather than int; for example x = 2,
    // y = 1 and width = 10 give byte 48.
    const std::uint8_t* p =
        rgba.data() +
        (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

bool Picture::contains(int x0, int y0, int x1, int y1, std::uint8_t r, std::uint8_t g,
                       std::uint8_t b, int tolerance) const {
    // Clipping keeps every read inside the image. The right and bottom bounds are exclusive, so a
    // rectangle that is empty or lies wholly outside returns false.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width);
    y1 = std::min(y1, height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Pixel p = at(x, y);
            if (std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance &&
                std::abs(p.b - b) <= tolerance)
                return true;
        }
    return false;
}

bool Picture::savePNG(const std::string& path) const {
    if (width <= 0 || height <= 0) return false;
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

} // namespace tessivane::platform::ui
