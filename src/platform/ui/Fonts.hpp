#pragma once
// The editor's fonts: DejaVu Sans in the text styles that the views name, with the
// platform's sizes in points (body 13, headline 13 bold, subheadline 11, title 22) and
// a light weight (DejaVu Sans ExtraLight). DejaVu's digits all have one width, so
// numbers line up without a separate monospaced-digit face.
//
// ImGui fixes its glyph set when the atlas is built. The faces that show what people
// type (names, file paths in alerts) get every character their file covers in the
// Basic Multilingual Plane (Latin with its extensions, Greek, Cyrillic, Armenian,
// Georgian, symbols ...), read from the font's own character map; the title faces, which
// only show the system's own texts, get a small fixed set. A character a face lacks
// draws as one replacement sign (U+FFFD) per character, never as nothing: so do those
// beyond U+FFFF, which ImGui's 16-bit glyph tables cannot hold, and the Private Use Area
// is left out, so that the stand-ins of a text field (StandInCharacters) draw as that
// sign too. The text itself keeps every character.
//
// The atlas is built once per process and shared by every editor: the glyphs of several
// thousand characters take a few megabytes and tens of milliseconds to rasterise, which
// each instance in a host would otherwise pay again. Each window uploads it into its own
// GL texture (Renderer); draw commands name it by `atlasTextureId`.
//
// Thread: the editor's thread. A host runs all editors of a process on its one UI
// thread; building the shared atlas is safe from any thread (it happens once).

#include <imgui.h>

#include <string>
#include <vector>

namespace tessivane::platform::ui {

enum class TextStyle { body, headline, subheadline, title };
enum class FontWeight { regular, bold, light };

class Fonts {
  public:
    static constexpr float bodySize = 13;
    static constexpr float headlineSize = 13;
    static constexpr float subheadlineSize = 11;
    static constexpr float titleSize = 22;

    // What draw commands carry as the texture of the shared atlas.
    static inline const ImTextureID atlasTextureId = reinterpret_cast<ImTextureID>(1);

    // The process's fonts, built on first use. Falls back to ImGui's own font (at the
    // same sizes) when a DejaVu file is missing, so an editor always opens.
    static const Fonts& shared();

    ImFontAtlas* atlas() const { return atlas_; }

    // The font of a style at a weight. The headline's default weight is bold; the
    // others' regular.
    ImFont* font(TextStyle style) const;
    ImFont* font(TextStyle style, FontWeight weight) const;

    // The fixed set of the title faces: every character the system's own texts use,
    // the music sharp sign U+266F among them. Zero-terminated pairs.
    static const ImWchar* glyphRanges();
    // The characters that the font file at `path` covers within the Basic Multilingual
    // Plane (private use left out), as zero-terminated pairs; empty when the file cannot
    // be read as a font.
    static std::vector<ImWchar> coveredRanges(const std::string& path);

  private:
    Fonts() = default;
    void build();

    ImFontAtlas* atlas_ = nullptr;
    // The atlas keeps pointers into these; a moved inner vector keeps its buffer.
    std::vector<std::vector<ImWchar>> ranges_;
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
