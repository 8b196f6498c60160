#include "platform/ui/Fonts.hpp"

#include <stb/stb_truetype.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tessivane::platform::ui {

const ImWchar* Fonts::glyphRanges() {
    static const ImWchar ranges[] = {
        0x0020, 0x00FF, // Basic Latin, Latin-1 (× ÷ among them)
        0x0100, 0x017F, // Latin Extended-A
        0x2000, 0x206F, // General Punctuation (… ′ — ‘ ’ “ ”)
        0x2070, 0x209F, // super- and subscripts (₁ ᵢ-like marks)
        0x1D62, 0x1D62, // ᵢ
        0x2190, 0x21FF, // arrows
        0x2212, 0x2212, // minus sign
        0x2260, 0x2265, // ≠ ≤ ≥
        0x266F, 0x266F, // music sharp sign, in note names
        0xFFFD, 0xFFFD, // the sign drawn for a character the face lacks
        0,
    };
    return ranges;
}

std::vector<ImWchar> Fonts::coveredRanges(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(file)),
                                    std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (data.size() < 12 || stbtt_GetFontOffsetForIndex(data.data(), 0) < 0 ||
        !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)))
        return {};
    std::vector<ImWchar> ranges;
    for (int c = 0x20; c <= 0xFFFD; ++c) {
        if (c >= 0xD800 && c < 0xF900) continue; // surrogates and private use
        if (stbtt_FindGlyphIndex(&info, c) == 0) continue;
        if (!ranges.empty() && ranges.back() == c - 1)
            ranges.back() = static_cast<ImWchar>(c);
        else
            ranges.insert(ranges.end(), {static_cast<ImWchar>(c), static_cast<ImWchar>(c)});
    }
    if (!ranges.empty()) ranges.push_back(0);
    return ranges;
}

const Fonts& Fonts::shared() {
    // Never destroyed: an editor may still be closing while the process exits.
    static Fonts* fonts = [] {
        auto* f = new Fonts();
        f->build();
        return f;
    }();
    return *fonts;
}

void Fonts::build() {
    atlas_ = IM_NEW(ImFontAtlas)();
    // Several thousand glyphs: a wide texture, and no rounding of its height up to a
    // power of two (GL 2 takes any size), which would nearly double it.
    atlas_->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    auto add = [&](const char* file, float size, bool everyCharacter) {
        std::string path = std::string(TESSIVANE_FONT_DIR) + "/" + file;
        ImFontConfig config;
        config.OversampleH = 2;
        config.OversampleV = 1;
        config.PixelSnapH = true;
        if (std::filesystem::exists(path)) {
            const ImWchar* ranges = glyphRanges();
            if (everyCharacter) {
                std::vector<ImWchar> covered = coveredRanges(path);
                if (!covered.empty()) {
                    ranges_.push_back(std::move(covered));
                    ranges = ranges_.back().data();
                }
            }
            if (ImFont* font = atlas_->AddFontFromFileTTF(path.c_str(), size, &config, ranges))
                return font;
        }
        ImFontConfig fallback;
        fallback.SizePixels = size;
        return atlas_->AddFontDefault(&fallback);
    };
    body_ = add("DejaVuSans.ttf", bodySize, true); // first font: ImGui's default
    bodyBold_ = add("DejaVuSans-Bold.ttf", headlineSize, true);
    bodyLight_ = add("DejaVuSans-ExtraLight.ttf", bodySize, true);
    subheadline_ = add("DejaVuSans.ttf", subheadlineSize, true);
    title_ = add("DejaVuSans.ttf", titleSize, false);
    titleBold_ = add("DejaVuSans-Bold.ttf", titleSize, false);
    atlas_->Build();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas_->GetTexDataAsAlpha8(&pixels, &width, &height); // what windows upload
    atlas_->SetTexID(atlasTextureId);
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
