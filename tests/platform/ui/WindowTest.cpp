// The X11 window under Xvfb: embedding as a child of another window, a host that
// destroys the parent first, a stale parent id, drawing only when needed and asking
// nothing of the server at rest, thin lines and text in the picture, several editors in
// one process, a view too big for 16-bit indices, and typing through the input method,
// emoji included, by a tool that binds a spare key to each character in turn, and keys
// and clicks of one quick burst in their order.

// Before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "platform/ui/ChildProcess.hpp"
#include "platform/ui/Drawing.hpp"
#include "platform/ui/Fonts.hpp"
#include "platform/ui/Images.hpp"
#include "platform/ui/TextField.hpp"
#include "platform/ui/Window.hpp"
#include "platform/ui/X11Text.hpp"
#include "support/Xvfb.hpp"
#include "support/ui/Screenshot.hpp"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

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

// Idles until a call draws no frame: what input and new windows leave is drawn.
void settle(Window& window, const int& frames) {
    for (int i = 0; i < 20; ++i) {
        const int before = frames;
        window.idle();
        if (frames == before) return;
    }
    ADD_FAILURE() << "the window kept drawing";
}

// A person at another connection: events reach the window through the server, as the
// keyboard's and the pointer's do, and are on the window's connection once sent.
struct Person {
    Display* d = nullptr;
    ::Window target = 0;
    void send(int type, int x, int y, unsigned detail = 0) {
        XEvent e{};
        e.type = type;
        if (type == MotionNotify) {
            e.xmotion = {MotionNotify,
                         0,
                         True,
                         d,
                         target,
                         DefaultRootWindow(d),
                         0,
                         CurrentTime,
                         x,
                         y,
                         x,
                         y,
                         0,
                         NotifyNormal,
                         True};
        } else if (type == ButtonPress || type == ButtonRelease) {
            e.xbutton = {type,
                         0,
                         True,
                         d,
                         target,
                         DefaultRootWindow(d),
                         0,
                         CurrentTime,
                         x,
                         y,
                         x,
                         y,
                         type == ButtonRelease ? Button1Mask : 0u,
                         detail,
                         True};
        } else {
            e.xkey = {type, 0, True, d,      target, DefaultRootWindow(d), 0, CurrentTime, x, y,
                      x,    y, 0,    detail, True};
        }
        XSendEvent(d, target, False, NoEventMask, &e);
        XSync(d, False);
    }
};

