// The least an LV2 X11 editor can do: a blank child window of the host's, on a display
// connection of its own, whose idle call only reads that connection's events. The idle
// benchmark (bench/editor/idle-cpu.sh) opens it beside the real editor, to show what the
// host's embedding of any X11 editor costs by itself.
#include <X11/Xlib.h>
#include <lv2/ui/ui.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace {

struct Blank {
    Display* display = nullptr;
    Window window = 0;
};

const void* feature(const LV2_Feature* const* features, const char* uri) {
    for (auto f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp((*f)->URI, uri) == 0) return (*f)->data;
    return nullptr;
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function,
                         LV2UI_Controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features) {
    const void* parent = feature(features, LV2_UI__parent);
    if (parent == nullptr) return nullptr;
    auto* blank = new (std::nothrow) Blank;
    if (blank == nullptr) return nullptr;
    blank->display = XOpenDisplay(nullptr);
    if (blank->display == nullptr) {
        delete blank;
        return nullptr;
    }
    blank->window = XCreateSimpleWindow(
        blank->display, static_cast<Window>(reinterpret_cast<std::uintptr_t>(parent)), 0, 0, 500,
        250, 0, 0, 0x202020);
    XSelectInput(blank->display, blank->window,
                 ExposureMask | StructureNotifyMask | PointerMotionMask | ButtonPressMask |
                     ButtonReleaseMask | KeyPressMask | KeyReleaseMask);
    XMapWindow(blank->display, blank->window);
    // Synchronously, not a flush: the host reaches the window through a connection of
    // its own, and must not ask for it before the server has made it.
    XSync(blank->display, False);
    *widget = reinterpret_cast<LV2UI_Widget>(static_cast<std::uintptr_t>(blank->window));
    if (const auto* resize = static_cast<const LV2UI_Resize*>(feature(features, LV2_UI__resize));
        resize != nullptr && resize->ui_resize != nullptr)
        resize->ui_resize(resize->handle, 500, 250);
    return blank;
}

void cleanup(LV2UI_Handle handle) {
    auto* blank = static_cast<Blank*>(handle);
    XDestroyWindow(blank->display, blank->window);
    XCloseDisplay(blank->display);
    delete blank;
}

int idle(LV2UI_Handle handle) {
    auto* blank = static_cast<Blank*>(handle);
    while (XEventsQueued(blank->display, QueuedAfterReading) > 0) {
        XEvent event;
        XNextEvent(blank->display, &event);
    }
    return 0;
}

const void* extensionData(const char* uri) {
    static const LV2UI_Idle_Interface idleInterface{idle};
    return std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &idleInterface : nullptr;
}

const LV2UI_Descriptor descriptor{"urn:midi-tessivane:bench-bare-x11-ui", instantiate, cleanup,
                                  nullptr, extensionData};

} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    return index == 0 ? &descriptor : nullptr;
}
