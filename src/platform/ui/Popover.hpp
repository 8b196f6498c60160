#pragma once
// Popovers: a small window attached to a view, with an arrow on one edge pointing at it.
// `Popover` is called every frame while the popover should be shown (the caller's
// presentation state); it draws the content in its own window in front of everything.
// A click outside both the popover and its anchor, or Escape, asks to dismiss it
// (`onDismissRequest`); the caller decides whether that changes its state.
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

// `anchor`: the anchor view's bounds in screen coordinates. With ArrowEdge::top the
// popover opens below the anchor, its arrow on its top edge.
void Popover(ImGuiID id, const ImRect& anchor, ArrowEdge arrowEdge, const PopoverStyle& style,
             const std::function<void()>& content, const std::function<void()>& onDismissRequest);

} // namespace tessivane::platform::ui
