// The container application's window under Xvfb: it opens, shows the notice with the
// default padding, and nothing else. The picture is kept under test-output/app.

#include "app/ContentView.hpp"
#include "app/MIDI_TessivaneApp.hpp"
#include "support/Xvfb.hpp"
#include "support/ui/Screenshot.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace tessivane::app {
namespace {

TEST(ContainerApp, WindowShowsExactlyTheNotice) {
    testsupport::Xvfb server;
    if (!server.start())
        GTEST_SKIP() << "Xvfb is not available; install it with scripts/install-deps";
    std::string error;
    auto window = MIDI_TessivaneApp::makeWindow(server.display(), &error);
    ASSERT_TRUE(window) << error;
    window->context().setRecordElements(true);
    for (int i = 0; i < 4; ++i)
        window->idle();

    platform::ui::Picture picture;
    ASSERT_TRUE(window->capture(picture.rgba, picture.width, picture.height));
    std::filesystem::create_directories(TESSIVANE_TEST_OUTPUT_DIR);
    EXPECT_TRUE(picture.savePNG(std::string(TESSIVANE_TEST_OUTPUT_DIR) + "/container-app.png"));

    // One element: the notice, 16 points from the window's edges.
    const auto& elements = window->context().elements();
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].label, "This is an AUv3 plug-in, load it in a host app");
    ImRect text = elements[0].rect;
    EXPECT_NEAR(text.Min.x, 16, 1);
    EXPECT_NEAR(text.Min.y, 16, 1);
    EXPECT_NEAR(static_cast<float>(picture.width) - text.Max.x, 16, 1);
    EXPECT_NEAR(static_cast<float>(picture.height) - text.Max.y, 16, 1);

    // The padding is plain background; the text area holds dark glyph pixels.
    for (int x = 0; x < picture.width; x += 7) {
        EXPECT_TRUE(picture.contains(x, 2, x + 1, 3, 0xec, 0xec, 0xec)) << x;
        EXPECT_TRUE(
            picture.contains(x, picture.height - 3, x + 1, picture.height - 2, 0xec, 0xec, 0xec))
            << x;
    }
    EXPECT_TRUE(picture.contains(static_cast<int>(text.Min.x), static_cast<int>(text.Min.y),
                                 static_cast<int>(text.Max.x), static_cast<int>(text.Max.y), 0, 0,
                                 0, 40));

    // Resizing keeps the notice centred.
    window->resize(picture.width + 200, picture.height + 100);
    for (int i = 0; i < 4; ++i)
        window->idle();
    ASSERT_EQ(window->context().elements().size(), 1u);
    ImRect moved = window->context().elements()[0].rect;
    EXPECT_NEAR(moved.GetCenter().x, (static_cast<float>(picture.width) + 200) / 2, 1);
    EXPECT_NEAR(moved.GetCenter().y, (static_cast<float>(picture.height) + 100) / 2, 1);
}

} // namespace
} // namespace tessivane::app
