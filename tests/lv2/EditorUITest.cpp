// The editor's LV2 entry point in-process, under Xvfb: the features it needs, opening
// into a host's parent window, idle, close and reopen on the same instance (leaving
// nothing of the editor in the unit), a state that the host restores while the editor
// is open, and an editor at rest.
#include "audio_unit/MIDITessivaneAUAudioUnit.hpp"
#include "editor/controller/AudioUnitViewController.hpp"
#include "lv2/Descriptor.hpp"
#include "lv2/EntryFault.hpp"
#include "lv2/Identifiers.hpp"
#include "lv2/InstanceInterface.hpp"
#include "lv2/Plugin.hpp"
#include "lv2/UIDescriptor.hpp"
#include "model/RuleCoding.hpp"
#include "platform/ui/Window.hpp"
#include "support/DenseCycle.hpp"
#include "support/InProcessPlugin.hpp"
#include "support/RuleJSON.hpp"
#include "support/Xvfb.hpp"

#include <gtest/gtest.h>
#include <lv2/data-access/data-access.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// After the rest: Xlib's macros (None, Bool) would break them.
#include <X11/Xlib.h>

namespace tessivane::lv2 {
namespace {

namespace j = testsupport::json;

struct EditorUI : ::testing::Test {
    testsupport::Xvfb server;
    std::unique_ptr<platform::ui::Window> hostWindow;
    std::optional<testsupport::InProcessPlugin> plugin;
    const LV2UI_Descriptor* ui = effectUIDescriptor();
    std::vector<std::pair<int, int>> sizesAsked;
    LV2UI_Resize resize{this, [](LV2UI_Feature_Handle h, int w, int hgt) {
                            static_cast<EditorUI*>(h)->sizesAsked.emplace_back(w, hgt);
                            return 0;
                        }};

    void SetUp() override {
        if (!server.start())
            GTEST_SKIP() << "Xvfb is not available; install it with scripts/install-deps";
        setenv("DISPLAY", server.display().c_str(), 1);
        std::string error;
        platform::ui::WindowOptions options;
        options.title = "host";
        hostWindow = platform::ui::Window::create(
            options, [] {}, &error);
        ASSERT_TRUE(hostWindow) << error;
        plugin.emplace();
    }

    // The controller of the editor opened last (a refused one opens none).
    LV2UI_Handle opened = nullptr;
    editor::AudioUnitViewController& controller() { return *editorController(opened); }
    audio_unit::MIDITessivaneAUAudioUnit& unit() { return *plugin->plugin().unit(); }

    // The plug-in's extension data as a host hands it to an editor (data-access);
    // `foreign` stands in for another plug-in's, which knows nothing of ours.
    using DataAccess = const void* (*)(const char* uri);
    LV2_Extension_Data_Feature dataAccess{nullptr};
    static const void* foreign(const char*) { return nullptr; }

    // Opens the editor with the given features present; `access` in place of the
    // plug-in's own extension data, when given.
    LV2UI_Handle open(bool withInstance, bool withParent, LV2UI_Widget* widget,
                      const char* pluginURI = effectURI, const char* bundlePath = "",
                      bool withData = true, DataAccess access = nullptr) {
        dataAccess.data_access = access ? access : plugin->descriptor()->extension_data;
        LV2_Feature instanceFeature{LV2_INSTANCE_ACCESS_URI, plugin->handle()};
        LV2_Feature dataFeature{LV2_DATA_ACCESS_URI, &dataAccess};
        LV2_Feature parentFeature{
            LV2_UI__parent,
            reinterpret_cast<void*>(static_cast<std::uintptr_t>(hostWindow->nativeHandle()))};
        LV2_Feature resizeFeature{LV2_UI__resize, &resize};
        std::vector<const LV2_Feature*> features{plugin->mapFeature(), &resizeFeature};
        if (withInstance) features.push_back(&instanceFeature);
        if (withData) features.push_back(&dataFeature);
        if (withParent) features.push_back(&parentFeature);
        features.push_back(nullptr);
        LV2UI_Handle handle =
            ui->instantiate(ui, pluginURI, bundlePath, nullptr, nullptr, widget, features.data());
        if (handle != nullptr) opened = handle;
        return handle;
    }
    int idle(LV2UI_Handle handle) {
        const auto* iface =
            static_cast<const LV2UI_Idle_Interface*>(ui->extension_data(LV2_UI__idleInterface));
        return iface->idle(handle);
    }

