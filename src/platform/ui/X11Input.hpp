#pragma once
// The editor's input from an X11 window: pointer motion, buttons and wheel, keys and the
// text they type (through the input method the user chose, or Xlib's own, or plain
// Latin-1 lookups), turned into the InputEvents the Context feeds to ImGui. The window
// hands each X event here first; what is not input stays with the window.
//
// Keys are read on a connection of their own by a thread that translates each key event
// the moment it arrives. A key's text depends on the keyboard map in force when it was
// pressed, and tools that type any character (xdotool, VNC servers, on-screen keyboards)
// bind a spare key to each character in turn: read in batches at the host's idle call,
// the map has moved on and characters come out lost or doubled. The idle call takes the
// translated keys in the order of their server times among the pointer's events.
//
// Thread: the editor's thread (the one that created the window); the key reader's own
// thread touches only the key connection and the inbox.

#include "platform/ui/Input.hpp"

#include <X11/Xlib.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace tessivane::platform::ui {

class X11Input {
  public:
    // Opens the key connection, an input method and an input context on `window`, whose
    // events are selected with `eventMask` (keys move to the key connection; the input
    // context may add events of its own). `embedded`: a child of a host's window, which
    // gets keys only when it asks for the focus. Call with an X11ErrorTrap set.
    X11Input(Display* display, ::Window window, long eventMask, bool embedded);
    ~X11Input();
    X11Input(const X11Input&) = delete;
    X11Input& operator=(const X11Input&) = delete;

    // True when the input method took the event (part of a composition); the window then
    // drops it.
    bool filter(XEvent& event);

    // Pushes what the event means to `input`; false when it is not an input event. Keys
    // read before a pointer event go in first.
    bool handleEvent(XEvent& event, InputQueue& input);

    // Before the window's events are read: waits (briefly) until the key reader has
    // translated what the server sent it, and takes those keys.
    void collectKeys();
    // After the window's events: pushes the keys collected and not yet pushed.
    void pushKeys(InputQueue& input);
    // Whether keys wait to be collected or are being read.
    bool keysPending();

  private:
    struct Stamped {
        Time time; // the server's, or CurrentTime for a sent event
        InputEvent event;
    };
    void openInputMethod(Display* display, long eventMask);
    // Translates a key, focus or mapping event of the connection that reads keys.
    bool translateKeyEvent(XEvent& event, std::vector<InputEvent>& out);
    void typeText(XKeyEvent& event, std::vector<InputEvent>& out);
    void pushKeysBefore(Time time, InputQueue& input);
    void readKeys();
    void wakeReader();
    bool keyConnectionReadable() const;

    Display* display_;
    ::Window window_;
    bool embedded_;
    XIM im_ = nullptr;
    XIC ic_ = nullptr;

    // The key connection and its reader; without them (no second connection) the
    // window's own connection reads keys as it reads the rest.
    Display* keyDisplay_ = nullptr;
    int keyFd_ = -1; // its socket, which the editor's thread polls without touching Xlib
    int wakePipe_[2] = {-1, -1}; // wakes the reader for keys sent to the window, or to stop
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable settled_;
    // Under mutex_:
    std::vector<Stamped> inbox_;
    std::vector<XEvent> forwarded_; // keys the window's connection got, for the reader
    bool reading_ = false;          // the reader is taking events in
    bool stopping_ = false;
    // The editor's thread only:
    std::deque<Stamped> collected_;
    bool forwardedThisPump_ = false;
};

} // namespace tessivane::platform::ui
