#pragma once
// Draws ImGui's draw data with OpenGL 2 (fixed function, client-side arrays), which
// every GLX implementation offers, llvmpipe under Xvfb included.
//
// Thread: the editor's thread, with the window's GL context current.

#include <imgui.h>

namespace tessivane::platform::ui {

class Renderer {
  public:
    // Uploads the shared font atlas into a texture of this window. Needs a current GL
    // context.
    bool init();
    // Deletes the font texture. Needs the same GL context current.
    void shutdown();
    void clear(ImVec4 color, ImVec2 framebufferSize);
    void render(ImDrawData* data, ImVec2 framebufferSize);

  private:
    unsigned int fontTexture_ = 0;
};

} // namespace tessivane::platform::ui
