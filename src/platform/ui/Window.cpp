#include "platform/ui/Window.hpp"

#include "platform/dispatch/MainQueue.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/X11Clipboard.hpp"
#include "platform/ui/X11ErrorTrap.hpp"
#include "platform/ui/X11Text.hpp"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <chrono>
#include <optional>
#include <thread>

namespace tessivane::platform::ui {

struct Window::X11 {
    Display* display = nullptr;
    ::Window window = 0;
    Colormap colormap = 0;
    GLXContext gl = nullptr;
    XIM im = nullptr;
    XIC ic = nullptr;
    Atom deleteWindow = 0;
    bool topLevel = false;
    bool gone = false; // destroyed by the server (with its parent)
    Renderer renderer;
    std::unique_ptr<X11Clipboard> clipboard;
    std::string pasted; // what ImGui reads after a paste

    void makeCurrent() const { glXMakeCurrent(display, window, gl); }
};

namespace {

using ErrorTrap = X11ErrorTrap;

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool translateKey(KeySym sym, Key& key) {
    switch (sym) {
    case XK_Tab:
    case XK_ISO_Left_Tab:
        key = Key::Tab;
        return true;
    case XK_Left:
    case XK_KP_Left:
        key = Key::Left;
        return true;
    case XK_Right:
    case XK_KP_Right:
        key = Key::Right;
        return true;
    case XK_Up:
    case XK_KP_Up:
        key = Key::Up;
        return true;
    case XK_Down:
    case XK_KP_Down:
        key = Key::Down;
        return true;
    case XK_Page_Up:
        key = Key::PageUp;
        return true;
    case XK_Page_Down:
        key = Key::PageDown;
        return true;
    case XK_Home:
    case XK_KP_Home:
        key = Key::Home;
        return true;
    case XK_End:
    case XK_KP_End:
        key = Key::End;
        return true;
    case XK_Insert:
        key = Key::Insert;
        return true;
    case XK_Delete:
    case XK_KP_Delete:
        key = Key::Delete;
        return true;
    case XK_BackSpace:
        key = Key::Backspace;
        return true;
    case XK_space:
        key = Key::Space;
        return true;
    case XK_Return:
        key = Key::Return;
        return true;
    case XK_KP_Enter:
        key = Key::KeypadEnter;
        return true;
    case XK_Escape:
        key = Key::Escape;
        return true;
    case XK_a:
    case XK_A:
        key = Key::A;
        return true;
    case XK_c:
    case XK_C:
        key = Key::C;
        return true;
    case XK_v:
    case XK_V:
        key = Key::V;
        return true;
    case XK_x:
    case XK_X:
        key = Key::X;
        return true;
    case XK_y:
    case XK_Y:
        key = Key::Y;
        return true;
    case XK_z:
    case XK_Z:
        key = Key::Z;
        return true;
    case XK_Control_L:
    case XK_Control_R:
        key = Key::Control;
        return true;
    case XK_Shift_L:
    case XK_Shift_R:
        key = Key::Shift;
        return true;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
        key = Key::Alt;
        return true;
    case XK_Super_L:
    case XK_Super_R:
        key = Key::Super;
        return true;
    default:
        return false;
    }
}

} // namespace

Window::Window(View view) : view_(std::move(view)), x_(std::make_unique<X11>()) {}

std::unique_ptr<Window> Window::create(const WindowOptions& options, View view,
                                       std::string* error) {
    auto fail = [&](const char* message) {
        if (error) *error = message;
        return std::unique_ptr<Window>();
    };
    std::unique_ptr<Window> self(new Window(std::move(view)));
    X11& x = *self->x_;
    x.display = XOpenDisplay(options.display.empty() ? nullptr : options.display.c_str());
    if (!x.display) return fail("cannot open the X display");
    ErrorTrap trap(x.display);
    int screen = DefaultScreen(x.display);
    int attributes[] = {
        GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None};
    XVisualInfo* visual = glXChooseVisual(x.display, screen, attributes);
    if (!visual) return fail("no GLX visual with 8-bit colour and double buffering");

    ::Window parent =
        options.parent ? static_cast<::Window>(options.parent) : RootWindow(x.display, screen);
    x.topLevel = options.parent == 0;
    x.colormap =
        XCreateColormap(x.display, RootWindow(x.display, screen), visual->visual, AllocNone);
    XSetWindowAttributes attrs{};
    attrs.colormap = x.colormap;
    attrs.border_pixel = 0;
    attrs.background_pixel = 0;
    attrs.event_mask = ExposureMask | StructureNotifyMask | PointerMotionMask | ButtonPressMask |
                       ButtonReleaseMask | KeyPressMask | KeyReleaseMask | EnterWindowMask |
                       LeaveWindowMask | FocusChangeMask | PropertyChangeMask;
    self->width_ = std::max(options.width, 1);
    self->height_ = std::max(options.height, 1);
    x.window = XCreateWindow(x.display, parent, 0, 0, static_cast<unsigned>(self->width_),
                             static_cast<unsigned>(self->height_), 0, visual->depth, InputOutput,
                             visual->visual, CWColormap | CWBorderPixel | CWBackPixel | CWEventMask,
                             &attrs);
    if (!x.window) {
        XFree(visual);
        return fail("cannot create the window");
    }
    if (x.topLevel) {
        XStoreName(x.display, x.window, options.title.c_str());
        XClassHint* classHint = XAllocClassHint();
        std::string name = options.windowClass;
        classHint->res_name = name.data();
        classHint->res_class = name.data();
        XSetClassHint(x.display, x.window, classHint);
        XFree(classHint);
        if (options.minWidth > 0 || options.minHeight > 0) {
            XSizeHints* hints = XAllocSizeHints();
            hints->flags = PMinSize;
            hints->min_width = options.minWidth;
            hints->min_height = options.minHeight;
            XSetWMNormalHints(x.display, x.window, hints);
            XFree(hints);
        }
        x.deleteWindow = XInternAtom(x.display, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(x.display, x.window, &x.deleteWindow, 1);
    }

    x.gl = glXCreateContext(x.display, visual, nullptr, True);
    XFree(visual);
    if (!x.gl) return fail("cannot create a GLX context");

    // UTF-8 text through the input method the user chose in the environment (XMODIFIERS,
    // e.g. "@im=ibus"); the locale itself is the host's and stays as it is. Without that
    // input method, Xlib's own (compose sequences) serves; without any, Latin-1 key
    // lookups do.
    if (XSupportsLocale() && !XSetLocaleModifiers("")) XSetLocaleModifiers("@im=none");
    x.im = XOpenIM(x.display, nullptr, nullptr, nullptr);
    if (!x.im && XSetLocaleModifiers("@im=none"))
        x.im = XOpenIM(x.display, nullptr, nullptr, nullptr);
    if (x.im) {
        // The editor draws no preedit of its own: the input method shows it (over the
        // spot or in its own window), or there is none.
        XIMStyle style = 0;
        XIMStyles* styles = nullptr;
        if (!XGetIMValues(x.im, XNQueryInputStyle, &styles, nullptr) && styles) {
            for (unsigned short i = 0; i < styles->count_styles && !style; ++i)
                if (styles->supported_styles[i] == (XIMPreeditNothing | XIMStatusNothing))
                    style = styles->supported_styles[i];
            for (unsigned short i = 0; i < styles->count_styles && !style; ++i)
                if (styles->supported_styles[i] == (XIMPreeditNone | XIMStatusNone))
                    style = styles->supported_styles[i];
            XFree(styles);
        }
        if (style)
            x.ic = XCreateIC(x.im, XNInputStyle, style, XNClientWindow, x.window, XNFocusWindow,
                             x.window, nullptr);
        // Some input methods need events of their own on the window.
        unsigned long filterEvents = 0;
        if (x.ic && !XGetICValues(x.ic, XNFilterEvents, &filterEvents, nullptr) && filterEvents)
            XSelectInput(x.display, x.window, attrs.event_mask | static_cast<long>(filterEvents));
    }

    XMapWindow(x.display, x.window);
    if (trap.failed()) return fail("the X server refused the window (is the parent window gone?)");
    x.makeCurrent();
    self->context_.makeCurrent();
    if (!x.renderer.init()) return fail("cannot upload the font texture");
    // Ctrl+C, Ctrl+X and Ctrl+V in the fields use the system clipboard.
    x.clipboard = std::make_unique<X11Clipboard>(x.display, x.window);
    ImGuiIO& io = ImGui::GetIO();
    io.ClipboardUserData = &x;
    io.SetClipboardTextFn = [](void* data, const char* text) {
        static_cast<X11*>(data)->clipboard->setText(text ? text : "");
    };
    io.GetClipboardTextFn = [](void* data) {
        auto* x11 = static_cast<X11*>(data);
        x11->pasted = x11->clipboard->text();
        return x11->pasted.c_str();
    };
    mainQueue().setMainThread(std::this_thread::get_id());
    self->lastFrameTime_ = now();
    return self;
}

Window::~Window() {
    if (!x_ || !x_->display) return;
    {
        ErrorTrap trap(x_->display);
        if (x_->gl) {
            x_->makeCurrent();
            context_.makeCurrent();
            x_->renderer.shutdown();
            glXMakeCurrent(x_->display, None, nullptr);
            glXDestroyContext(x_->display, x_->gl);
        }
        x_->clipboard.reset();
        if (x_->ic) XDestroyIC(x_->ic);
        if (x_->im) XCloseIM(x_->im);
        if (x_->window && !x_->gone) XDestroyWindow(x_->display, x_->window);
        if (x_->colormap) XFreeColormap(x_->display, x_->colormap);
    }
    XCloseDisplay(x_->display);
}

unsigned long Window::nativeHandle() const {
    return x_->window;
}

void* Window::displayHandle() const {
    return x_->display;
}

void Window::sendSyntheticClick(ImVec2 p, int heldFrames) {
    Display* d = x_->display;
    auto send = [&](int type) {
        XEvent e{};
        if (type == MotionNotify) {
            e.xmotion.type = MotionNotify;
            e.xmotion.display = d;
            e.xmotion.window = x_->window;
            e.xmotion.x = static_cast<int>(p.x);
            e.xmotion.y = static_cast<int>(p.y);
            e.xmotion.same_screen = True;
        } else {
            e.xbutton.type = type;
            e.xbutton.display = d;
            e.xbutton.window = x_->window;
            e.xbutton.button = Button1;
            e.xbutton.x = static_cast<int>(p.x);
            e.xbutton.y = static_cast<int>(p.y);
            e.xbutton.same_screen = True;
            if (type == ButtonRelease) e.xbutton.state = Button1Mask;
        }
        long mask = type == MotionNotify  ? PointerMotionMask
                    : type == ButtonPress ? ButtonPressMask
                                          : ButtonReleaseMask;
        XSendEvent(d, x_->window, True, mask, &e);
    };
    send(MotionNotify);
    send(ButtonPress);
    XSync(d, False);
    for (int i = 0; i < heldFrames; ++i)
        idle();
    send(ButtonRelease);
    XSync(d, False);
}

void Window::resize(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    XResizeWindow(x_->display, x_->window, static_cast<unsigned>(width_),
                  static_cast<unsigned>(height_));
    XFlush(x_->display);
    context_.setNeedsDisplay();
}

void Window::pumpEvents() {
    Display* d = x_->display;
    InputQueue& input = context_.input();
    while (XPending(d)) {
        XEvent event;
        XNextEvent(d, &event);
        if (XFilterEvent(&event, None)) continue; // taken by the input method
        if (x_->clipboard->handleEvent(event)) continue;
        switch (event.type) {
        case Expose:
            context_.setNeedsDisplay();
            break;
        case ConfigureNotify:
            if (event.xconfigure.width != width_ || event.xconfigure.height != height_) {
                width_ = event.xconfigure.width;
                height_ = event.xconfigure.height;
                context_.setNeedsDisplay();
            }
            break;
        case MotionNotify:
            input.push(InputEvent::move(
                ImVec2(static_cast<float>(event.xmotion.x), static_cast<float>(event.xmotion.y))));
            break;
        case EnterNotify:
            input.push(InputEvent::move(ImVec2(static_cast<float>(event.xcrossing.x),
                                               static_cast<float>(event.xcrossing.y))));
            break;
        case LeaveNotify:
            // A grab during a press keeps delivering motion; only a plain leave hides the pointer.
            if (event.xcrossing.mode == NotifyNormal &&
                !(event.xcrossing.state & (Button1Mask | Button2Mask | Button3Mask)))
                input.push(InputEvent::leave());
            break;
        case ButtonPress:
        case ButtonRelease: {
            bool down = event.type == ButtonPress;
            input.push(InputEvent::move(
                ImVec2(static_cast<float>(event.xbutton.x), static_cast<float>(event.xbutton.y))));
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
            if (down && !x_->topLevel) XSetInputFocus(d, x_->window, RevertToParent, CurrentTime);
            break;
        }
        case KeyPress:
        case KeyRelease: {
            bool down = event.type == KeyPress;
            KeySym sym = XLookupKeysym(&event.xkey, 0);
            Key key;
            if (translateKey(sym, key)) input.push(InputEvent::keyChange(key, down));
            if (!down || (event.xkey.state & ControlMask)) break;
            std::string text;
            KeySym ignored;
            if (x_->ic) {
                text = lookupWholeText([&](char* buffer, int capacity, Status* status) {
                    return Xutf8LookupString(x_->ic, &event.xkey, buffer, capacity, &ignored,
                                             status);
                });
            } else {
                char latin1[64] = {};
                int length =
                    XLookupString(&event.xkey, latin1, sizeof latin1 - 1, &ignored, nullptr);
                for (int i = 0; i < length; ++i) { // Latin-1 to UTF-8
                    auto c = static_cast<unsigned char>(latin1[i]);
                    if (c < 0x80) {
                        text += static_cast<char>(c);
                    } else {
                        text += static_cast<char>(0xC0 | (c >> 6));
                        text += static_cast<char>(0x80 | (c & 0x3F));
                    }
                }
            }
            if (!text.empty() && static_cast<unsigned char>(text[0]) >= 0x20 && text[0] != 0x7f)
                input.push(InputEvent::typed(std::move(text)));
            break;
        }
        case FocusIn:
            if (x_->ic) XSetICFocus(x_->ic);
            break;
        case FocusOut:
            if (x_->ic) XUnsetICFocus(x_->ic);
            break;
        case MappingNotify:
            if (event.xmapping.request != MappingPointer) XRefreshKeyboardMapping(&event.xmapping);
            break;
        case ClientMessage:
            if (x_->topLevel && static_cast<Atom>(event.xclient.data.l[0]) == x_->deleteWindow)
                closeRequested_ = true;
            break;
        default:
            break;
        }
    }
    x_->clipboard->expireTransfers();
}

void Window::drawFrame(bool swap) {
    double t = now();
    double delta = t - lastFrameTime_;
    lastFrameTime_ = t;
    try {
        context_.frame(size(), delta, view_);
    } catch (...) {
        // Show what the view drew before it failed (an alert, at least), then report.
        x_->renderer.clear(ImVec4(0, 0, 0, 1), size());
        x_->renderer.render(ImGui::GetDrawData(), size());
        if (swap) glXSwapBuffers(x_->display, x_->window);
        throw;
    }
    x_->renderer.clear(ImVec4(0, 0, 0, 1), size());
    x_->renderer.render(ImGui::GetDrawData(), size());
    if (swap) glXSwapBuffers(x_->display, x_->window);
}

bool Window::idle(int maxFrames) {
    if (x_->gone) {
        mainQueue().drain(); // nothing to draw into, but posts still run
        return false;
    }
    // An embedded window can vanish with its parent at any moment, before we hear of it:
    // the idle step then runs with X errors caught, and one marks the window gone.
    std::optional<ErrorTrap> trap;
    if (!x_->topLevel) trap.emplace(x_->display);
    pumpEvents();
    if (!x_->gone) {
        x_->makeCurrent();
        context_.makeCurrent();
        context_.idle(maxFrames, [&] { drawFrame(true); });
    } else {
        mainQueue().drain();
    }
    if (trap && trap->failed()) {
        x_->gone = true;
        closeRequested_ = true;
    }
    return !closeRequested_;
}

void Window::run() {
    int fd = ConnectionNumber(x_->display);
    while (idle()) {
        if (XPending(x_->display) || context_.clock().needsFrame() || !context_.input().empty())
            continue;
        // Sleep until X has something, with a short timeout for main-queue posts.
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 16);
    }
}

bool Window::capture(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    x_->makeCurrent();
    context_.makeCurrent();
    pumpEvents();
    drawFrame(false);
    glFinish();
    width = width_;
    height = height_;
    std::vector<std::uint8_t> flipped(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    glXSwapBuffers(x_->display, x_->window);
    rgba.resize(flipped.size());
    size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(flipped.data() + static_cast<size_t>(height - 1 - y) * row, row,
                    rgba.data() + static_cast<size_t>(y) * row);
    return glGetError() == GL_NO_ERROR;
}

} // namespace tessivane::platform::ui
