#include "lv2/UIDescriptor.hpp"

#include "editor/controller/AudioUnitViewController.hpp"
#include "lv2/EntryFault.hpp"
#include "lv2/HostLog.hpp"
#include "lv2/Identifiers.hpp"
#include "model/Text.hpp"

#include <lv2/data-access/data-access.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/log/log.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>

namespace tessivane::lv2 {

namespace {

// One open editor. Lives on the host's UI thread, between instantiate and cleanup.
struct Editor {
    InstanceInterface* instance = nullptr;
    std::shared_ptr<editor::AudioUnitViewController> controller;
    HostLog log;
    std::uint64_t shownRunFailures = 0;

    Editor() = default;
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;
    ~Editor() {
        controller.reset(); // first: it still uses the instance
        if (instance != nullptr) instance->releaseEditor();
    }
};

// The sentence for a failure caught at an entry point.
std::string describe(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return "The editor ran out of memory; what it was doing was not done.";
    } catch (const std::exception& e) {
        // An exception's text may quote anything: the alert shows its start.
        return "The editor failed: " + model::cutForMessage(e.what(), 200);
    } catch (...) {
        return "The editor failed.";
    }
}

// Shows a failure in the editor's "Error" alert, or, with no editor drawn (or none that
// can take it), tells the host's log. Never throws: this is the last stop before the host.
void tell(Editor& ed, std::exception_ptr failure) noexcept {
    try {
        std::string message = describe(failure);
        try {
            if (ed.controller->reportError(message)) return;
        } catch (...) {
        }
        ed.log.error(message);
    } catch (...) {
        // not even the sentence could be built: nothing is left to tell with
    }
}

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

template <PluginKind Kind>
LV2UI_Handle open(const char* pluginURI, const char* bundlePath, LV2UI_Widget* widget,
                  const LV2_Feature* const* features) {
    const char* expectedURI = Kind == PluginKind::instrument ? instrumentURI : effectURI;
    if (pluginURI == nullptr || std::strcmp(pluginURI, expectedURI) != 0 || widget == nullptr) {
        report(features, "the editor was asked for another plug-in");
        return nullptr;
    }
    auto* handle = const_cast<void*>(featureData(features, LV2_INSTANCE_ACCESS_URI));
    const auto* data =
        static_cast<const LV2_Extension_Data_Feature*>(featureData(features, LV2_DATA_ACCESS_URI));
    if (handle == nullptr || data == nullptr || data->data_access == nullptr) {
        report(features, "the host does not give the editor access to the plug-in instance "
                         "(instance-access and data-access); the editor cannot open");
        return nullptr;
    }
    // Only our plug-in's binary of this very build answers this URI: any other instance
    // is not ours, or of another build (see InstanceInterface.hpp).
    const auto* access =
        static_cast<const InstanceAccess*>(data->data_access(instanceAccessBuildURI()));
    // Ours but another build: its classes may be laid out otherwise, so nothing of it is
    // touched; the editor opens without a unit and says why.
    const bool otherBuild = access == nullptr && data->data_access(instanceAccessURI) != nullptr;
    InstanceInterface* instance =
        access != nullptr && access->instance != nullptr ? access->instance(handle) : nullptr;
    if (!otherBuild && (instance == nullptr || instance->kind() != Kind)) {
        report(features, "the editor was given an instance of another plug-in");
        return nullptr;
    }
    const void* parent = featureData(features, LV2_UI__parent);
    if (parent == nullptr) {
        report(features, "the host gives the editor no parent window (ui:parent)");
        return nullptr;
    }
    if (instance != nullptr && !instance->claimEditor()) {
        report(features, "the editor of this instance is already open");
        return nullptr;
    }
    auto ed = std::make_unique<Editor>();
    if (instance != nullptr) {
        ed->instance = instance; // from here on released with the editor
        ed->controller = makeController(*instance);
    } else {
        ed->controller = std::make_shared<editor::AudioUnitViewController>();
    }
    auto& controller = *ed->controller;
    platform::ui::WindowOptions options;
    options.parent = static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(parent));
    controller.hostingWindowOptions = options;
    // Each bundle's editor links to its own README, wherever it was installed.
    if (bundlePath != nullptr && *bundlePath != '\0') {
        controller.bundlePath = bundlePath;
    }
    // A failure from here on destroys the controller (closing its view) and frees the
    // instance for another editor, so the host gets no editor and can ask again.
    std::string error;
    if (!controller.loadViewIfNeeded(&error)) {
        report(features, "the editor cannot open: " + error);
        return nullptr;
    }
    ed->log = HostLog::from(features);
    if (otherBuild) {
        controller.reportError(
            "The plug-in running in the host is another build than this editor (the plug-in "
            "was reinstalled while the host ran), so this editor cannot show or change its "
            "rules. Reload the plug-in, or restart the host, to edit them.");
    } else {
        ed->shownRunFailures = instance->runFailures();
    }
    checkEntryFault("ui:instantiate:opened");
    *widget = reinterpret_cast<LV2UI_Widget>(
        static_cast<std::uintptr_t>(controller.window()->nativeHandle()));
    if (const auto* resize =
            static_cast<const LV2UI_Resize*>(featureData(features, LV2_UI__resize));
        resize != nullptr && resize->ui_resize != nullptr) {
        resize->ui_resize(resize->handle, editor::AudioUnitViewController::viewWidth,
                          editor::AudioUnitViewController::viewHeight);
    }
    return ed.release();
}

