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
        sync();
        return errors() != 0;
    }
    ~X11ErrorTrap() {
        sync();
        XSetErrorHandler(previous_);
        errors() = saved_;
    }
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

  private:
    // Waits for the answers to every request sent so far. A round trip only when one is
    // still unanswered: errors come in request order, so once the last request sent has
    // been answered, every error there was has been handled (a trap that sent nothing
    // after failed() costs no second round trip).
    void sync() {
        if (NextRequest(display_) - 1 != LastKnownRequestProcessed(display_))
            XSync(display_, False);
    }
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
