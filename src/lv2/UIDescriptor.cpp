#include "lv2/UIDescriptor.hpp"

#include "editor/AudioUnitViewController.hpp"
#include "lv2/HostLog.hpp"
#include "lv2/Identifiers.hpp"
#include "lv2/Plugin.hpp"

#include <lv2/instance-access/instance-access.h>
#include <lv2/log/log.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace tessivane::lv2 {

namespace {

// One open editor. Lives on the host's UI thread, between instantiate and cleanup.
struct Editor {
    Plugin* plugin = nullptr;
    editor::AudioUnitViewController* controller = nullptr;
};

const void* featureData(const LV2_Feature* const* features, const char* uri) {
    for (auto f = features; f != nullptr && *f != nullptr; ++f) {
        if (std::strcmp((*f)->URI, uri) == 0) {
            return (*f)->data;
        }
    }
    return nullptr;
}

// Tells the user why the editor did not open: through the host's log when it has one.
void report(const LV2_Feature* const* features, const std::string& message) {
    HostLog::from(features).error(message);
}

template <PluginKind kind>
LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginURI, const char*,
                         LV2UI_Write_Function, LV2UI_Controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features) {
    const char* expectedURI = kind == PluginKind::Instrument ? kInstrumentURI : kEffectURI;
    if (pluginURI == nullptr || std::strcmp(pluginURI, expectedURI) != 0 || widget == nullptr) {
        report(features, "the editor was asked for another plug-in");
        return nullptr;
    }
    auto* plugin =
        static_cast<Plugin*>(const_cast<void*>(featureData(features, LV2_INSTANCE_ACCESS_URI)));
    if (plugin == nullptr) {
        report(features, "the host does not give the editor access to the plug-in instance "
                         "(instance-access); the editor cannot open");
        return nullptr;
    }
    if (plugin->kind() != kind) {
        report(features, "the editor was given an instance of another plug-in");
        return nullptr;
    }
    const void* parent = featureData(features, LV2_UI__parent);
    if (parent == nullptr) {
        report(features, "the host gives the editor no parent window (ui:parent)");
        return nullptr;
    }
    auto& controller = plugin->controller();
    if (controller.isViewLoaded()) {
        report(features, "the editor of this instance is already open");
        return nullptr;
    }
    platform::ui::WindowOptions options;
    options.parent = static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(parent));
    controller.hostingWindowOptions = options;
    std::string error;
    if (!controller.loadViewIfNeeded(&error)) {
        controller.hostingWindowOptions.reset();
        report(features, "the editor cannot open: " + error);
        return nullptr;
    }
    *widget = reinterpret_cast<LV2UI_Widget>(
        static_cast<std::uintptr_t>(controller.window()->nativeHandle()));
    if (const auto* resize =
            static_cast<const LV2UI_Resize*>(featureData(features, LV2_UI__resize));
        resize != nullptr && resize->ui_resize != nullptr) {
        resize->ui_resize(resize->handle, editor::AudioUnitViewController::viewWidth,
                          editor::AudioUnitViewController::viewHeight);
    }
    return new Editor{plugin, &controller};
}

void cleanup(LV2UI_Handle handle) {
    auto* ed = static_cast<Editor*>(handle);
    ed->controller->closeView();
    ed->controller->hostingWindowOptions.reset();
    delete ed;
}

// The editor reads nothing from ports: rules, logs and state reach it through the
// controller.
void portEvent(LV2UI_Handle, uint32_t, uint32_t, uint32_t, const void*) {}

int idle(LV2UI_Handle handle) {
    auto* ed = static_cast<Editor*>(handle);
    return ed->controller->idleView() ? 0 : 1;
}

// The host resizes the editor (its parent window changed size).
int hostResize(LV2UI_Feature_Handle handle, int width, int height) {
    auto* ed = static_cast<Editor*>(handle);
    if (width <= 0 || height <= 0 || ed->controller->window() == nullptr) {
        return 1;
    }
    ed->controller->window()->resize(width, height);
    return 0;
}

const void* extensionData(const char* uri) {
    static const LV2UI_Idle_Interface idleInterface{idle};
    static const LV2UI_Resize resizeInterface{nullptr, hostResize};
    if (std::strcmp(uri, LV2_UI__idleInterface) == 0) {
        return &idleInterface;
    }
    if (std::strcmp(uri, LV2_UI__resize) == 0) {
        return &resizeInterface;
    }
    return nullptr;
}

} // namespace

const LV2UI_Descriptor* effectUIDescriptor() {
    static const LV2UI_Descriptor descriptor{kEffectUIURI, instantiate<PluginKind::Effect>, cleanup,
                                             portEvent, extensionData};
    return &descriptor;
}

const LV2UI_Descriptor* instrumentUIDescriptor() {
    static const LV2UI_Descriptor descriptor{kInstrumentUIURI, instantiate<PluginKind::Instrument>,
                                             cleanup, portEvent, extensionData};
    return &descriptor;
}

} // namespace tessivane::lv2
