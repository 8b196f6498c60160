/*
 * Builds the application's only window and runs it. The window's size comes from
 * ContentView::idealSize, and that size is also the minimum, so the window cannot shrink below the
 * notice. main reports a creation failure on stderr and returns exit code 1.
 */
#include "app/MIDI_TessivaneApp.hpp"

#include "app/ContentView.hpp"

#include <clocale>
#include <cstdio>

namespace tessivane::app {

std::unique_ptr<platform::ui::Window> MIDI_TessivaneApp::makeWindow(const std::string& display,
                                                                    std::string* error) {
    ImVec2 size = ContentView::idealSize();
    platform::ui::WindowOptions options;
    options.width = static_cast<int>(size.x);
    options.height = static_cast<int>(size.y);
    options.minWidth = options.width;
    options.minHeight = options.height;
    options.title = windowTitle;
    options.windowClass = "midi-tessivane";
    options.display = display;
    return platform::ui::Window::create(
        options, [] { ContentView{}.body(); }, error);
}

int MIDI_TessivaneApp::main(int, char**) {
    // Adopts the locale that the environment names instead of the default C locale.
    std::setlocale(LC_ALL, "");
    std::string error;
    auto window = makeWindow({}, &error);
    if (!window) {
        std::fprintf(stderr, "midi-tessivane: %s\n", error.c_str());
        return 1;
    }
    window->run();
    return 0;
}

} // namespace tessivane::app
