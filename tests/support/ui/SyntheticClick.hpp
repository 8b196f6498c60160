#pragma once
// A click on a real window through the X server, for tests that drive a whole window
// (input translation included) rather than a headless context.
//
// Thread: the window's thread.

#include "platform/ui/Window.hpp"

#include <imgui.h>

namespace tessivane::platform::ui {

// Sends a pointer move and a press at `p` to `window`, runs `heldFrames` idle steps with
// the button down, then sends the release: a click held as a person holds it, not one
// delivered in a single batch.
void sendSyntheticClick(Window& window, ImVec2 p, int heldFrames = 6);

} // namespace tessivane::platform::ui
