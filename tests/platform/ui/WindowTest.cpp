// The X11 window under Xvfb: embedding as a child of another window, a host that
// destroys the parent first, a stale parent id, and drawing only when needed.

#include "platform/ui/Window.hpp"
#include "platform/ui/Screenshot.hpp"
#include "support/Xvfb.hpp"

#include <gtest/gtest.h>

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

TEST_F(WindowFixture, AStaleParentIdFailsCleanly) {
    std::string error;
    auto editor = Window::create(
        options(0x7ffffff), [] {}, &error);
    EXPECT_FALSE(editor);
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace tessivane::platform::ui
