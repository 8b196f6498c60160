#pragma once
// Alerts: a modal box with a title, a message and one button, centred over the editor.
// Call `Alert` every frame; while `isPresented` it is shown and blocks the views behind
// it. The button (or Return) calls `onButton`, which should clear the caller's flag.
//
// Thread: the editor's thread, inside a frame.

#include <functional>
#include <string>

namespace tessivane::platform::ui {

void Alert(const char* id, bool isPresented, const std::string& title, const std::string& message,
           const std::string& buttonLabel, const std::function<void()>& onButton);

} // namespace tessivane::platform::ui
