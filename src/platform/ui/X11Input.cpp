#include "platform/ui/X11Input.hpp"

#include "platform/ui/X11ErrorTrap.hpp"
#include "platform/ui/X11Text.hpp"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace tessivane::platform::ui {

namespace {

// The keys the editor knows, by their X key symbols (keypad twins included).
constexpr std::pair<KeySym, Key> keyOfSymbol[] = {
    {XK_Tab, Key::tab},
    {XK_ISO_Left_Tab, Key::tab},
    {XK_Left, Key::left},
    {XK_KP_Left, Key::left},
    {XK_Right, Key::right},
    {XK_KP_Right, Key::right},
    {XK_Up, Key::up},
    {XK_KP_Up, Key::up},
    {XK_Down, Key::down},
    {XK_KP_Down, Key::down},
    {XK_Page_Up, Key::pageUp},
    {XK_Page_Down, Key::pageDown},
    {XK_Home, Key::home},
    {XK_KP_Home, Key::home},
    {XK_End, Key::end},
    {XK_KP_End, Key::end},
    {XK_Insert, Key::insert},
    {XK_Delete, Key::forwardDelete},
    {XK_KP_Delete, Key::forwardDelete},
    {XK_BackSpace, Key::backspace},
    {XK_space, Key::space},
    {XK_Return, Key::enter},
    {XK_KP_Enter, Key::keypadEnter},
    {XK_Escape, Key::escape},
    {XK_a, Key::a},
    {XK_A, Key::a},
    {XK_c, Key::c},
    {XK_C, Key::c},
    {XK_v, Key::v},
    {XK_V, Key::v},
    {XK_x, Key::x},
    {XK_X, Key::x},
    {XK_y, Key::y},
    {XK_Y, Key::y},
    {XK_z, Key::z},
    {XK_Z, Key::z},
    {XK_Control_L, Key::control},
    {XK_Control_R, Key::control},
    {XK_Shift_L, Key::shift},
    {XK_Shift_R, Key::shift},
    {XK_Alt_L, Key::alt},
    {XK_Alt_R, Key::alt},
    {XK_Meta_L, Key::alt},
    {XK_Meta_R, Key::alt},
    {XK_Super_L, Key::super},
    {XK_Super_R, Key::super},
};

std::optional<Key> translateKey(KeySym sym) {
    for (auto [symbol, key] : keyOfSymbol)
        if (symbol == sym) return key;
    return std::nullopt;
}

// Whether server time `a` comes before `b`: the server's clock is 32 bits of
// milliseconds and wraps.
bool earlier(Time a, Time b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) -
                                     static_cast<std::uint32_t>(b)) < 0;
}

constexpr long keyEvents = KeyPressMask | KeyReleaseMask | FocusChangeMask;

ImVec2 point(int x, int y) {
    return ImVec2(static_cast<float>(x), static_cast<float>(y));
}

} // namespace

X11Input::X11Input(Display* display, ::Window window, long eventMask, bool embedded)
    : display_(display), window_(window), embedded_(embedded) {
    // The window must exist on the server before another connection names it.
    XSync(display_, False);
    keyDisplay_ = XOpenDisplay(DisplayString(display_));
    if (keyDisplay_ && pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        XCloseDisplay(keyDisplay_);
        keyDisplay_ = nullptr;
    }
    if (!keyDisplay_) {
        openInputMethod(display_, eventMask);
        return;
    }
    keyFd_ = ConnectionNumber(keyDisplay_);
    XSelectInput(display_, window_, eventMask & ~keyEvents);
    XSelectInput(keyDisplay_, window_, keyEvents);
    openInputMethod(keyDisplay_, keyEvents);
    // An error (a window already gone) reaches the caller's trap now, not the reader.
    XSync(keyDisplay_, False);
    reader_ = std::thread([this] { readKeys(); });
}

