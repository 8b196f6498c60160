#pragma once
// The toolkit gallery: every toolkit piece on its own with sample data, to look at and
// click through. Used by the `toolkit-gallery` program and by the screenshot test.
//
// Thread: the editor's thread.

#include "toolkit/MyRGB.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessivane::toolkit::gallery {

struct GalleryItem {
    std::string id;
    bool operator==(const GalleryItem&) const = default;
};

struct GalleryModel {
    int channel = 0;
    int note = 61;
    int ruleKind = -1; // "Add new": nothing chosen
    int velocity = 100;
    std::string name = "Message 1";
    std::vector<GalleryItem> items{{"A"}, {"B"}, {"C"}, {"D"}};
    int iconTaps = 0;
    int sends = 0;
    bool alertShown = false;
};

// Where the gallery draws its palette swatches (for the screenshot test).
struct GalleryLayout {
    static constexpr float swatchLeft = 16;
    static constexpr float swatchTop = 44;
    static constexpr float swatchSize = 22;
    static constexpr float swatchStep = 26;
};

void drawGallery(GalleryModel& model);

} // namespace tessivane::toolkit::gallery
