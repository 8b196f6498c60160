#pragma once
// Catches X protocol errors for a stretch of code instead of letting Xlib's default
// handler end the process (which would take the host with it). Used while a window is
// made or destroyed (a stale parent id, a parent destroyed first), during an embedded
// window's idle step, and around requests on other programs' windows (a clipboard
// reader that is gone). The handler is process-wide, so a trap is installed only for
// such moments, on the UI thread. Traps nest: an inner trap's errors are its own.

#include <X11/Xlib.h>

namespace tessivane::platform::ui {

class X11ErrorTrap {
  public:
    explicit X11ErrorTrap(Display* d)
        : display_(d), saved_(errors()), previous_(XSetErrorHandler(count)) {
        errors() = 0;
    }
    // Whether an error arrived since the trap was set (waits for the server's answers).
    bool failed() {
        XSync(display_, False);
        return errors() != 0;
    }
    ~X11ErrorTrap() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
        errors() = saved_;
    }
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

  private:
    static int& errors() {
        static int n = 0;
        return n;
    }
    static int count(Display*, XErrorEvent*) {
        ++errors();
        return 0;
    }
    Display* display_;
    int saved_;
    XErrorHandler previous_;
};

} // namespace tessivane::platform::ui