// Hosts call idle dozens of times a second. With nothing happening, an idle call sends
// the server no request (so it never waits for a round trip), draws no frame and leaves
// the current GL context alone; a pointer move, a press held for a person's time, its
// release and a key each draw at the very next idle call, and the window rests again.
TEST_F(WindowFixture, AnIdleWindowAsksNothingOfTheServerAndInputDrawsAtOnce) {
    std::string error;
    int hostFrames = 0;
    auto host = Window::create(
        options(), [&] { ++hostFrames; }, &error);
    ASSERT_TRUE(host) << error;
    int frames = 0, clicks = 0;
    bool held = false;
    ImVec2 pointer;
    std::string typed;
    auto editor = Window::create(
        options(host->nativeHandle()),
        [&] {
            ++frames;
            const ImGuiIO& io = ImGui::GetIO();
            pointer = io.MousePos;
            for (ImWchar c : io.InputQueueCharacters)
                typed += static_cast<char>(c);
            if (ImGui::InvisibleButton("button", ImVec2(60, 40))) ++clicks;
            held = ImGui::IsItemActive();
        },
        &error);
    ASSERT_TRUE(editor) << error;
    auto* own = static_cast<Display*>(editor->displayHandle());
    Person person{XOpenDisplay(server.display().c_str()),
                  static_cast<::Window>(editor->nativeHandle())};
    ASSERT_TRUE(person.d);

    auto restsFor = [&](int calls, const char* after) {
        settle(*editor, frames);
        // Another window's GL context is current; a resting call must not replace it.
        host->context().setNeedsDisplay();
        settle(*host, hostFrames);
        GLXContext current = glXGetCurrentContext();
        ASSERT_NE(current, nullptr);
        const unsigned long requests = NextRequest(own);
        const int drawn = frames;
        for (int i = 0; i < calls; ++i)
            EXPECT_TRUE(editor->idle());
        EXPECT_EQ(NextRequest(own), requests) << "X requests at rest, after " << after;
        EXPECT_EQ(frames, drawn) << "frames at rest, after " << after;
        EXPECT_EQ(glXGetCurrentContext(), current) << "GL context made current, after " << after;
    };
    // One idle call after the event: at least one frame, showing it.
    auto drawsAtOnce = [&](const char* what) {
        const int drawn = frames;
        editor->idle();
        EXPECT_GT(frames, drawn) << what;
    };

    restsFor(30, "opening");
    person.send(MotionNotify, 30, 20);
    drawsAtOnce("pointer move");
    EXPECT_EQ(pointer.x, 30);
    EXPECT_EQ(pointer.y, 20);
    restsFor(10, "a pointer move");

    person.send(ButtonPress, 30, 20, Button1);
    drawsAtOnce("press");
    EXPECT_TRUE(held);
    restsFor(4, "a press, while it is held"); // about 120 ms of a 30 Hz host
    EXPECT_TRUE(held);
    person.send(ButtonRelease, 30, 20, Button1);
    drawsAtOnce("release");
    EXPECT_EQ(clicks, 1);
    restsFor(10, "a click");

    const unsigned keycode = XKeysymToKeycode(person.d, XK_a);
    person.send(KeyPress, 30, 20, keycode);
    drawsAtOnce("key press");
    EXPECT_EQ(typed, "a");
    person.send(KeyRelease, 30, 20, keycode);
    drawsAtOnce("key release");
    restsFor(10, "a key");
    XCloseDisplay(person.d);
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

// Saves a picture under the test output folder, for a person to look at.
void savePicture(const Picture& p, const std::string& name) {
    std::filesystem::create_directories(TESSIVANE_TEST_OUTPUT_DIR);
    p.savePNG(std::string(TESSIVANE_TEST_OUTPUT_DIR) + "/" + name + ".png");
}

int differingPixels(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height) return a.width * a.height;
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            auto p = a.at(x, y), q = b.at(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b) ++n;
        }
    return n;
}

