// The X11 window under Xvfb: embedding as a child of another window, a host that
// destroys the parent first, a stale parent id, drawing only when needed, thin lines and
// text in the picture, and typing through the input method.

// Before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "platform/ui/Drawing.hpp"
#include "platform/ui/Screenshot.hpp"
#include "platform/ui/Window.hpp"
#include "platform/ui/X11Text.hpp"
#include "support/Xvfb.hpp"

#include <X11/Xlib.h>
#include <imgui_stdlib.h>

#include <cstdlib>
#include <filesystem>

namespace tessivane::platform::ui {
namespace {

struct WindowFixture : ::testing::Test {
    testsupport::Xvfb server;
    void SetUp() override {
        if (!server.start())
            GTEST_SKIP() << "Xvfb is not available; install it with scripts/install-deps";
    }
    WindowOptions options(unsigned long parent = 0) {
        WindowOptions o;
        o.display = server.display();
        o.parent = parent;
        o.width = 200;
        o.height = 100;
        return o;
    }
};

TEST_F(WindowFixture, ChildOfAHostWindowDrawsIntoIt) {
    std::string error;
    auto host = Window::create(
        options(), [] {}, &error);
    ASSERT_TRUE(host) << error;
    int frames = 0;
    auto editor = Window::create(
        options(host->nativeHandle()),
        [&] {
            ++frames;
            ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(50, 50),
                                                      IM_COL32(0x75, 0xaf, 0xf3, 0xff));
        },
        &error);
    ASSERT_TRUE(editor) << error;
    for (int i = 0; i < 5; ++i)
        editor->idle();
    EXPECT_GT(frames, 0);
    Picture picture;
    ASSERT_TRUE(editor->capture(picture.rgba, picture.width, picture.height));
    EXPECT_TRUE(picture.contains(10, 10, 20, 20, 0x75, 0xaf, 0xf3));
    // Idle with nothing new draws nothing.
    int before = frames;
    for (int i = 0; i < 5; ++i)
        editor->idle();
    EXPECT_EQ(frames, before);
}

TEST_F(WindowFixture, AParentDestroyedFirstDoesNotTakeTheProcessDown) {
    std::string error;
    auto host = Window::create(
        options(), [] {}, &error);
    ASSERT_TRUE(host) << error;
    auto editor = Window::create(
        options(host->nativeHandle()), [] {}, &error);
    ASSERT_TRUE(editor) << error;
    editor->idle();
    host.reset(); // the host closes its window before the editor's cleanup
    for (int i = 0; i < 3; ++i)
        editor->idle();
    EXPECT_TRUE(editor->closeRequested());
    editor.reset();
}

// Counts the pixels of one row (or column) that have exactly the colour of a line.
int fullColour(const Picture& p, int x0, int x1, int y0, int y1, Picture::Pixel c) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            auto q = p.at(x, y);
            if (std::abs(q.r - c.r) <= 2 && std::abs(q.g - c.g) <= 2 && std::abs(q.b - c.b) <= 2)
                ++n;
        }
    return n;
}

TEST_F(WindowFixture, ThinLinesCoverWholePixelsInTheirColourAndTextDrawsInEveryScript) {
    std::string error;
    const ImU32 line = IM_COL32(0xf0, 0x80, 0x20, 0xff);
    ImRect underlineText;
    auto window = Window::create(
        options(),
        [&] {
            ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(200, 100),
                                                      IM_COL32(0, 0, 0, 0xff));
            // A line given on a pixel edge, one given on a pixel centre, and one given at
            // a fraction: each one pixel row or column.
            drawHairline(ImVec2(10, 10), ImVec2(60, 10), line);
            drawHairline(ImVec2(10, 20.5f), ImVec2(60, 20.5f), line);
            drawHairline(ImVec2(80.3f, 10), ImVec2(80.3f, 40), line);
            drawRoundedRect(ImRect(ImVec2(100.4f, 10.4f), ImVec2(150.4f, 30.4f)), 4, 0, line, 1);
            drawText(ImVec2(10, 50), "\u0416\u0443\u043a \u03a9", line, true);
        },
        &error);
    ASSERT_TRUE(window) << error;
    window->context().setRecordElements(true);
    for (int i = 0; i < 4; ++i)
        window->idle();
    Picture p;
    ASSERT_TRUE(window->capture(p.rgba, p.width, p.height));
    std::filesystem::create_directories(TESSIVANE_TEST_OUTPUT_DIR);
    p.savePNG(std::string(TESSIVANE_TEST_OUTPUT_DIR) + "/thin-lines.png");
    const Picture::Pixel c{0xf0, 0x80, 0x20, 0xff};
    EXPECT_EQ(fullColour(p, 10, 59, 10, 10, c), 50);
    EXPECT_EQ(fullColour(p, 10, 59, 9, 9, c) + fullColour(p, 10, 59, 11, 11, c), 0);
    EXPECT_EQ(fullColour(p, 10, 59, 20, 20, c), 50);
    EXPECT_EQ(fullColour(p, 10, 59, 19, 19, c) + fullColour(p, 10, 59, 21, 21, c), 0);
    EXPECT_EQ(fullColour(p, 80, 80, 10, 39, c), 30);
    EXPECT_EQ(fullColour(p, 79, 79, 10, 39, c) + fullColour(p, 81, 81, 10, 39, c), 0);
    // The outline's straight parts: the rectangle's first and last rows and columns.
    EXPECT_GE(fullColour(p, 106, 143, 10, 10, c), 36);
    EXPECT_GE(fullColour(p, 106, 143, 29, 29, c), 36);
    EXPECT_GE(fullColour(p, 100, 100, 16, 23, c), 8);
    EXPECT_EQ(fullColour(p, 106, 143, 9, 9, c) + fullColour(p, 106, 143, 11, 11, c), 0);
    // The underline: one row in the full colour under the Cyrillic and Greek text, which
    // draws as letters, not as replacement signs.
    const ElementRecord* text = window->context().element("\u0416\u0443\u043a \u03a9");
    ASSERT_TRUE(text);
    int x0 = static_cast<int>(text->rect.Min.x), x1 = static_cast<int>(text->rect.Max.x) - 1;
    int rows = 0;
    for (int y = 50; y < 75; ++y)
        if (fullColour(p, x0, x1, y, y, c) == x1 - x0 + 1) ++rows;
    EXPECT_EQ(rows, 1);
    ImFont* font = window->context().fonts().font(TextStyle::body);
    EXPECT_GT(text->rect.GetWidth(), 3 * font->FindGlyph(0xFFFD)->AdvanceX);
}

