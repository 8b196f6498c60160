#pragma once
// The editor's input from an X11 window: pointer motion, buttons and wheel, keys and the
// text they type (through the input method the user chose, or Xlib's own, or plain
// Latin-1 lookups), turned into the InputEvents the Context feeds to ImGui. The window
// hands each X event here first; what is not input stays with the window.
//
// Thread: the editor's thread (the one that created the window).

#include "platform/ui/Input.hpp"

#include <X11/Xlib.h>

namespace tessivane::platform::ui {

class X11Input {
  public:
    // Opens an input method and an input context on `window`, whose events are selected
    // with `eventMask` (the input context may add events of its own to it). `embedded`: a
    // child of a host's window, which gets keys only when it asks for the focus.
    X11Input(Display* display, ::Window window, long eventMask, bool embedded);
    ~X11Input();
    X11Input(const X11Input&) = delete;
    X11Input& operator=(const X11Input&) = delete;

    // True when the input method took the event (part of a composition); the window then
    // drops it.
    bool filter(XEvent& event);

    // Pushes what the event means to `input`; false when it is not an input event.
    bool handleEvent(XEvent& event, InputQueue& input);

  private:
    void typeText(XKeyEvent& event, InputQueue& input);

    Display* display_;
    ::Window window_;
    bool embedded_;
    XIM im_ = nullptr;
    XIC ic_ = nullptr;
};

} // namespace tessivane::platform::ui
