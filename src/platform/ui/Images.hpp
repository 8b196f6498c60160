#pragma once
// The image catalogue: every image the editor names, as a vector drawing keyed by its
// asset name, drawn in one colour (the foreground colour where the view draws it).
// Natural sizes: 16 × 16 points for icons, 500 × 300 for "maker-logo".
//
//   "icon-import" "icon-export" "icon-drag-handle" "icon-picker-open" "icon-more"
//   "icon-arrow-down" "icon-arrow-up" "icon-clear" "maker-logo"
//
// Thread: the editor's thread, inside a frame.

#include <imgui.h>
#include <imgui_internal.h>

#include <string_view>

namespace tessivane::platform::ui {

bool hasImage(std::string_view name);
// The natural size, or 16 × 16 for an unknown name (drawn as an empty frame).
ImVec2 imageNaturalSize(std::string_view name);

// Draws the image scaled to fill `rect` (no layout), in `color`.
void drawImage(ImDrawList* list, std::string_view name, const ImRect& rect, ImU32 color);

// An image as a laid-out view: reserves its natural size times `scale` at the cursor and
// draws in the foreground colour. Returns its frame.
ImRect Image(std::string_view name, float scale = 1.0f);

} // namespace tessivane::platform::ui