void X11Input::openInputMethod(Display* display, long eventMask) {
    // UTF-8 text through the input method the user chose in the environment (XMODIFIERS,
    // e.g. "@im=ibus"); the locale itself is the host's and stays as it is. Without that
    // input method, Xlib's own (compose sequences) serves; without any, Latin-1 key
    // lookups do.
    if (XSupportsLocale() && !XSetLocaleModifiers("")) XSetLocaleModifiers("@im=none");
    im_ = XOpenIM(display, nullptr, nullptr, nullptr);
    if (!im_ && XSetLocaleModifiers("@im=none")) im_ = XOpenIM(display, nullptr, nullptr, nullptr);
    if (!im_) return;
    // The editor draws no preedit of its own: the input method shows it (over the spot or
    // in its own window), or there is none.
    XIMStyle style = 0;
    XIMStyles* styles = nullptr;
    if (!XGetIMValues(im_, XNQueryInputStyle, &styles, nullptr) && styles) {
        for (unsigned short i = 0; i < styles->count_styles && !style; ++i)
            if (styles->supported_styles[i] == (XIMPreeditNothing | XIMStatusNothing))
                style = styles->supported_styles[i];
        for (unsigned short i = 0; i < styles->count_styles && !style; ++i)
            if (styles->supported_styles[i] == (XIMPreeditNone | XIMStatusNone))
                style = styles->supported_styles[i];
        XFree(styles);
    }
    if (style)
        ic_ = XCreateIC(im_, XNInputStyle, style, XNClientWindow, window_, XNFocusWindow, window_,
                        nullptr);
    // Some input methods need events of their own on the window.
    unsigned long filterEvents = 0;
    if (ic_ && !XGetICValues(ic_, XNFilterEvents, &filterEvents, nullptr) && filterEvents)
        XSelectInput(display, window_, eventMask | static_cast<long>(filterEvents));
}

X11Input::~X11Input() {
    if (reader_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wakeReader();
        reader_.join();
    }
    for (int fd : wakePipe_)
        if (fd >= 0) close(fd);
    {
        // The window may be gone with its parent already.
        X11ErrorTrap trap(keyDisplay_ ? keyDisplay_ : display_);
        if (ic_) XDestroyIC(ic_);
        if (im_) XCloseIM(im_);
    }
    if (keyDisplay_) XCloseDisplay(keyDisplay_);
}

bool X11Input::filter(XEvent& event) {
    return !keyDisplay_ && XFilterEvent(&event, None);
}

bool X11Input::handleEvent(XEvent& event, InputQueue& input) {
    switch (event.type) {
    case MotionNotify:
        pushKeysBefore(event.xmotion.time, input);
        input.push(InputEvent::move(point(event.xmotion.x, event.xmotion.y)));
        return true;
    case EnterNotify:
        pushKeysBefore(event.xcrossing.time, input);
        input.push(InputEvent::move(point(event.xcrossing.x, event.xcrossing.y)));
        return true;
    case LeaveNotify:
        pushKeysBefore(event.xcrossing.time, input);
        // A grab during a press keeps delivering motion; only a plain leave hides the pointer.
        if (event.xcrossing.mode == NotifyNormal &&
            !(event.xcrossing.state & (Button1Mask | Button2Mask | Button3Mask)))
            input.push(InputEvent::leave());
        return true;
    case ButtonPress:
    case ButtonRelease: {
        pushKeysBefore(event.xbutton.time, input);
        bool down = event.type == ButtonPress;
        input.push(InputEvent::move(point(event.xbutton.x, event.xbutton.y)));
        switch (event.xbutton.button) {
        case Button1:
            input.push(InputEvent::mouse(0, down));
            break;
        case Button2:
            input.push(InputEvent::mouse(2, down));
            break;
        case Button3:
            input.push(InputEvent::mouse(1, down));
            break;
        case Button4:
            if (down) input.push(InputEvent::scroll(ImVec2(0, 1)));
            break;
        case Button5:
            if (down) input.push(InputEvent::scroll(ImVec2(0, -1)));
            break;
        case 6:
            if (down) input.push(InputEvent::scroll(ImVec2(1, 0)));
            break;
        case 7:
            if (down) input.push(InputEvent::scroll(ImVec2(-1, 0)));
            break;
        default:
            break;
        }
        // An embedded window gets keys only when it asks for the focus.
        if (down && embedded_) XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        return true;
    }
    case KeyPress:
    case KeyRelease:
    case FocusIn:
    case FocusOut:
    case MappingNotify: {
        if (keyDisplay_) {
            // The window's connection selects no keys, but keys sent to the window's maker
            // (a host that forwards them, with no event mask) come here: the reader
            // translates them as it does the others, through the input method.
            if (event.type == KeyPress || event.type == KeyRelease) {
                {
                    std::lock_guard lock(mutex_);
                    forwarded_.push_back(event);
                    forwarded_.back().xany.display = keyDisplay_;
                }
                forwardedThisPump_ = true;
                wakeReader();
            }
            return true;
        }
        std::vector<InputEvent> translated;
        translateKeyEvent(event, translated);
        for (InputEvent& e : translated)
            input.push(std::move(e));
        return true;
    }
    default:
        return false;
    }
}

bool X11Input::translateKeyEvent(XEvent& event, std::vector<InputEvent>& out) {
    switch (event.type) {
    case KeyPress:
    case KeyRelease: {
        bool down = event.type == KeyPress;
        if (const auto key = translateKey(XLookupKeysym(&event.xkey, 0)))
            out.push_back(InputEvent::keyChange(*key, down));
        if (down && !(event.xkey.state & ControlMask)) typeText(event.xkey, out);
        return true;
    }
    case FocusIn:
        if (ic_) XSetICFocus(ic_);
        return true;
    case FocusOut:
        if (ic_) XUnsetICFocus(ic_);
        return true;
    case MappingNotify:
        if (event.xmapping.request != MappingPointer) XRefreshKeyboardMapping(&event.xmapping);
        return true;
    default:
        return false;
    }
}

