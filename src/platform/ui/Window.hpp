#pragma once
// An editor window: an X11 window with a GLX context, drawing one view with ImGui.
// It is either a child of a host's window (an LV2 editor's `ui:parent`) or a top-level
// window (the container application, the toolkit gallery). It opens its own display
// connection, so it never disturbs the host's.
//
//   WindowOptions options;  options.parent = hostWindowId;  options.width = 500; ...
//   auto window = Window::create(options, [&] { myView(); }, &error);
//   // host's idle callback, on the host's UI thread:
//   window->idle();
//
// Each idle call reads the X events, drains the main queue, then draws frames only when
// input arrived or something changed (see Context). An idle call with nothing to do
// sends no X request and makes no GL call. A top-level program can call `run`.
//
// Thread: all operations on the one thread that created the window (the editor's thread).

#include "platform/ui/Context.hpp"

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessivane::platform::ui {

struct WindowOptions {
    unsigned long parent = 0; // X11 window to embed into; 0 for a top-level window
    int width = 500;
    int height = 250;
    int minWidth = 0; // top-level only: the size hints' minimum
    int minHeight = 0;
    std::string title; // top-level only
    std::string windowClass = "midi-tessivane";
    std::string display; // empty: $DISPLAY
};

class Window {
  public:
    using View = std::function<void()>;

    // Returns null and sets `error` when there is no display or no usable GL visual.
    static std::unique_ptr<Window> create(const WindowOptions& options, View view,
                                          std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    unsigned long nativeHandle() const;
    Context& context() { return context_; }
    ImVec2 size() const { return ImVec2(static_cast<float>(width_), static_cast<float>(height_)); }
    void resize(int width, int height);
    void setView(View view) { view_ = std::move(view); }

    // One idle step; at most `maxFrames` frames. Returns false once the window was asked
    // to close (top-level windows only).
    bool idle(int maxFrames = 4);
    bool closeRequested() const { return closeRequested_; }

    // Runs idle steps until the window is closed, sleeping while nothing happens.
    void run();

    // Draws a frame and returns its pixels (RGBA, top row first).
    bool capture(std::vector<std::uint8_t>& rgba, int& width, int& height);

    // The window's own display connection (an X11 Display*).
    void* displayHandle() const;

  private:
    struct X11;
    Window(View view);
    // Nothing to do: no X event waiting, nothing posted, no input, no frame due.
    bool resting();
    void pumpEvents();
    void drawFrame(bool swap);

    View view_;
    Context context_;
    std::unique_ptr<X11> x_;
    int width_ = 0;
    int height_ = 0;
    bool closeRequested_ = false;
    double lastFrameTime_ = 0;
};

} // namespace tessivane::platform::ui
