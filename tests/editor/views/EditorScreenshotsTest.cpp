// Pictures of the whole editor in a real window under Xvfb, with the renderer: the host's
// 500 × 250 view and a 900 × 600 one with a rule of every output kind and every trigger
// kind, an open picker, an open menu, the expanded log and the alert. They are kept as
// test output for people to look at; the test checks that each shows what it should.

#include "EditorViewFixture.hpp"
#include "editor/Fixtures.hpp"
#include "support/Xvfb.hpp"

#include "model/RuleCoding.hpp"
#include "platform/ui/ChildProcess.hpp"
#include "platform/ui/Window.hpp"
#include "support/ui/Screenshot.hpp"
#include "support/ui/SyntheticClick.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <imgui_internal.h>

namespace tessivane::editor::testing {
namespace {

using platform::ui::InputEvent;
using platform::ui::Picture;
using platform::ui::Window;
using toolkit::MyRGB;
using toolkit::palette;

struct EditorScreenshots : testsupport::XvfbSuite {

    std::string directory = TESSIVANE_TEST_OUTPUT_DIR;
    TessivaneModel model;
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    std::unique_ptr<TessivaneView> view;
    std::unique_ptr<Window> window;
    bool systemDialogs = false; // the real zenity instead of the scripted panels

    void SetUp() override {
        if (!serverUp)
            GTEST_SKIP() << "Xvfb is not available; install it with scripts/install-deps";
        std::filesystem::create_directories(directory);
        view = std::make_unique<TessivaneView>(model, nullptr, nullptr);
    }

    void open(int width, int height) {
        platform::ui::WindowOptions options;
        options.width = width;
        options.height = height;
        options.title = "MIDI Tessivane";
        options.display = server->display();
        std::string error;
        window = Window::create(
            options,
            [this] {
                if (systemDialogs) return view->draw();
                platform::ui::withEnvironment<platform::ui::FileDialogsKey>(dialogs,
                                                                            [&] { view->draw(); });
            },
            &error);
        ASSERT_TRUE(window) << error;
        window->context().setRecordElements(true);
        settle();
    }
    void settle() {
        window->context().setNeedsDisplay();
        for (int i = 0; i < 16; ++i)
            window->idle();
    }
    const platform::ui::ElementRecord* element(const std::string& label) const {
        return window->context().element(label);
    }
    // A person's click through the X server: the button held over a few frames.
    void click(ImVec2 at) {
        platform::ui::sendSyntheticClick(*window, at);
        settle();
    }
    void click(const std::string& label) {
        const auto* e = element(label);
        ASSERT_TRUE(e) << label;
        click(e->rect.GetCenter());
    }
    void scroll(ImVec2 at, float lines) {
        auto& input = window->context().input();
        input.push(InputEvent::move(at));
        input.push(InputEvent::scroll(ImVec2(0, lines)));
        settle();
    }
    Picture shoot(const std::string& name) {
        settle();
        Picture picture;
        EXPECT_TRUE(window->capture(picture.rgba, picture.width, picture.height));
        EXPECT_TRUE(picture.savePNG(directory + "/" + name + ".png")) << name;
        return picture;
    }
    static bool has(const Picture& p, MyRGB c, int tolerance = 3) {
        return p.contains(0, 0, p.width - 1, p.height - 1, c.r, c.g, c.b, tolerance);
    }
    void setRules(const std::vector<RuleEntry>& entries) {
        RuleList list;
        for (const auto& e : entries)
            list.push_back(RuleEntryIdentifiable::make(e));
        model.setRules(std::move(list));
    }
    // Eleven rules: every trigger kind, with the seven output kinds in turn.
    void everyKind() {
        std::vector<RuleEntry> entries;
        for (int t = 0; t <= static_cast<int>(TriggerEntryType::HostStop); ++t)
            entries.push_back(fixtures::mixedEntry(t));
        setRules(entries);
    }
};

TEST_F(EditorScreenshots, HostViewOf500By250) {
    setRules({RuleEntry::newRule(OutputEntryType::NoteOn, 1)});
    model.appendToInLog({1000, audio_unit::EventLogEntryVariants::MIDI{{0x90, 0x3c, 0x64}}});
    open(500, 250);
    Picture p = shoot("editor-500x250");
    EXPECT_TRUE(has(p, palette().background));
    EXPECT_TRUE(has(p, palette().triggerInput, 30));
    EXPECT_TRUE(element("maker-logo"));
    EXPECT_TRUE(element("[1000] 90 3c 64"));
}

TEST_F(EditorScreenshots, RulesKeptAsStoredBesideAnEditableOne) {
    std::vector<model::Rule> rules = fixtures::unrepresentableRules();
    rules.erase(rules.begin() + 2, rules.end());
    rules.push_back(
        fixtures::rule(fixtures::protocol(model::StatusV2::pitchWheel, fixtures::channelValue(0),
                                          fixtures::fromTrigger(), fixtures::byteValue(64)),
                       fixtures::onLoad(), "never fires"));
    // Editable, yet it never fires either: a host rule whose program comes from a trigger.
    rules.push_back(
        fixtures::rule(fixtures::programOut(fixtures::channelValue(0), 0, fixtures::fromTrigger()),
                       fixtures::onHost(fixtures::hostStop(), fixtures::eatMatching()), "stops"));
    rules.push_back(RuleEntry::newRule(OutputEntryType::NoteOn, 1).toRule());
    model.setRules(loadedList(rules));
    open(600, 640);
    shoot("editor-600x640-stored-rules");
    EXPECT_TRUE(element("Sends CC: b0 07 64, after 5 ms"));
    EXPECT_TRUE(element("Sends Pitch Wheel: e0 ?? 40 (? from the trigger)"));
    EXPECT_TRUE(element("Never fires: Pitch Wheel e0 ?? 40 needs a MIDI trigger"));
    // Too long for the row: it goes on in a second line rather than lose its end.
    const auto* first =
        element("Never fires, nor consumes: Program Change b0 00 00, c0 ?? needs a MIDI");
    const auto* second = element("trigger");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->rect.Min.x, first->rect.Min.x);
    EXPECT_GT(second->rect.Min.y, first->rect.Min.y);
    EXPECT_LT(second->rect.Min.y, first->rect.Max.y + 4);
}

TEST_F(EditorScreenshots, NarrowEditorWithoutLogoAndItsAddNewList) {
    open(420, 250);
    EXPECT_FALSE(element("maker-logo"));
    shoot("editor-420x250-no-logo");
    click("Add new");
    // The list fits in the short editor (it scrolls inside).
    ASSERT_TRUE(element("Note On"));
    window->context().makeCurrent();
    int popovers = 0;
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
        if (!w->Active || (w->Flags & ImGuiWindowFlags_ChildWindow) ||
            std::string(w->Name).rfind("##popover", 0) != 0)
            continue;
        ++popovers;
        EXPECT_GE(w->Pos.y, 0);
        EXPECT_LE(w->Pos.y + w->Size.y, 250);
    }
    EXPECT_EQ(popovers, 1);
    shoot("editor-420x250-add-new-list");
}

