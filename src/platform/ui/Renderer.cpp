// Our own OpenGL 2 renderer, not the one ImGui ships (imgui_impl_opengl2, in the linked
// libimgui.a), because the packaged one (1.86) does not serve several editors in one
// host:
// - It writes the GL name of its font texture into the font atlas, and clears it when
//   it shuts down. Every editor of the process draws with one shared atlas, each window
//   with a GL context of its own that shares no texture names: when one editor closes,
//   the others go on drawing their text with texture 0, as solid boxes.
// - It ignores a draw command's vertex offset, which ImGui uses once a view has more
//   vertices than 16-bit indices reach (a long list drawn whole): the rest of the view
//   is drawn with the wrong vertices.
// - It uploads the atlas as RGBA, four times our alpha texture (2048 x 1477: 12 MB
//   instead of 3 MB per editor, plus a 12 MB RGBA copy of the atlas in memory).
// WindowTest's several-editors and many-vertices tests fail with it and pass with this.

#include "platform/ui/Renderer.hpp"

#include "platform/ui/Fonts.hpp"

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>

namespace tessivane::platform::ui {

bool Renderer::init() {
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // Coverage only: with the default GL_MODULATE an alpha texture keeps the vertex
    // colour and multiplies its alpha, a quarter of the memory of RGBA.
    io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, width, height, 0, GL_ALPHA, GL_UNSIGNED_BYTE, pixels);
    fontTexture_ = texture;
    return glGetError() == GL_NO_ERROR;
}

void Renderer::shutdown() {
    if (fontTexture_) {
        GLuint texture = fontTexture_;
        glDeleteTextures(1, &texture);
        fontTexture_ = 0;
    }
}

void Renderer::clear(ImVec4 color, ImVec2 size) {
    glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
    glClearColor(color.x, color.y, color.z, color.w);
    glClear(GL_COLOR_BUFFER_BIT);
}

void Renderer::render(ImDrawData* data, ImVec2 size) {
    if (!data || size.x <= 0 || size.y <= 0) return;
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TRANSFORM_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    ImVec2 pos = data->DisplayPos;
    glOrtho(pos.x, pos.x + data->DisplaySize.x, pos.y + data->DisplaySize.y, pos.y, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    ImVec2 scale = data->FramebufferScale;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        const ImDrawVert* vertices = list->VtxBuffer.Data;
        const ImDrawIdx* indices = list->IdxBuffer.Data;
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) {
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState)
                    cmd.UserCallback(list, &cmd);
                continue;
            }
            ImVec2 clipMin((cmd.ClipRect.x - pos.x) * scale.x, (cmd.ClipRect.y - pos.y) * scale.y);
            ImVec2 clipMax((cmd.ClipRect.z - pos.x) * scale.x, (cmd.ClipRect.w - pos.y) * scale.y);
            if (clipMax.x <= clipMin.x || clipMax.y <= clipMin.y) continue;
            glScissor(static_cast<GLint>(clipMin.x), static_cast<GLint>(size.y - clipMax.y),
                      static_cast<GLsizei>(clipMax.x - clipMin.x),
                      static_cast<GLsizei>(clipMax.y - clipMin.y));
            const ImDrawVert* base = vertices + cmd.VtxOffset;
            glVertexPointer(2, GL_FLOAT, sizeof(ImDrawVert),
                            reinterpret_cast<const char*>(base) + offsetof(ImDrawVert, pos));
            glTexCoordPointer(2, GL_FLOAT, sizeof(ImDrawVert),
                              reinterpret_cast<const char*>(base) + offsetof(ImDrawVert, uv));
            glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(ImDrawVert),
                           reinterpret_cast<const char*>(base) + offsetof(ImDrawVert, col));
            // The shared atlas has one texture per window (GL contexts share nothing).
            ImTextureID texture = cmd.GetTexID();
            glBindTexture(GL_TEXTURE_2D,
                          texture == Fonts::atlasTextureId
                              ? fontTexture_
                              : static_cast<GLuint>(reinterpret_cast<std::intptr_t>(texture)));
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                           sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                           indices + cmd.IdxOffset);
        }
    }

    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}

} // namespace tessivane::platform::ui
