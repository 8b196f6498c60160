#include "platform/ui/X11Input.hpp"

#include "platform/ui/X11Text.hpp"

#include <X11/Xutil.h>
#include <X11/keysym.h>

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

ImVec2 point(int x, int y) {
    return ImVec2(static_cast<float>(x), static_cast<float>(y));
}

} // namespace

X11Input::X11Input(Display* display, ::Window window, long eventMask, bool embedded)
    : display_(display), window_(window), embedded_(embedded) {
    // UTF-8 text through the input method the user chose in the environment (XMODIFIERS,
    // e.g. "@im=ibus"); the locale itself is the host's and stays as it is. Without that
    // input method, Xlib's own (compose sequences) serves; without any, Latin-1 key
    // lookups do.
    if (XSupportsLocale() && !XSetLocaleModifiers("")) XSetLocaleModifiers("@im=none");
    im_ = XOpenIM(display_, nullptr, nullptr, nullptr);
    if (!im_ && XSetLocaleModifiers("@im=none")) im_ = XOpenIM(display_, nullptr, nullptr, nullptr);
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
        XSelectInput(display_, window_, eventMask | static_cast<long>(filterEvents));
}

X11Input::~X11Input() {
    if (ic_) XDestroyIC(ic_);
    if (im_) XCloseIM(im_);
}

bool X11Input::filter(XEvent& event) {
    return XFilterEvent(&event, None);
}

bool X11Input::handleEvent(XEvent& event, InputQueue& input) {
    switch (event.type) {
    case MotionNotify:
        input.push(InputEvent::move(point(event.xmotion.x, event.xmotion.y)));
        return true;
    case EnterNotify:
        input.push(InputEvent::move(point(event.xcrossing.x, event.xcrossing.y)));
        return true;
    case LeaveNotify:
        // A grab during a press keeps delivering motion; only a plain leave hides the pointer.
        if (event.xcrossing.mode == NotifyNormal &&
            !(event.xcrossing.state & (Button1Mask | Button2Mask | Button3Mask)))
            input.push(InputEvent::leave());
        return true;
    case ButtonPress:
    case ButtonRelease: {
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
    case KeyRelease: {
        bool down = event.type == KeyPress;
        if (const auto key = translateKey(XLookupKeysym(&event.xkey, 0)))
            input.push(InputEvent::keyChange(*key, down));
        if (down && !(event.xkey.state & ControlMask)) typeText(event.xkey, input);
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

void X11Input::typeText(XKeyEvent& event, InputQueue& input) {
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
        input.push(InputEvent::typed(std::move(text)));
}

} // namespace tessivane::platform::ui
