#include "platform/ui/Fonts.hpp"

#include <filesystem>
#include <string>

namespace tessivane::platform::ui {

const ImWchar* Fonts::glyphRanges() {
    static const ImWchar ranges[] = {
        0x0020, 0x00FF, // Basic Latin, Latin-1 (× ÷ among them)
        0x0100, 0x017F, // Latin Extended-A (names typed by users)
        0x2000, 0x206F, // General Punctuation (… ′ — ‘ ’ “ ”)
        0x2070, 0x209F, // super- and subscripts (₁ ᵢ-like marks)
        0x1D62, 0x1D62, // ᵢ
        0x2190, 0x21FF, // arrows
        0x2212, 0x2212, // minus sign
        0x2260, 0x2265, // ≠ ≤ ≥
        0x266F, 0x266F, // music sharp sign, in note names
        0,
    };
    return ranges;
}

namespace {
ImFont* addFont(ImFontAtlas& atlas, const char* file, float size) {
    std::string path = std::string(TESSIVANE_FONT_DIR) + "/" + file;
    ImFontConfig config;
    config.OversampleH = 2;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    if (std::filesystem::exists(path)) {
        if (ImFont* font =
                atlas.AddFontFromFileTTF(path.c_str(), size, &config, Fonts::glyphRanges()))
            return font;
    }
    ImFontConfig fallback;
    fallback.SizePixels = size;
    return atlas.AddFontDefault(&fallback);
}
} // namespace

void Fonts::build(ImFontAtlas& atlas) {
    atlas.Clear();
    body_ = addFont(atlas, "DejaVuSans.ttf", bodySize); // first font: ImGui's default
    bodyBold_ = addFont(atlas, "DejaVuSans-Bold.ttf", headlineSize);
    bodyLight_ = addFont(atlas, "DejaVuSans-ExtraLight.ttf", bodySize);
    subheadline_ = addFont(atlas, "DejaVuSans.ttf", subheadlineSize);
    title_ = addFont(atlas, "DejaVuSans.ttf", titleSize);
    titleBold_ = addFont(atlas, "DejaVuSans-Bold.ttf", titleSize);
    atlas.Build();
}

ImFont* Fonts::font(TextStyle style) const {
    return font(style, style == TextStyle::headline ? FontWeight::bold : FontWeight::regular);
}

ImFont* Fonts::font(TextStyle style, FontWeight weight) const {
    switch (style) {
    case TextStyle::body:
    case TextStyle::headline:
        return weight == FontWeight::bold    ? bodyBold_
               : weight == FontWeight::light ? bodyLight_
                                             : body_;
    case TextStyle::subheadline:
        return subheadline_;
    case TextStyle::title:
        return weight == FontWeight::bold ? titleBold_ : title_;
    }
    return body_;
}

} // namespace tessivane::platform::ui