    void restore(const std::string& doc) { plugin->restoreText(doc); }
};

// What the editor needs and what it leaves behind when it goes: no log callback, no
// observer, and the instance free for the next editor.
void expectNothingOfTheEditorLeft(audio_unit::MIDITessivaneAUAudioUnit& unit) {
    EXPECT_FALSE(unit.hasLogInput());
    EXPECT_FALSE(unit.hasLogOutput());
    EXPECT_EQ(unit.allParameterValuesObserverCount(), 0u);
    EXPECT_EQ(unit.parameterTree()->parameterObserverCount(), 0u);
}

TEST_F(EditorUI, RefusesToOpenWithoutInstanceAccessDataAccessOrAParentWindow) {
    LV2UI_Widget widget = nullptr;
    EXPECT_EQ(open(false, true, &widget), nullptr);
    EXPECT_EQ(open(true, false, &widget), nullptr);
    EXPECT_EQ(open(true, true, &widget, effectURI, "", false), nullptr);
    // An instance whose plug-in does not hand out our interface is not ours.
    EXPECT_EQ(open(true, true, &widget, effectURI, "", true, foreign), nullptr);
    EXPECT_EQ(open(true, true, &widget, instrumentURI), nullptr);
    expectNothingOfTheEditorLeft(unit());
    EXPECT_NE(open(true, true, &widget), nullptr); // none of them kept the instance
    ui->cleanup(opened);
    // Each binary's editor is only for its own plug-in.
    EXPECT_STREQ(ui->URI, effectUIURI);
    EXPECT_STREQ(instrumentUIDescriptor()->URI, instrumentUIURI);
}

TEST_F(EditorUI, OpensIntoTheParentClosesAndReopensOnTheSameRules) {
    LV2UI_Widget widget = nullptr;
    LV2UI_Handle handle = open(true, true, &widget);
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(controller().window());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(widget), controller().window()->nativeHandle());
    EXPECT_EQ(sizesAsked, (std::vector<std::pair<int, int>>{{500, 250}}));
    EXPECT_FALSE(controller().needsConnection);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(idle(handle), 0);

    // A second editor for the same instance while one is open is refused.
    LV2UI_Widget second = nullptr;
    EXPECT_EQ(open(true, true, &second), nullptr);

    const auto rules =
        model::readPluginData(
            j::document(
                {j::rule(j::output(j::protocol(j::justStatus(192), j::value(5))), j::onLoad())}))
            .value()
            .rules;
    controller().sendRulesToAudioUnit(rules);
    ui->cleanup(handle);
    expectNothingOfTheEditorLeft(unit());

