#pragma once
// Small drawing pieces that several editor views share: a laid-out line of text that
// tests can find by its words, a tap on an already laid-out frame, a divider line, and
// a measured height that is stored through the main queue (never during layout).
//
// Editor's thread, inside a frame.

#include "platform/ui/Context.hpp"
#include "platform/ui/Fonts.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <string_view>

namespace tessivane::editor {

// One line of text at the cursor, in `color`. With a `maxWidth` above 0 it is clipped to
// that width (the layout takes at most that much). Returns its frame.
ImRect textLine(std::string_view text, ImU32 color, float maxWidth = 0);

// Text in lines of at most `maxWidth` (above 0), broken at spaces, each drawn as
// textLine draws it, without a gap between them; a word wider than `maxWidth` is clipped
// on a line of its own. A text that fits is one line, found by tests under its words.
void wrappedTextLines(std::string_view text, ImU32 color, float maxWidth);

// Whether a single tap ended on `rect` in this frame. Registers the frame as an item of
// its own (without taking layout space), so views drawn inside keep their own taps.
bool onTap(const char* kind, const ImRect& rect);

// A line of `thickness` from `from` to `to` in `color`.
void divider(ImVec2 from, ImVec2 to, ImU32 color, float thickness = 1);

// The height a view measured in an earlier frame (0 at first). A changed measurement is
// posted once to the main queue and stored there, so layout never writes state.
struct MeasuredHeight {
    float value = 0;
};
float measuredHeight(ImGuiID id);
void storeMeasuredHeight(ImGuiID id, float height);

// Narrows the width offered to the views drawn while it lives (their
// GetContentRegionAvail ends at `right`), as a frame of fixed width does.
class WidthLimit {
  public:
    explicit WidthLimit(float right);
    ~WidthLimit();
    WidthLimit(const WidthLimit&) = delete;
    WidthLimit& operator=(const WidthLimit&) = delete;

  private:
    ImGuiWindow* window_;
    float contentRight_, workRight_;
};

// The editor's fonts by style.
ImFont* font(platform::ui::TextStyle style);
ImFont* font(platform::ui::TextStyle style, platform::ui::FontWeight weight);

} // namespace tessivane::editor