template <PluginKind Kind>
LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginURI, const char* bundlePath,
                         LV2UI_Write_Function, LV2UI_Controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features) {
    try {
        checkEntryFault("ui:instantiate");
        return open<Kind>(pluginURI, bundlePath, widget, features);
    } catch (...) {
        try {
            report(features, "the editor cannot open: " + describe(std::current_exception()));
        } catch (...) {
        }
        return nullptr;
    }
}

void cleanup(LV2UI_Handle handle) {
    auto* ed = static_cast<Editor*>(handle);
    if (ed == nullptr) {
        return;
    }
    try {
        checkEntryFault("ui:cleanup");
    } catch (...) {
        tell(*ed, std::current_exception()); // the view is closing: to the host's log
    }
    try {
        ed->controller->closeView();
    } catch (...) {
        tell(*ed, std::current_exception());
    }
    delete ed;
}

// The editor reads nothing from ports: rules, logs and state reach it through the
// controller.
void portEvent(LV2UI_Handle handle, uint32_t, uint32_t, uint32_t, const void*) {
    auto* ed = static_cast<Editor*>(handle);
    try {
        checkEntryFault("ui:port_event");
    } catch (...) {
        if (ed != nullptr) tell(*ed, std::current_exception());
    }
}

int idle(LV2UI_Handle handle) {
    auto* ed = static_cast<Editor*>(handle);
    if (ed == nullptr) {
        return 1;
    }
    try {
        checkEntryFault("ui:idle");
        // No instance: one of another build, whose failures are not this editor's to read.
        if (ed->instance == nullptr) return ed->controller->idleView() ? 0 : 1;
        if (const std::uint64_t failures = ed->instance->runFailures();
            failures != ed->shownRunFailures) {
            ed->shownRunFailures = failures;
            ed->controller->reportError(
                "A processing cycle failed; the MIDI of that cycle was dropped.");
        }
        return ed->controller->idleView() ? 0 : 1;
    } catch (...) {
        // The editor stays open: the next idle call draws again, with the alert.
        tell(*ed, std::current_exception());
        return 0;
    }
}

// The host resizes the editor (its parent window changed size).
int hostResize(LV2UI_Feature_Handle handle, int width, int height) {
    auto* ed = static_cast<Editor*>(handle);
    if (ed == nullptr || width <= 0 || height <= 0) {
        return 1;
    }
    try {
        checkEntryFault("ui:resize");
        if (ed->controller->window() == nullptr) {
            return 1;
        }
        ed->controller->window()->resize(width, height);
        return 0;
    } catch (...) {
        tell(*ed, std::current_exception());
        return 1;
    }
}

const void* extensionData(const char* uri) {
    if (uri == nullptr) {
        return nullptr;
    }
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

std::shared_ptr<editor::AudioUnitViewController> makeController(InstanceInterface& instance) {
    auto controller = std::make_shared<editor::AudioUnitViewController>();
    controller->audioUnit = instance.audioUnit();
    // The instance outlives the controller (the host cleans an editor up before its
    // plug-in), and this callback lives in the controller, on the editor's side.
    controller->rulesDidChange = [&instance] { instance.markStateChanged(); };
    return controller;
}

editor::AudioUnitViewController* editorController(LV2UI_Handle handle) {
    return handle != nullptr ? static_cast<Editor*>(handle)->controller.get() : nullptr;
}

const LV2UI_Descriptor* effectUIDescriptor() {
    static const LV2UI_Descriptor descriptor{effectUIURI, instantiate<PluginKind::effect>, cleanup,
                                             portEvent, extensionData};
    return &descriptor;
}

const LV2UI_Descriptor* instrumentUIDescriptor() {
    static const LV2UI_Descriptor descriptor{instrumentUIURI, instantiate<PluginKind::instrument>,
                                             cleanup, portEvent, extensionData};
    return &descriptor;
}

} // namespace tessivane::lv2
