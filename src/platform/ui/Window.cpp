#include "platform/ui/Window.hpp"

#include "platform/dispatch/MainQueue.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/X11Clipboard.hpp"
#include "platform/ui/X11ErrorTrap.hpp"
#include "platform/ui/X11Input.hpp"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <exception>
#include <optional>
#include <thread>

namespace tessivane::platform::ui {

struct Window::X11 {
    Display* display = nullptr;
    ::Window window = 0;
    Colormap colormap = 0;
    GLXContext gl = nullptr;
    Atom deleteWindow = 0;
    bool topLevel = false;
    bool gone = false; // destroyed by the server (with its parent)
    Renderer renderer;
    std::unique_ptr<X11Input> input;
    std::unique_ptr<X11Clipboard> clipboard;

    void makeCurrent() const { glXMakeCurrent(display, window, gl); }
};

namespace {

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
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
    X11ErrorTrap trap(x.display);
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

    x.input = std::make_unique<X11Input>(x.display, x.window, attrs.event_mask, !x.topLevel);

    XMapWindow(x.display, x.window);
    if (trap.failed()) return fail("the X server refused the window (is the parent window gone?)");
    x.makeCurrent();
    self->context_.makeCurrent();
    if (!x.renderer.init()) return fail("cannot upload the font texture");
    // Ctrl+C, Ctrl+X and Ctrl+V in the fields use the system clipboard.
    x.clipboard = std::make_unique<X11Clipboard>(x.display, x.window);
    X11Clipboard* clipboard = x.clipboard.get();
    self->context_.setClipboard({[clipboard](const std::string& text) { clipboard->setText(text); },
                                 [clipboard] { return clipboard->text(); }});
    mainQueue().setMainThread(std::this_thread::get_id());
    self->lastFrameTime_ = now();
    return self;
}

Window::~Window() {
    if (!x_ || !x_->display) return;
    {
        X11ErrorTrap trap(x_->display);
        if (x_->gl) {
            x_->makeCurrent();
            context_.makeCurrent();
            x_->renderer.shutdown();
            glXMakeCurrent(x_->display, None, nullptr);
            glXDestroyContext(x_->display, x_->gl);
        }
        context_.setClipboard({});
        x_->clipboard.reset();
        x_->input.reset();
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
    x_->input->collectKeys();
    while (XPending(d)) {
        XEvent event;
        XNextEvent(d, &event);
        if (x_->input->filter(event)) continue; // taken by the input method
        if (x_->clipboard->handleEvent(event)) continue;
        if (x_->input->handleEvent(event, input)) continue;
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
        case DestroyNotify:
            // Destroyed with its parent: nothing to draw into from now on.
            if (event.xdestroywindow.window == x_->window) {
                x_->gone = true;
                closeRequested_ = true;
            }
            break;
        case ClientMessage:
            if (x_->topLevel && static_cast<Atom>(event.xclient.data.l[0]) == x_->deleteWindow)
                closeRequested_ = true;
            break;
        default:
            break;
        }
    }
    x_->input->pushKeys(input);
    x_->clipboard->expireTransfers();
}

void Window::drawFrame(bool swap) {
    double t = now();
    double delta = t - lastFrameTime_;
    lastFrameTime_ = t;
    // A view that fails still has what it drew before shown (an alert, at least), then
    // the failure is reported.
    std::exception_ptr failure;
    try {
        context_.frame(size(), delta, view_);
    } catch (...) {
        failure = std::current_exception();
    }
    x_->renderer.clear(ImVec4(0, 0, 0, 1), size());
    x_->renderer.render(ImGui::GetDrawData(), size());
    if (swap) glXSwapBuffers(x_->display, x_->window);
    if (failure) std::rethrow_exception(failure);
}

bool Window::resting() {
    if (context_.clock().needsFrame() || !context_.input().empty() || mainQueue().pending() != 0 ||
        x_->clipboard->transferring() || x_->input->keysPending())
        return false;
    // Reads what the server sent without asking it anything: no round trip, and no
    // request goes out. An embedded window that vanished with its parent says so by an
    // event (DestroyNotify). Read last: a request made between idle calls (resize) asks
    // for a frame, so its answer, an error too, is read inside the busy call's trap.
    return XEventsQueued(x_->display, QueuedAfterReading) == 0;
}

bool Window::idle(int maxFrames) {
    if (x_->gone) {
        mainQueue().drain(); // nothing to draw into, but posts still run
        return false;
    }
    // Hosts call idle dozens of times a second. With no event, no post, no input and no
    // frame due, it returns before the error trap's round trips and before the GL
    // context is made current: an editor at rest costs its host nothing measurable.
    if (resting()) return !closeRequested_;
    // An embedded window can vanish with its parent at any moment, before we hear of it:
    // the idle step then runs with X errors caught, and one marks the window gone.
    std::optional<X11ErrorTrap> trap;
    if (!x_->topLevel) trap.emplace(x_->display);
    pumpEvents();
    if (!x_->gone) {
        context_.makeCurrent();
        // The GL context only for a frame: an event that changes nothing draws none.
        bool glCurrent = false;
        context_.idle(maxFrames, [&] {
            if (!glCurrent) x_->makeCurrent();
            glCurrent = true;
            drawFrame(true);
        });
    } else {
        mainQueue().drain();
    }
    if (trap && trap->failed()) {
        x_->gone = true;
        closeRequested_ = true;
    }
    // What the frame asked of the server goes out now, not at the next busy call: resting
    // calls send nothing.
    XFlush(x_->display);
    return !closeRequested_;
}

void Window::run() {
    int fd = ConnectionNumber(x_->display);
    while (idle()) {
        if (XPending(x_->display) || context_.clock().needsFrame() || !context_.input().empty() ||
            x_->input->keysPending())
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
