#pragma once
// Vertical scroll views: a clipped region of a given size whose content scrolls with
// the wheel and its indicator. `scrollToCenter` scrolls so that the item drawn last is
// centred; a scroll view that has just appeared does not yet know its content's height,
// so a caller keeps asking for the first two frames (`ScrollRequest`).
//
// Thread: the editor's thread, inside a frame.

#include <imgui.h>
#include <imgui_internal.h>

namespace tessivane::platform::ui {

// `size.y` is the visible height; a width of 0 fills the remaining width.
bool beginScrollView(const char* id, ImVec2 size, bool showsIndicators = true);
void endScrollView();

// The visible height of a scroll view whose content is `contentHeight` high, at most
// `maxHeight`.
float scrollViewHeight(float contentHeight, float maxHeight);

// A pending "scroll this row to the centre" that holds for a few frames after it is made.
struct ScrollRequest {
    int row = -1;
    int framesLeft = 0;
    void request(int r) {
        row = r;
        framesLeft = 3;
    }
    bool wants(int r) const { return framesLeft > 0 && row == r; }
    // Call once per frame after the content.
    void frameDone() {
        if (framesLeft > 0) --framesLeft;
    }
};

// Scrolls the current scroll view so that the last drawn item is at `anchor` of the
// visible height (0.5: centred).
void scrollToLastItem(float anchor = 0.5f);
// The same for a rectangle in screen coordinates (a row that may be clipped now).
void scrollToRect(const ImRect& rect, float anchor = 0.5f);

} // namespace tessivane::platform::ui
