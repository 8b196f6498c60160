// The editor's binary as a host loads it: found through the bundle's description, opened
// with dlopen beside the plug-in's binary (which lilv loaded), into a parent window under
// Xvfb. Several instances, editors opened, closed and opened again, and the editor's
// binary unloaded after each close, as some hosts do; the instances then run, restore
// and go without it, which would crash if anything of the editor were left in them; and
// a restore on another thread held inside its announcement while the editor closes and
// its binary goes.
#include "audio_unit/EditorAccess.hpp"
#include "lv2/InstanceInterface.hpp"
#include "support/RuleJSON.hpp"
#include "support/Xvfb.hpp"
#include "support/lv2/LilvHost.hpp"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/data-access/data-access.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tessivane::lv2::test {
namespace {

using namespace testsupport;
namespace j = testsupport::json;

const char* effectURI = "urn:midi-tessivane:effect";

// The path of the plug-in's one editor binary, as its bundle describes it.
std::string editorBinary(LilvHost& host) {
    LilvUIs* uis = lilv_plugin_get_uis(host.plugin(effectURI));
    std::string path;
    LILV_FOREACH(uis, i, uis) {
        const LilvUI* ui = lilv_uis_get(uis, i);
        char* file = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
        path = file;
        lilv_free(file);
    }
    lilv_uis_free(uis);
    return path;
}

std::string rulesDocument(int program) {
    return j::document(
        {j::rule(j::output(j::protocol(j::justStatus(192), j::value(program))), j::onLoad())});
}

// The editor's descriptor in the loaded binary.
const LV2UI_Descriptor* uiDescriptor(void* library) {
    auto entry = reinterpret_cast<const LV2UI_Descriptor* (*)(std::uint32_t)>(
        dlsym(library, "lv2ui_descriptor"));
    return entry != nullptr ? entry(0) : nullptr;
}

// Opens the editor for `plugin` into `parent`, as a host does.
LV2UI_Handle openEditor(const LV2UI_Descriptor* ui, HostedPlugin& plugin, Window parent) {
    LilvInstance* instance = plugin.instance();
    LV2_Extension_Data_Feature data{lilv_instance_get_descriptor(instance)->extension_data};
    const LV2_Feature instanceFeature{LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(instance)};
    const LV2_Feature dataFeature{LV2_DATA_ACCESS_URI, &data};
    const LV2_Feature parentFeature{LV2_UI__parent,
                                    reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent))};
    const LV2_Feature* features[] = {&instanceFeature, &dataFeature, &parentFeature, nullptr};
    LV2UI_Widget widget = nullptr;
    return ui->instantiate(ui, effectURI, TESSIVANE_LV2_BUNDLES_DIR "/midi-tessivane.lv2/", nullptr,
                           nullptr, &widget, features);
}

// The instance's unit as the plug-in's binary hands it to an editor.
std::shared_ptr<audio_unit::EditorAccess> unitOf(HostedPlugin& plugin) {
    LilvInstance* instance = plugin.instance();
    const auto* access = static_cast<const InstanceAccess*>(
        lilv_instance_get_descriptor(instance)->extension_data(instanceAccessBuildURI()));
    InstanceInterface* ours =
        access != nullptr ? access->instance(lilv_instance_get_handle(instance)) : nullptr;
    return ours != nullptr ? ours->audioUnit() : nullptr;
}

// An X server with a window to hold the editors; DISPLAY names it.
struct Screen {
    Xvfb server;
    Display* display = nullptr;
    Window parent = 0;

    bool start() {
        if (!server.start()) return false;
        display = XOpenDisplay(server.display().c_str());
        if (display == nullptr) return false;
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 500, 250, 0, 0, 0);
        XMapWindow(display, parent);
        XFlush(display);
        setenv("DISPLAY", server.display().c_str(), 1);
        return true;
    }
    ~Screen() {
        if (display == nullptr) return;
        XDestroyWindow(display, parent);
        XCloseDisplay(display);
    }
};

// One round of the host's UI thread: opens an editor for each instance, draws while the
// instances run and restore, closes them all.
void useEditors(void* library, int round, LilvHost& host,
                std::vector<std::unique_ptr<HostedPlugin>>& instances, Window parent) {
    const LV2UI_Descriptor* ui = uiDescriptor(library);
    ASSERT_NE(ui, nullptr);
    const auto* idle =
        static_cast<const LV2UI_Idle_Interface*>(ui->extension_data(LV2_UI__idleInterface));
    ASSERT_NE(idle, nullptr);

    std::vector<LV2UI_Handle> editors;
    for (auto& instance : instances) {
        editors.push_back(openEditor(ui, *instance, parent));
        ASSERT_NE(editors.back(), nullptr) << "round " << round;
    }
    // The editors draw while the instances run, log and restore.
    for (int frame = 0; frame < 4; ++frame) {
        for (auto& p : instances) {
            p->midi(0, {0x90, 60, 100});
            p->run(64);
        }
        instances[0]->restoreProperty(rulesDocument(frame), host.map(LV2_ATOM__String));
        for (LV2UI_Handle editor : editors)
            EXPECT_EQ(idle->idle(editor), 0);
    }
    for (LV2UI_Handle editor : editors)
        ui->cleanup(editor);
}

