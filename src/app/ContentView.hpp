#pragma once
// The container application's single view: the notice, with the default padding of
// 16 points on every edge, centred in its window as the platform centres a window's
// content. Drawn in the platform's ordinary light window colours, not the editor's
// palette: this is an ordinary application window, not the plug-in's editor.
//
// Thread: the application's main thread.

#include <imgui.h>

namespace tessivane::app {

inline constexpr const char* noticeText = "This is an AUv3 plug-in, load it in a host app";

struct ContentView {
    static constexpr ImU32 windowBackground = IM_COL32(0xec, 0xec, 0xec, 0xff);
    static constexpr ImU32 textColor = IM_COL32(0x00, 0x00, 0x00, 0xff);

    // The size the view asks for: the notice in the body font plus the padding.
    static ImVec2 idealSize();
    void body() const;
};

} // namespace tessivane::app
