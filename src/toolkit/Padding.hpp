#pragma once
// Outer padding of the toolkit's controls: the environment's `padding` insets around a
// control's own frame. Editor's thread only.

#include "toolkit/Palette.hpp"

#include <imgui.h>
#include <imgui_internal.h>

namespace tessivane::toolkit {

struct PaddedFrame {
    ImRect outer; // what the control occupies in the layout
    ImVec2 inner; // the top-left corner of the control itself
};

// Lays out a control of `size` at the cursor with the environment's padding around it.
inline PaddedFrame paddedFrame(ImVec2 size) {
    EdgeInsets p = padding();
    ImVec2 pos = ImGui::GetCursorScreenPos();
    ImVec2 total(size.x + p.leading + p.trailing, size.y + p.top + p.bottom);
    return PaddedFrame{ImRect(pos, pos + total), ImVec2(pos.x + p.leading, pos.y + p.top)};
}

} // namespace tessivane::toolkit