// Every editor of a process draws its text from the one shared font atlas, each through
// the font texture of its own GL context (the contexts share nothing). Editors open side
// by side, one closing while another keeps drawing, and one opening after another
// closed, each draw exactly the picture of an editor alone.
TEST_F(WindowFixture, SeveralEditorsInOneProcessDrawAsOneAloneDoes) {
    const ImU32 ink = IM_COL32(0xf0, 0x80, 0x20, 0xff);
    auto view = [&] {
        ImDrawList* list = ImGui::GetWindowDrawList();
        list->AddRectFilled(ImVec2(0, 0), ImVec2(200, 100), IM_COL32(0x20, 0x20, 0x28, 0xff));
        drawText(ImVec2(8, 8), "Note On C\u266f3 \u0416\u03a9", ink, true);
        withFont(Fonts::shared().font(TextStyle::title),
                 [&] { drawText(ImVec2(8, 40), "Rules", ink); });
        drawHairline(ImVec2(8, 80.5f), ImVec2(190, 80.5f), ink);
        drawImage(list, "icon-import", ImRect(ImVec2(170, 40), ImVec2(186, 56)), ink);
    };
    std::string error;
    auto open = [&] {
        auto window = Window::create(options(), view, &error);
        EXPECT_TRUE(window) << error;
        return window;
    };
    auto picture = [](Window& window) {
        Picture p;
        EXPECT_TRUE(window.capture(p.rgba, p.width, p.height));
        return p;
    };

    Picture alone;
    {
        auto window = open();
        ASSERT_TRUE(window);
        for (int i = 0; i < 3; ++i)
            window->idle();
        alone = picture(*window);
    }
    savePicture(alone, "one-editor");
    // The text is there, drawn from the atlas: glyph edges blend with the background, and
    // whole glyph boxes in the ink would cover most of the text's rectangle.
    ASSERT_TRUE(alone.contains(8, 8, 120, 30, 0xf0, 0x80, 0x20));
    int inked = 0;
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 100; ++x)
            inked += alone.contains(x, y, x + 1, y + 1, 0xf0, 0x80, 0x20, 8) ? 1 : 0;
    EXPECT_LT(inked, 16 * 92 / 2);

    auto first = open();
    auto second = open();
    ASSERT_TRUE(first && second);
    // Both draw frames in turn, as a host's one UI thread idles each editor.
    for (int i = 0; i < 4; ++i) {
        first->context().setNeedsDisplay();
        first->idle();
        second->context().setNeedsDisplay();
        second->idle();
    }
    Picture firstOfTwo = picture(*first), secondOfTwo = picture(*second);
    savePicture(firstOfTwo, "first-of-two-editors");
    savePicture(secondOfTwo, "second-of-two-editors");
    EXPECT_EQ(differingPixels(firstOfTwo, alone), 0);
    EXPECT_EQ(differingPixels(secondOfTwo, alone), 0);

    first.reset(); // closes; the other keeps drawing
    for (int i = 0; i < 4; ++i) {
        second->context().setNeedsDisplay();
        second->idle();
    }
    Picture left = picture(*second);
    savePicture(left, "editor-left-after-the-other-closed");
    EXPECT_EQ(differingPixels(left, alone), 0);

    auto third = open(); // opens after one closed, beside the one still open
    ASSERT_TRUE(third);
    for (int i = 0; i < 4; ++i) {
        third->context().setNeedsDisplay();
        third->idle();
        second->context().setNeedsDisplay();
        second->idle();
    }
    Picture opened = picture(*third);
    savePicture(opened, "editor-opened-after-one-closed");
    EXPECT_EQ(differingPixels(opened, alone), 0);
    EXPECT_EQ(differingPixels(picture(*second), alone), 0);
}

// A view of more than 65,536 vertices (a long list drawn whole) exceeds what 16-bit
// indices reach: ImGui then goes on in the same draw list from a vertex offset, which
// the renderer must follow, or the second part draws with the first part's vertices.
TEST_F(WindowFixture, AViewOfMoreVerticesThanSixteenBitIndicesReachDrawsWhole) {
    const ImU32 top = IM_COL32(0x20, 0x40, 0xf0, 0xff), bottom = IM_COL32(0xf0, 0x80, 0x20, 0xff);
    std::string error;
    int vertices = 0;
    auto window = Window::create(
        options(),
        [&] {
            ImDrawList* list = ImGui::GetWindowDrawList();
            for (int y = 0; y < 100; ++y) // one rectangle (4 vertices) per pixel
                for (int x = 0; x < 200; ++x)
                    list->AddRectFilled(
                        ImVec2(static_cast<float>(x), static_cast<float>(y)),
                        ImVec2(static_cast<float>(x + 1), static_cast<float>(y + 1)),
                        y < 50 ? top : bottom);
            vertices = list->VtxBuffer.Size;
        },
        &error);
    ASSERT_TRUE(window) << error;
    window->idle();
    Picture p;
    ASSERT_TRUE(window->capture(p.rgba, p.width, p.height));
    savePicture(p, "many-vertices");
    ASSERT_GT(vertices, 65536);
    EXPECT_EQ(fullColour(p, 0, 199, 0, 49, {0x20, 0x40, 0xf0, 0xff}), 200 * 50);
    EXPECT_EQ(fullColour(p, 0, 199, 50, 99, {0xf0, 0x80, 0x20, 0xff}), 200 * 50);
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

// The key code that types `symbol`: the keyboard's own, or else a code the keyboard
// leaves unused, given that symbol (as a tool that types any character does).
KeyCode keyCodeFor(Display* d, KeySym symbol) {
    if (KeyCode code = XKeysymToKeycode(d, symbol)) return code;
    int first = 0, last = 0, perCode = 0;
    XDisplayKeycodes(d, &first, &last);
    KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(first), last - first + 1, &perCode);
    KeyCode unused = 0;
    for (int code = last; code >= first && !unused; --code) {
        bool empty = true;
        for (int i = 0; i < perCode; ++i)
            empty = empty && map[(code - first) * perCode + i] == NoSymbol;
        if (empty) unused = static_cast<KeyCode>(code);
    }
    XFree(map);
    if (unused) {
        XChangeKeyboardMapping(d, unused, 1, &symbol, 1);
        XSync(d, False);
    }
    return unused;
}

