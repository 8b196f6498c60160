#pragma once
// The editor's fonts: DejaVu Sans in the text styles that the views name, with the
// platform's sizes in points (body 13, headline 13 bold, subheadline 11, title 22) and
// a light weight (DejaVu Sans ExtraLight). DejaVu's digits all have one width, so
// numbers line up without a separate monospaced-digit face.
//
// ImGui fixes its glyph set when the atlas is built, so the ranges include every
// character the editor shows, the music sharp sign U+266F among them.
//
// Thread: the editor's thread.

#include <imgui.h>

namespace tessivane::platform::ui {

enum class TextStyle { body, headline, subheadline, title };
enum class FontWeight { regular, bold, light };

class Fonts {
  public:
    static constexpr float bodySize = 13;
    static constexpr float headlineSize = 13;
    static constexpr float subheadlineSize = 11;
    static constexpr float titleSize = 22;

    // Adds the fonts to `atlas` and builds it. Falls back to ImGui's own font (at the
    // same sizes) when a DejaVu file is missing, so an editor always opens.
    void build(ImFontAtlas& atlas);

    // The font of a style at a weight. The headline's default weight is bold; the
    // others' regular.
    ImFont* font(TextStyle style) const;
    ImFont* font(TextStyle style, FontWeight weight) const;

    static const ImWchar* glyphRanges();

  private:
    ImFont* body_ = nullptr;
    ImFont* bodyBold_ = nullptr;
    ImFont* bodyLight_ = nullptr;
    ImFont* subheadline_ = nullptr;
    ImFont* title_ = nullptr;
    ImFont* titleBold_ = nullptr;
};

// Pushes the font of a style for the views drawn inside.
template <class F> void withFont(ImFont* font, F&& content) {
    ImGui::PushFont(font);
    content();
    ImGui::PopFont();
}

} // namespace tessivane::platform::ui