TEST_F(EditorScreenshots, EveryOutputAndTriggerKindAt900By600) {
    everyKind();
    open(900, 600);
    Picture first = shoot("editor-900x600-every-kind-1");
    EXPECT_TRUE(has(first, palette().channelInput, 30));
    EXPECT_TRUE(has(first, palette().delayInput, 30));
    // Scroll the list page by page until the last rule shows.
    const ImVec2 overList(450, 300);
    for (int page = 2; page <= 6 && !element("Message #11"); ++page) {
        scroll(overList, -6);
        shoot("editor-900x600-every-kind-" + std::to_string(page));
    }
    EXPECT_TRUE(element("Message #11"));
}

TEST_F(EditorScreenshots, OpenPickerAndOpenMenu) {
    everyKind();
    open(900, 600);
    const auto* trigger = window->context().elementsNamed("Trigger:").front();
    click(ImVec2(trigger->rect.Max.x + 20, trigger->rect.GetCenter().y));
    EXPECT_TRUE(element("AU Host Transport Continue"));
    shoot("editor-900x600-open-trigger-picker");
    click(ImVec2(890, 590)); // closes it
    click("icon-more");
    EXPECT_TRUE(element("Duplicate"));
    Picture menu = shoot("editor-900x600-open-menu");
    EXPECT_TRUE(has(menu, palette().secondaryText, 30));
}

TEST_F(EditorScreenshots, ExpandedLogAndTheAlert) {
    everyKind();
    for (std::int64_t t = 0; t < 30; ++t) {
        model.appendToInLog(
            {t * 256, audio_unit::EventLogEntryVariants::MIDI{{0x90, static_cast<Byte>(t), 0x64}}});
        model.appendToOutLog(
            {t * 256, audio_unit::EventLogEntryVariants::MIDI{{0xb0, 0x07, static_cast<Byte>(t)}}});
    }
    open(900, 600);
    click("icon-arrow-up");
    EXPECT_TRUE(element("icon-clear"));
    EXPECT_TRUE(element("[7424] 90 1d 64"));
    shoot("editor-900x600-expanded-log");

    dialogs->pick("/nonexistent/preset.json");
    click("icon-import");
    EXPECT_TRUE(element("Error"));
    EXPECT_TRUE(element("OK"));
    shoot("editor-900x600-alert");
}

TEST_F(EditorScreenshots, AlertIn500By250) {
    setRules({RuleEntry::newRule(OutputEntryType::PitchWheel, 1)});
    open(500, 250);
    dialogs->fail(
        "No file dialog program was found. Install zenity or kdialog to import and export rules.");
    click("icon-export");
    EXPECT_TRUE(element("Error"));
    shoot("editor-500x250-alert");
    click("OK");
    EXPECT_FALSE(element("Error"));
}