    // The rules stay with the instance; the reopened editor shows them, logs again, and
    // goes as cleanly, however often.
    for (int i = 0; i < 3; ++i) {
        handle = open(true, true, &widget);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(idle(handle), 0);
        EXPECT_EQ(editor::toRules(controller().model.rules()), rules);
        EXPECT_TRUE(unit().hasLogInput());
        ui->cleanup(handle);
        expectNothingOfTheEditorLeft(unit());
    }
}

TEST_F(EditorUI, AStateRestoredWhileOpenShowsInTheEditor) {
    LV2UI_Widget widget = nullptr;
    LV2UI_Handle handle = open(true, true, &widget);
    ASSERT_NE(handle, nullptr);
    idle(handle);
    const auto doc = j::document(
        {j::rule(j::output(j::protocol(j::justStatus(192), j::value(1))), j::onLoad()),
         j::rule(j::output(j::protocol(j::justStatus(192), j::value(2))), j::onLoad())});
    restore(doc);
    EXPECT_TRUE(controller().model.rules().empty());
    idle(handle);
    EXPECT_EQ(editor::toRules(controller().model.rules()),
              model::readPluginData(doc).value().rules);
    ui->cleanup(handle);
}

// An open editor with nothing happening sends its X server no request and draws nothing
// at the host's idle calls; a note logged by a cycle and rules the host restores each
// show at the very next idle call, and the editor rests again.
TEST_F(EditorUI, AnEditorAtRestAsksNothingOfTheServerAndShowsLogsAndRestoresAtOnce) {
    plugin->activate();
    LV2UI_Widget widget = nullptr;
    LV2UI_Handle handle = open(true, true, &widget);
    ASSERT_NE(handle, nullptr);
    auto& context = controller().window()->context();
    context.setRecordElements(true);
    auto* display = static_cast<Display*>(controller().window()->displayHandle());
    auto restsFor = [&](int calls, const char* after) {
        for (int i = 0; i < 10; ++i)
            idle(handle); // what the change left is drawn
        const unsigned long requests = NextRequest(display);
        const std::uint64_t frames = context.frameCount();
        for (int i = 0; i < calls; ++i)
            EXPECT_EQ(idle(handle), 0);
        EXPECT_EQ(NextRequest(display), requests) << "X requests at rest, after " << after;
        EXPECT_EQ(context.frameCount(), frames) << "frames at rest, after " << after;
    };
    auto drawsAtOnce = [&](const char* what) {
        const std::uint64_t frames = context.frameCount();
        EXPECT_EQ(idle(handle), 0);
        EXPECT_GT(context.frameCount(), frames) << what;
    };

    restsFor(30, "opening");
    const auto note = testsupport::sequenceOf({{0, {0x90, 0x3c, 0x64}}}, *plugin->uridMap());
    plugin->run(reinterpret_cast<const std::uint8_t*>(note.data()), 256, 4096);
    drawsAtOnce("a logged note");
    EXPECT_NE(context.element("[0] 90 3c 64"), nullptr);
    restsFor(10, "a logged note");

    restore(j::document({j::rule(j::output(j::protocol(j::justStatus(192), j::value(7))),
                                 j::onLoad(), "Restored")}));
    drawsAtOnce("a restore");
    EXPECT_EQ(controller().model.rules().size(), 1u);
    restsFor(10, "a restore");
    ui->cleanup(handle);
}

// Each opening makes a new view controller: the reopened editor shows the events logged
// before the close, and not the alert it showed already; a restore that cannot be read,
// made while the editor is closed, is told at the next opening, once.
TEST_F(EditorUI, AReopenedEditorShowsTheLatestEventsAndNoAlertItShowedAlready) {
    plugin->activate();
    const std::string unreadable = R"({"rules":[{"name":"new","trigger":{"Someday":{}}}]})";
    restore(unreadable);
    LV2UI_Widget widget = nullptr;
    auto openAndLook = [&] {
        EXPECT_NE(open(true, true, &widget), nullptr);
        controller().window()->context().setRecordElements(true);
        for (int i = 0; i < 3; ++i)
            idle(opened);
    };
    auto shown = [&](const std::string& label) {
        return controller().window()->context().element(label) != nullptr;
    };
    auto dismissAlert = [&] {
        auto& input = controller().window()->context().input();
        input.push(platform::ui::InputEvent::keyChange(platform::ui::Key::enter, true));
        input.push(platform::ui::InputEvent::keyChange(platform::ui::Key::enter, false));
        for (int i = 0; i < 4; ++i)
            idle(opened);
    };

    openAndLook();
    EXPECT_TRUE(shown("Error"));
    dismissAlert();
    const auto note = testsupport::sequenceOf({{0, {0x90, 0x3c, 0x64}}}, *plugin->uridMap());
    plugin->run(reinterpret_cast<const std::uint8_t*>(note.data()), 256, 4096);
    idle(opened);
    EXPECT_TRUE(shown("[0] 90 3c 64"));
    ui->cleanup(opened);

    openAndLook();
    EXPECT_FALSE(shown("Error"));
    EXPECT_TRUE(shown("[0] 90 3c 64"));
    EXPECT_EQ(controller().model.inLog().count(), 1);
    EXPECT_EQ(controller().model.outLog().count(), 1);
    ui->cleanup(opened);

    restore(unreadable);
    openAndLook();
    EXPECT_TRUE(shown("Error"));
    dismissAlert();
    ui->cleanup(opened);
    openAndLook();
    EXPECT_FALSE(shown("Error"));
    ui->cleanup(opened);
    expectNothingOfTheEditorLeft(unit());
}

// The link opens the README of the bundle the editor came from, wherever it was
// installed; an opener that fails (a non-zero exit) shows the "Error" alert.
TEST_F(EditorUI, TheLinkOpensItsOwnBundlesReadmeAndAFailedOpenerShowsTheAlert) {
    const std::string folder = ::testing::TempDir() + "/link-opener";
    std::filesystem::create_directories(folder);
    const std::string log = folder + "/opened";
    std::filesystem::remove(log);
    {
        std::ofstream script(folder + "/xdg-open");
        script << "#!/bin/sh\necho \"$1\" >> '" << log << "'\nexit 4\n";
    }
    std::filesystem::permissions(folder + "/xdg-open", std::filesystem::perms::owner_all);
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (folder + ":" + savedPath).c_str(), 1);