// Types through the X server into a focused field: key presses as a keyboard sends them,
// one key per character (Latin-1 by its own key symbol, any other by its Unicode one).
std::string typeThroughTheServer(Window& window, const std::u32string& keys) {
    std::string field;
    window.setView([&] {
        ImGui::SetKeyboardFocusHere();
        textField("##f", "", field);
    });
    for (int i = 0; i < 3; ++i)
        window.idle();
    auto* d = static_cast<Display*>(window.displayHandle());
    for (char32_t c : keys) {
        const KeyCode code = keyCodeFor(d, c < 0x100 ? KeySym(c) : KeySym(0x01000000 | c));
        for (int i = 0; i < 3; ++i)
            window.idle(); // a changed keyboard map reaches the window first
        for (int type : {KeyPress, KeyRelease}) {
            XEvent e{};
            e.xkey.type = type;
            e.xkey.display = d;
            e.xkey.window = static_cast<::Window>(window.nativeHandle());
            e.xkey.root = DefaultRootWindow(d);
            e.xkey.keycode = code;
            e.xkey.same_screen = True;
            XSendEvent(d, e.xkey.window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                       &e);
            XSync(d, False);
            for (int i = 0; i < 3; ++i)
                window.idle();
        }
    }
    return window.context().standIns().fromField(field);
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
    EXPECT_EQ(typeThroughTheServer(*window, U"cd"), "cd");
    window.reset();
    // An input method that is not running: Xlib's own takes over, typing still works.
    setenv("XMODIFIERS", "@im=tessivane-not-running", 1);
    window = Window::create(
        options(), [] {}, &error);
    ASSERT_TRUE(window) << error;
    EXPECT_EQ(typeThroughTheServer(*window, U"ab"), "ab");
    // Characters beyond 16 bits and of the Private Use Area arrive whole.
    window = Window::create(
        options(), [] {}, &error);
    ASSERT_TRUE(window) << error;
    EXPECT_EQ(typeThroughTheServer(*window, U"a\U0001F3B9\uE000"), "a\U0001F3B9\uE000");
    if (saved)
        setenv("XMODIFIERS", previous.c_str(), 1);
    else
        unsetenv("XMODIFIERS");
}