// The real panel: zenity in the same X server, answered by xdotool typing a path. The
// editor keeps drawing frames while the panel is open.
TEST_F(EditorScreenshots, ImportAndExportThroughZenity) {
    if (!platform::ui::findProgram("zenity") || !platform::ui::findProgram("xdotool"))
        GTEST_SKIP() << "zenity or xdotool is not installed";
    const std::filesystem::path folder = std::filesystem::path(directory) / "zenity";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::vector<model::Rule> fileRules =
        toRules({RuleEntryIdentifiable::make(RuleEntry::newRule(OutputEntryType::ControlChange, 5)),
                 RuleEntryIdentifiable::make(RuleEntry::newRule(OutputEntryType::PitchWheel, 6))});
    const std::string input = (folder / "rules.json").string();
    std::ofstream(input) << model::writePluginData(model::PluginData{fileRules});

    const char* previous = std::getenv("DISPLAY");
    const std::string savedDisplay = previous ? previous : "";
    setenv("DISPLAY", server->display().c_str(), 1);
    systemDialogs = true;
    open(500, 250);

    // Answers the panel titled `title` with `path`, while the editor goes on drawing. GTK
    // takes keys only once it has built the panel, which may be long after mapping it on
    // a loaded machine, so no fixed delay is safe: the path is typed over whatever the
    // field holds and sent with Return, and again while the panel stays open without
    // `done` coming true. Every wait is a bounded poll. In the open panel ctrl+l opens
    // the location field; in the save panel the name field has the focus. `type` takes
    // every word after it as text, so Return is a second run of xdotool.
    auto answer = [&](const std::string& title, const std::string& path,
                      const std::function<bool()>& done) {
        std::vector<std::string> typing{"xdotool", "search", "--sync",      "--onlyvisible",
                                        "--name",  title,    "windowfocus", "--sync",
                                        "%1",      "key"};
        if (title == "Import rules") typing.push_back("ctrl+l");
        typing.insert(typing.end(), {"ctrl+a", "type", "--delay", "20", path});
        const std::vector<std::string> enter{"xdotool", "search", "--name", title,   "windowfocus",
                                             "--sync",  "%1",     "key",    "Return"};
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::seconds(120);
        std::unique_ptr<platform::ui::ChildProcess> step; // typing (`typed`) or Return
        bool typed = false;
        std::optional<Clock::time_point> sent; // when Return last went to the panel
        std::string error;
        while (!done() && Clock::now() < deadline) {
            window->idle();
            if (step && step->poll()) {
                if (typed) {
                    step = platform::ui::ChildProcess::start(enter, &error);
                    ASSERT_TRUE(step) << error;
                    typed = false;
                } else {
                    step.reset();
                    sent = Clock::now();
                }
            }
            if (!step && (!sent || Clock::now() - *sent > std::chrono::seconds(3))) {
                step = platform::ui::ChildProcess::start(typing, &error);
                ASSERT_TRUE(step) << error;
                typed = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };

    click("icon-import");
    answer("Import rules", input, [&] { return !model.rules().empty(); });
    EXPECT_EQ(toRules(model.rules()), fileRules);

    const std::string output = (folder / "exported").string();
    click("icon-export");
    answer("Export rules", output, [&] { return std::filesystem::exists(output + ".json"); });
    settle();
    std::ifstream written(output + ".json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}),
              model::writePluginData(model::PluginData{fileRules}));
    setenv("DISPLAY", savedDisplay.c_str(), 1);
    if (savedDisplay.empty()) unsetenv("DISPLAY");
}

TEST_F(EditorScreenshots, ALongMessageInTheHostViewAtRestAndWhileTyped) {
    RuleEntry sysEx = RuleEntry::newRule(OutputEntryType::SystemExclusive, 1);
    sysEx.output.systemExclusive.assign(300, 0x42);
    sysEx.output.systemExclusive.front() = 0x7e;
    setRules({sysEx});
    open(500, 250);
    Picture rest = shoot("editor-500x250-long-message");
    EXPECT_LE(element("MyTextButton:Send")->rect.Max.x, 500);
    // The text is cut at the row's room, its underline with it, not under it.
    const auto* text = window->context().elementsNamed("Message:").back();
    const MyRGB underline = palette().midi3dByteInput;
    const int x = static_cast<int>(text->rect.Max.x) + 150;
    const int y = static_cast<int>(text->rect.Max.y);
    // An underline is a row of pixels of the text's colour without a gap.
    auto unbroken = [&](int row) {
        for (int px = x; px < x + 100; ++px) {
            const std::uint8_t* c = &rest.rgba[static_cast<size_t>(row * rest.width + px) * 4];
            if (std::abs(c[0] - underline.r) > 40 || std::abs(c[1] - underline.g) > 40 ||
                std::abs(c[2] - underline.b) > 40)
                return false;
        }
        return true;
    };
    bool underlined = false;
    for (int row = y - 3; row <= y + 3; ++row)
        underlined = underlined || unbroken(row);
    EXPECT_TRUE(underlined);
    const auto* message = window->context().elementsNamed("Message:").back();
    click(ImVec2(message->rect.Max.x + 20, message->rect.GetCenter().y));
    ASSERT_TRUE(element("MyTextInput.field"));
    shoot("editor-500x250-long-message-editing");
    EXPECT_LE(element("MyTextInput.field")->rect.Max.x, 500);
    EXPECT_LE(element("icon-more")->rect.Max.x, 500);
}

} // namespace
} // namespace tessivane::editor::testing