    LV2UI_Widget widget = nullptr;
    LV2UI_Handle handle = open(true, true, &widget, effectURI, "/opt/my lv2/midi-tessivane.lv2/");
    ASSERT_NE(handle, nullptr);
    auto& context = controller().window()->context();
    context.setRecordElements(true);
    for (int i = 0; i < 3; ++i)
        idle(handle);
    const auto* link = context.element("Docs / Donate");
    ASSERT_NE(link, nullptr);
    // A person's click: move there, press, hold a frame, release.
    context.input().push(platform::ui::InputEvent::move(link->rect.GetCenter()));
    idle(handle);
    context.input().push(platform::ui::InputEvent::mouse(0, true));
    idle(handle);
    context.input().push(platform::ui::InputEvent::mouse(0, false));
    for (int i = 0; i < 500 && context.element("Error") == nullptr; ++i) {
        idle(handle);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_NE(context.element("Error"), nullptr);
    EXPECT_NE(context.element("The web page could not be opened (the opener ended with status 4)."),
              nullptr);
    std::ifstream opened(log);
    std::string url;
    std::getline(opened, url);
    EXPECT_EQ(url, "file:///opt/my%20lv2/midi-tessivane.lv2/README.md");
    ui->cleanup(handle);
}

// The plug-in's binary of another build, with this test's instance behind it, in both
// forms: one from before the name carried the build answers the plain name with its
// interface; a later one answers its own build's name, and the plain name only as a mark.
const LV2_Descriptor* otherBuildsPlugin = nullptr;
const void* earlierBuild(const char* uri) {
    if (std::strcmp(uri, instanceAccessURI) == 0)
        return otherBuildsPlugin->extension_data(instanceAccessBuildURI());
    if (std::strcmp(uri, instanceAccessBuildURI()) == 0) return nullptr;
    return otherBuildsPlugin->extension_data(uri);
}
const void* laterBuild(const char* uri) {
    if (std::strcmp(uri, "urn:midi-tessivane:instance:build-0123456789abcdef") == 0)
        return otherBuildsPlugin->extension_data(instanceAccessBuildURI());
    if (std::strcmp(uri, instanceAccessBuildURI()) == 0) return nullptr;
    return otherBuildsPlugin->extension_data(uri);
}

// After the bundles were reinstalled under a running host, a reopened editor may meet an
// instance of the old plug-in binary: it opens without touching it and says why.
TEST_F(EditorUI, AnInstanceOfAnotherBuildGetsAnEditorThatShowsTheAlertAndTouchesNothing) {
    restore(j::document(
        {j::rule(j::output(j::protocol(j::justStatus(192), j::value(5))), j::onLoad())}));
    const auto rules = unit().copyRules();
    ASSERT_EQ(rules.size(), 1u);
    otherBuildsPlugin = plugin->descriptor();
    for (DataAccess access : {earlierBuild, laterBuild}) {
        LV2UI_Widget widget = nullptr;
        LV2UI_Handle handle = open(true, true, &widget, effectURI, "", true, access);
        ASSERT_NE(handle, nullptr);
        ASSERT_TRUE(controller().window());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(widget), controller().window()->nativeHandle());
        auto& context = controller().window()->context();
        context.setRecordElements(true);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(idle(handle), 0);
        EXPECT_NE(context.element("Error"), nullptr);
        bool told = false;
        for (const auto& e : context.elements())
            told = told || e.label.rfind("The plug-in running in the host is another build than "
                                         "this editor",
                                         0) == 0;
        EXPECT_TRUE(told);
        EXPECT_FALSE(controller().audioUnit);
        EXPECT_TRUE(controller().model.rules().empty());
        // Nothing was set on the instance, and it was not even claimed: its own build's
        // editor opens beside this one.
        expectNothingOfTheEditorLeft(unit());
        LV2UI_Widget own = nullptr;
        LV2UI_Handle ownHandle = open(true, true, &own);
        ASSERT_NE(ownHandle, nullptr);
        ui->cleanup(ownHandle);
        ui->cleanup(handle);
        expectNothingOfTheEditorLeft(unit());
        EXPECT_EQ(unit().copyRules(), rules);
    }
    // An editor of an earlier build asks the plain name for its interface: it finds no
    // instance there, and refuses the instance instead of using it.
    const auto* plain =
        static_cast<const InstanceAccess*>(plugin->descriptor()->extension_data(instanceAccessURI));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->instance(plugin->handle()), nullptr);
}