// Points DISPLAY, which the X tools a test runs read, at the test's server while it lives.
struct ToolsOnDisplay {
    explicit ToolsOnDisplay(const std::string& display) {
        if (const char* previous = std::getenv("DISPLAY")) saved = previous;
        setenv("DISPLAY", display.c_str(), 1);
    }
    ~ToolsOnDisplay() {
        if (saved)
            setenv("DISPLAY", saved->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    std::optional<std::string> saved;
};

// A host window idling 30 times a second with an editor embedded in it, as the hosts'
// editors run; tools (xdotool) act on them meanwhile.
struct HostAt30Hz {
    Window& host;
    Window& editor;
    void idle() const {
        host.idle();
        editor.idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(33));
    }
    // Runs `argv` to its end while both go on idling, for at most `idles` idle calls.
    ::testing::AssertionResult run(const std::vector<std::string>& argv, int idles) const {
        std::string error;
        auto tool = ChildProcess::start(argv, &error);
        if (!tool) return ::testing::AssertionFailure() << error;
        std::optional<ChildProcess::Result> ended;
        for (int i = 0; i < idles && !ended; ++i) {
            idle();
            ended = tool->poll();
        }
        if (ended && ended->exitCode == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << argv[0] << " " << argv[1] << " did not finish";
    }
};

// Tools that type any character (xdotool, VNC servers, on-screen keyboards) bind a spare
// key to it just before the press and take the binding back just after, so a key's text
// exists only while its binding lasts. The editor sits in a host window whose idle calls
// come 30 times a second; typed at a person's pace and much faster, every character
// reaches the field once and in order, beyond 16 bits too.
TEST_F(WindowFixture, ATypingToolThatBindsAKeyToEachCharacterLosesNone) {
    if (!findProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    const ToolsOnDisplay tools(server.display());
    const std::string text = "\u0413\u0430\u043c\u043c\u0430 \u03b1\u03b2\u03b3\u03b4 "
                             "\u03a9\u03bc \U0001F3B9 \u043a\u043b\u044e\u0447 Tessivane 42!";
    std::string error;
    auto host = Window::create(
        options(), [] {}, &error);
    ASSERT_TRUE(host) << error;
    for (int delay : {120, 30}) { // milliseconds a key: a person's pace, then a tool's
        std::string field;
        auto editor = Window::create(
            options(host->nativeHandle()),
            [&] {
                ImGui::SetKeyboardFocusHere();
                textField("##f", "", field);
            },
            &error);
        ASSERT_TRUE(editor) << error;
        const HostAt30Hz both{*host, *editor};
        for (int i = 0; i < 3; ++i)
            both.idle();
        auto* d = static_cast<Display*>(editor->displayHandle());
        XSetInputFocus(d, static_cast<::Window>(editor->nativeHandle()), RevertToParent,
                       CurrentTime);
        XSync(d, False);
        // 20 s on a busy machine.
        ASSERT_TRUE(both.run({"xdotool", "type", "--delay", std::to_string(delay), text}, 600));
        for (int i = 0; i < 5; ++i)
            both.idle();
        EXPECT_EQ(editor->context().standIns().fromField(field), text)
            << "typed at " << delay << " ms a key";
    }
}

// Keys and clicks of one quick burst, all between two idle calls of a 30 Hz host, keep
// their order: what was typed before the click on the second field stays in the first.
TEST_F(WindowFixture, KeysAndAClickBetweenTwoIdleCallsKeepTheirOrder) {
    if (!findProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    const ToolsOnDisplay tools(server.display());
    std::string error;
    auto host = Window::create(
        options(), [] {}, &error);
    ASSERT_TRUE(host) << error;
    std::string first, second;
    ImVec2 firstCentre, secondCentre;
    auto editor = Window::create(
        options(host->nativeHandle()),
        [&] {
            ImGui::SetNextItemWidth(80);
            textField("##first", "", first);
            firstCentre = (ImGui::GetItemRectMin() + ImGui::GetItemRectMax()) * 0.5f;
            ImGui::SetNextItemWidth(80);
            textField("##second", "", second);
            secondCentre = (ImGui::GetItemRectMin() + ImGui::GetItemRectMax()) * 0.5f;
        },
        &error);
    ASSERT_TRUE(editor) << error;
    const HostAt30Hz both{*host, *editor};
    for (int i = 0; i < 3; ++i)
        both.idle();
    auto at = [](ImVec2 p) {
        return std::vector<std::string>{std::to_string(static_cast<int>(p.x)),
                                        std::to_string(static_cast<int>(p.y))};
    };
    // The first field takes the keys after a click of its own, as a person gives it.
    const auto firstAt = at(firstCentre), secondAt = at(secondCentre);
    ASSERT_TRUE(both.run({"xdotool", "mousemove", "--sync", firstAt[0], firstAt[1], "mousedown",
                          "1", "sleep", "0.1", "mouseup", "1"},
                         300));
    for (int i = 0; i < 3; ++i)
        both.idle();
    // The whole burst, taken in by the next idle call or two (keys of the keyboard's own
    // map: a binding's race is the other test's).
    ASSERT_TRUE(both.run({"xdotool", "key", "--delay", "1", "a", "b", "mousemove", "--sync",
                          secondAt[0], secondAt[1], "click", "1", "key", "--delay", "1", "c", "d"},
                         300));
    for (int i = 0; i < 10; ++i)
        both.idle();
    EXPECT_EQ(first, "ab");
    EXPECT_EQ(second, "cd");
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