TEST(X11Text, ACompositionLongerThanTheFirstBufferIsReadWhole) {
    const std::string committed(300, 'x');
    int calls = 0;
    auto lookup = [&](char* buffer, int capacity, Status* status) {
        ++calls;
        if (capacity < static_cast<int>(committed.size())) {
            *status = XBufferOverflow;
            return static_cast<int>(committed.size());
        }
        std::copy(committed.begin(), committed.end(), buffer);
        *status = XLookupChars;
        return static_cast<int>(committed.size());
    };
    EXPECT_EQ(lookupWholeText(lookup), committed);
    EXPECT_EQ(calls, 2);
    auto nothing = [](char*, int, Status* status) {
        *status = XLookupKeySym;
        return 0;
    };
    EXPECT_EQ(lookupWholeText(nothing), "");
}

// Types through the X server into a focused field: key presses as a keyboard sends them.
std::string typeThroughTheServer(Window& window, const std::string& keys) {
    std::string text;
    window.setView([&] {
        ImGui::SetKeyboardFocusHere();
        ImGui::InputText("##f", &text);
    });
    for (int i = 0; i < 3; ++i)
        window.idle();
    auto* d = static_cast<Display*>(window.displayHandle());
    for (char c : keys) {
        for (int type : {KeyPress, KeyRelease}) {
            XEvent e{};
            e.xkey.type = type;
            e.xkey.display = d;
            e.xkey.window = static_cast<::Window>(window.nativeHandle());
            e.xkey.root = DefaultRootWindow(d);
            e.xkey.keycode = XKeysymToKeycode(d, static_cast<KeySym>(c));
            e.xkey.same_screen = True;
            XSendEvent(d, e.xkey.window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                       &e);
            XSync(d, False);
            for (int i = 0; i < 3; ++i)
                window.idle();
        }
    }
    return text;
}

TEST_F(WindowFixture, TheInputMethodOfTheEnvironmentIsUsedAndTypingWorksWithoutOne) {
    const char* saved = std::getenv("XMODIFIERS");
    std::string previous = saved ? saved : "";
    std::string error;
    // The modifiers come from the environment.
    setenv("XMODIFIERS", "@im=none", 1);
    auto window = Window::create(
        options(), [] {}, &error);
    ASSERT_TRUE(window) << error;
    const char* modifiers = XSetLocaleModifiers(nullptr);
    EXPECT_TRUE(modifiers && std::string(modifiers).find("@im=none") != std::string::npos)
        << (modifiers ? modifiers : "(none)");
    EXPECT_EQ(typeThroughTheServer(*window, "cd"), "cd");
    window.reset();
    // An input method that is not running: Xlib's own takes over, typing still works.
    setenv("XMODIFIERS", "@im=tessivane-not-running", 1);
    window = Window::create(
        options(), [] {}, &error);
    ASSERT_TRUE(window) << error;
    EXPECT_EQ(typeThroughTheServer(*window, "ab"), "ab");
    if (saved)
        setenv("XMODIFIERS", previous.c_str(), 1);
    else
        unsetenv("XMODIFIERS");
}

TEST_F(WindowFixture, AStaleParentIdFailsCleanly) {
    std::string error;
    auto editor = Window::create(
        options(0x7ffffff), [] {}, &error);
    EXPECT_FALSE(editor);
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace tessivane::platform::ui
