#pragma once
// The container application: one top-level window showing `ContentView`. It does no
// MIDI work, reads, writes and remembers nothing, and ends when its window is closed.
//
// Thread: the program's main thread.

#include "platform/ui/Window.hpp"

#include <memory>
#include <string>

namespace tessivane::app {

class MIDI_TessivaneApp {
  public:
    static constexpr const char* windowTitle = "MIDI Tessivane";

    // The window of the application on `display` (empty: $DISPLAY), sized to its view.
    static std::unique_ptr<platform::ui::Window> makeWindow(const std::string& display,
                                                            std::string* error);

    // The program: opens the window and runs until it is closed. Returns the exit code.
    static int main(int argc, char** argv);
};

} // namespace tessivane::app