void X11Input::typeText(XKeyEvent& event, std::vector<InputEvent>& out) {
    std::string text;
    KeySym ignored;
    if (ic_) {
        text = lookupWholeText([&](char* buffer, int capacity, Status* status) {
            return Xutf8LookupString(ic_, &event, buffer, capacity, &ignored, status);
        });
    } else {
        char latin1[64] = {};
        int length = XLookupString(&event, latin1, sizeof latin1 - 1, &ignored, nullptr);
        if (length > 0)
            text = latin1ToUtf8(reinterpret_cast<const unsigned char*>(latin1),
                                static_cast<std::size_t>(length));
    }
    if (!text.empty() && static_cast<unsigned char>(text[0]) >= 0x20 && text[0] != 0x7f)
        out.push_back(InputEvent::typed(std::move(text)));
}

void X11Input::readKeys() {
    std::vector<InputEvent> translated;
    std::vector<Stamped> batch;
    auto take = [&](XEvent& event) {
        if (XFilterEvent(&event, None)) return; // taken by the input method
        translated.clear();
        translateKeyEvent(event, translated);
        for (InputEvent& e : translated)
            batch.push_back({event.xkey.time, std::move(e)});
    };
    for (;;) {
        std::vector<XEvent> sent;
        {
            std::lock_guard lock(mutex_);
            sent.swap(forwarded_);
        }
        for (XEvent& event : sent)
            take(event);
        while (XPending(keyDisplay_)) {
            XEvent event;
            XNextEvent(keyDisplay_, &event);
            // A tool's new binding lasts only moments: of a burst of map changes, only the
            // last asks the server for the map (it brings all of them), so the key that
            // follows finds its binding still there.
            if (event.type == MappingNotify && XEventsQueued(keyDisplay_, QueuedAfterReading)) {
                XEvent next;
                XPeekEvent(keyDisplay_, &next);
                if (next.type == MappingNotify && next.xmapping.request == event.xmapping.request)
                    continue;
            }
            take(event);
        }
        {
            std::lock_guard lock(mutex_);
            for (Stamped& s : batch)
                inbox_.push_back(std::move(s));
            batch.clear();
            if (!forwarded_.empty()) continue;
            reading_ = false;
        }
        settled_.notify_all();
        pollfd p[2] = {{keyFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        while (poll(p, 2, -1) < 0 && errno == EINTR) {
        }
        char drained[64];
        while (p[1].revents && read(wakePipe_[0], drained, sizeof drained) > 0) {
        }
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        reading_ = true;
    }
}

void X11Input::wakeReader() {
    const char wake = 0;
    // A full pipe already wakes the reader.
    while (write(wakePipe_[1], &wake, 1) < 0 && errno == EINTR) {
    }
}

bool X11Input::keyConnectionReadable() const {
    pollfd p{keyFd_, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

void X11Input::collectKeys() {
    if (!keyDisplay_) return;
    std::unique_lock lock(mutex_);
    // What reached the key connection before this call is translated within moments; a
    // reader held up (a busy machine, an input method that is slow to answer) holds the
    // host's idle call only this long, and its keys come at a later call.
    settled_.wait_for(lock, std::chrono::milliseconds(100),
                      [&] { return !reading_ && forwarded_.empty() && !keyConnectionReadable(); });
    for (Stamped& s : inbox_)
        collected_.push_back(std::move(s));
    inbox_.clear();
}

void X11Input::pushKeysBefore(Time time, InputQueue& input) {
    // A sent event carries no time of its own (CurrentTime): its keys keep their place
    // after the window's events.
    if (time == CurrentTime) return;
    while (!collected_.empty() && collected_.front().time != CurrentTime &&
           earlier(collected_.front().time, time)) {
        input.push(std::move(collected_.front().event));
        collected_.pop_front();
    }
}

void X11Input::pushKeys(InputQueue& input) {
    if (std::exchange(forwardedThisPump_, false)) collectKeys();
    for (Stamped& s : collected_)
        input.push(std::move(s.event));
    collected_.clear();
}

bool X11Input::keysPending() {
    if (!keyDisplay_) return false;
    if (!collected_.empty()) return true;
    {
        std::lock_guard lock(mutex_);
        if (reading_ || !inbox_.empty() || !forwarded_.empty()) return true;
    }
    return keyConnectionReadable();
}

} // namespace tessivane::platform::ui