TEST(EditorBinary, OpensClosesAndIsUnloadedBetweenOpensWithSeveralInstances) {
    Screen screen;
    if (!screen.start())
        GTEST_SKIP() << "Xvfb is not available; install it with scripts/install-deps";

    LilvHost host({TESSIVANE_LV2_BUNDLES_DIR "/midi-tessivane.lv2"});
    const std::string binary = editorBinary(host);
    ASSERT_NE(binary.find("midi_tessivane_ui.so"), std::string::npos) << binary;
    std::vector<std::unique_ptr<HostedPlugin>> instances;
    for (int i = 0; i < 2; ++i) {
        instances.push_back(std::make_unique<HostedPlugin>(host, effectURI));
        ASSERT_TRUE(instances.back()->ok());
        instances.back()->activate();
    }

    for (int round = 0; round < 3; ++round) {
        void* library = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        // The editors live on a UI thread of their own: the editor's thread-local values
        // keep its binary loaded until their thread ends (the C library's rule), so the
        // binary can go only after that thread did.
        std::thread([&] { useEditors(library, round, host, instances, screen.parent); }).join();
        ASSERT_EQ(dlclose(library), 0);
        EXPECT_EQ(dlopen(binary.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr)
            << "the editor's binary stayed loaded";
        // What the editors showed stays with the instances, for the next editor.
        for (auto& p : instances)
            EXPECT_EQ(unitOf(*p)->editorLogs().in.size(), 4u * (round + 1));

        // Without the editor's code: everything an editor could have left behind would
        // be called or freed here.
        for (auto& p : instances) {
            p->midi(0, {0x90, 61, 100});
            p->run(64);
            p->restoreProperty(rulesDocument(round), host.map(LV2_ATOM__String));
            EXPECT_TRUE(p->savedJSON().has_value());
            p->deactivate();
            p->activate();
        }
    }
    instances.clear();
}

// A restore on another thread announces the change to the observers outside any lock;
// one of them is the editor's. Here the restore is held inside that announcement (by an
// observer before the editor's) while the editor closes and its binary is unloaded: the
// close waits for the announcement, so that nothing of the editor's code is left to
// call or to free once the binary is gone.
TEST(EditorBinary, IsUnloadedWhileARestoreOnAnotherThreadIsInsideItsAnnouncement) {
    Screen screen;
    if (!screen.start())
        GTEST_SKIP() << "Xvfb is not available; install it with scripts/install-deps";
    LilvHost host({TESSIVANE_LV2_BUNDLES_DIR "/midi-tessivane.lv2"});
    const std::string binary = editorBinary(host);
    HostedPlugin plugin(host, effectURI);
    ASSERT_TRUE(plugin.ok());
    plugin.activate();
    const auto unit = unitOf(plugin);
    ASSERT_NE(unit, nullptr);
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    auto holder = unit->addAllParameterValuesObserver([&] {
        inside = true;
        while (!release.load())
            std::this_thread::yield();
    });

    void* library = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const LV2UI_Descriptor* ui = uiDescriptor(library);
    ASSERT_NE(ui, nullptr);
    std::atomic<bool> closing{false};
    std::thread restore;
    std::thread uiThread([&] {
        LV2UI_Handle editor = openEditor(ui, plugin, screen.parent);
        if (editor == nullptr) {
            ADD_FAILURE() << "the editor did not open";
            closing = true;
            return;
        }
        restore = std::thread(
            [&] { plugin.restoreProperty(rulesDocument(1), host.map(LV2_ATOM__String)); });
        while (!inside.load())
            std::this_thread::yield();
        closing = true;
        ui->cleanup(editor);
    });
    // The restore stays held while the editor closes; a close that waits for it lets it go
    // on after a while, one that does not has unloaded the binary by then.
    std::thread releaser([&] {
        while (!closing.load())
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        release = true;
    });
    uiThread.join();
    ASSERT_EQ(dlclose(library), 0);
    release = true;
    if (restore.joinable()) restore.join();
    releaser.join();
    EXPECT_EQ(dlopen(binary.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);

    holder.reset();
    plugin.restoreProperty(rulesDocument(2), host.map(LV2_ATOM__String));
    EXPECT_TRUE(plugin.savedJSON().has_value());
}

} // namespace
} // namespace tessivane::lv2::test
