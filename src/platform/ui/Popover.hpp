#pragma once
// Popovers: a small window attached to a view, with an arrow on one edge pointing at it.
// `Popover` is called every frame while the popover should be shown (the caller's
// presentation state); it draws the content in its own window in front of everything.
// A click outside both the popover and its anchor, or Escape, asks to dismiss it
// (`onDismissRequest`); the caller decides whether that changes its state.
//
// Placement: a popover never covers its anchor. It opens on the side its arrow edge asks
// for (below the anchor for ArrowEdge::top) when its content fits there, else on the side
// with more room; it is centred on the anchor and kept inside the display, and it is no
// higher than the room on its side. Content that scrolls (a list) asks how high it may be
// with `fitPopoverHeight`, so that it scrolls inside; any other content that is too high
// scrolls in the popover's own window.
//
// Thread: the editor's thread, inside a frame.

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>

namespace tessivane::platform::ui {

enum class ArrowEdge { top, bottom };

struct PopoverStyle {
    ImU32 fill = IM_COL32(0x2a, 0x2a, 0x2a, 0xff); // the popover's surface, arrow included
    ImU32 border = IM_COL32(0x55, 0x55, 0x55, 0xff);
};

inline constexpr float popoverArrowSize = 8;
// Kept free between a popover and the display's edge.
inline constexpr float popoverScreenMargin = 2;

// `anchor`: the anchor view's bounds in screen coordinates. With ArrowEdge::top the
// popover opens below the anchor, its arrow on its top edge (when it fits there).
void Popover(ImGuiID id, const ImRect& anchor, ArrowEdge arrowEdge, const PopoverStyle& style,
             const std::function<void()>& content, const std::function<void()>& onDismissRequest);

// Inside a popover's content: the height that content wanting `height` points may take
// (it scrolls beyond that). The wish places the popover from the next frame on. Outside
// a popover: `height`.
float fitPopoverHeight(float height);

// Where a popover of `size` goes for an anchor in a display (pure; `Popover` uses it).
struct PopoverPlacement {
    ImVec2 position;     // the window's top-left corner, on whole pixels
    ArrowEdge arrowEdge; // the edge that carries the arrow
    float maxHeight;     // the room on that side
};
PopoverPlacement placePopover(const ImRect& anchor, ArrowEdge preferred, ImVec2 size,
                              ImVec2 display);

} // namespace tessivane::platform::ui
