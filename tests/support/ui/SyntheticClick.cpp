/*
 * Clicks a real window by posting X events to it. A pointer motion and a left-button press go to
 * the point, followed by a flush. The window then draws `heldFrames` idle frames with the button
 * still down, and the release and a second flush follow. Because the events arrive through
 * XSendEvent, the window's own X input translation handles them as it would a person's click.
 */
#include "support/ui/SyntheticClick.hpp"

#include <X11/Xlib.h>

namespace tessivane::platform::ui {

void sendSyntheticClick(Window& window, ImVec2 p, int heldFrames) {
    auto* d = static_cast<Display*>(window.displayHandle());
    const auto target = static_cast<::Window>(window.nativeHandle());
    auto send = [&](int type) {
        XEvent e{};
        if (type == MotionNotify) {
            e.xmotion.type = MotionNotify;
            e.xmotion.display = d;
            e.xmotion.window = target;
            e.xmotion.x = static_cast<int>(p.x);
            e.xmotion.y = static_cast<int>(p.y);
            e.xmotion.same_screen = True;
        } else {
            e.xbutton.type = type;
            e.xbutton.display = d;
            e.xbutton.window = target;
            e.xbutton.button = Button1;
            e.xbutton.x = static_cast<int>(p.x);
            e.xbutton.y = static_cast<int>(p.y);
            e.xbutton.same_screen = True;
            // The release carries Button1Mask in its state, since X reports the button state as it
            // was just before the event.
            if (type == ButtonRelease) e.xbutton.state = Button1Mask;
        }
        long mask = type == MotionNotify  ? PointerMotionMask
                    : type == ButtonPress ? ButtonPressMask
                                          : ButtonReleaseMask;
        XSendEvent(d, target, True, mask, &e);
    };
    send(MotionNotify);
    send(ButtonPress);
    XSync(d, False);
    for (int i = 0; i < heldFrames; ++i)
        window.idle();
    send(ButtonRelease);
    XSync(d, False);
}

} // namespace tessivane::platform::ui