const char* faultyEntry = "";
bool faultIsOutOfMemory = false;
void throwAt(const char* entry) {
    if (std::strcmp(entry, faultyEntry) != 0) return;
    if (faultIsOutOfMemory) throw std::bad_alloc();
    throw std::runtime_error("injected");
}

// Each of the editor's entry points made to throw: the host gets a plain failure value
// or nothing, the editor stays usable, and the failure shows in the "Error" alert while
// the editor is drawn (else it goes to the host's log).
TEST_F(EditorUI, NoExceptionLeavesTheEditor) {
    entryFault().store(throwAt);
    LV2UI_Widget widget = nullptr;
    for (const char* entry : {"ui:instantiate", "ui:instantiate:opened"}) {
        faultyEntry = entry;
        EXPECT_EQ(open(true, true, &widget), nullptr) << entry;
        expectNothingOfTheEditorLeft(unit());
    }
    faultyEntry = "";
    LV2UI_Handle handle = open(true, true, &widget);
    ASSERT_NE(handle, nullptr);
    controller().window()->context().setRecordElements(true);
    EXPECT_EQ(idle(handle), 0);

    const auto* resize = static_cast<const LV2UI_Resize*>(ui->extension_data(LV2_UI__resize));
    struct Case {
        const char* entry;
        bool outOfMemory;
        const char* shown;
    };
    for (const Case& c : {Case{"ui:idle", false, "The editor failed: injected"},
                          Case{"ui:idle", true, "The editor ran out of memory"},
                          Case{"ui:resize", false, "The editor failed: injected"},
                          Case{"ui:port_event", false, "The editor failed: injected"}}) {
        faultyEntry = c.entry;
        faultIsOutOfMemory = c.outOfMemory;
        EXPECT_EQ(idle(handle), 0);
        EXPECT_EQ(resize->ui_resize(handle, 600, 300), std::strcmp(c.entry, "ui:resize") == 0);
        ui->port_event(handle, 0, 0, 0, nullptr);
        faultyEntry = "";
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(idle(handle), 0);
        const auto* alert = controller().window()->context().element("Error");
        ASSERT_NE(alert, nullptr) << c.entry;
        bool found = false;
        for (const auto& e : controller().window()->context().elements())
            found = found || e.label.rfind(c.shown, 0) == 0;
        EXPECT_TRUE(found) << c.shown;
        // "OK" by the keyboard's Return, as a person would.
        controller().window()->context().input().push(
            platform::ui::InputEvent::keyChange(platform::ui::Key::enter, true));
        controller().window()->context().input().push(
            platform::ui::InputEvent::keyChange(platform::ui::Key::enter, false));
        for (int i = 0; i < 4; ++i)
            idle(handle);
        EXPECT_EQ(controller().window()->context().element("Error"), nullptr) << c.entry;
    }
    faultIsOutOfMemory = false;
    faultyEntry = "ui:cleanup";
    ui->cleanup(handle); // still closes
    expectNothingOfTheEditorLeft(unit());
    faultyEntry = "";
    entryFault().store(nullptr);
}

} // namespace
} // namespace tessivane::lv2
