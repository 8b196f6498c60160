// The gallery in a real X11 window under Xvfb: the window, the GL renderer and the X
// input translation together. The pictures are kept under test-output/ of the build
// folder for people to look at. Skips when Xvfb is not installed.

#include "Gallery.hpp"
#include "platform/ui/Window.hpp"
#include "support/PaletteColors.hpp"
#include "support/Xvfb.hpp"
#include "support/ui/Screenshot.hpp"
#include "support/ui/SyntheticClick.hpp"
#include "toolkit/Palette.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace tessivane::toolkit {
namespace {

using platform::ui::Picture;
using platform::ui::sendSyntheticClick;
using platform::ui::Window;
using testsupport::Xvfb;

std::string outputPath(const std::string& name) {
    std::filesystem::path dir = TESSIVANE_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

bool near(Picture::Pixel p, MyRGB c, int tolerance = 2) {
    return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance &&
           std::abs(p.b - c.b) <= tolerance;
}

TEST(GalleryScreenshot, DrawsThePaletteAndOpensAPickerOnARealClick) {
    Xvfb server;
    if (!server.start())
        GTEST_SKIP() << "Xvfb is not available; install it with scripts/install-deps";
    gallery::GalleryModel model;
    platform::ui::WindowOptions options;
    options.width = 900;
    options.height = 640;
    options.title = "Toolkit gallery";
    options.display = server.display();
    std::string error;
    auto window = Window::create(
        options, [&] { gallery::drawGallery(model); }, &error);
    ASSERT_TRUE(window) << error << " (" << server.display() << ")";
    window->context().setRecordElements(true);
    for (int i = 0; i < 6; ++i)
        window->idle();

    Picture picture;
    // A click through the X server, then the frames a person's next look takes.
    auto clickAndSettle = [&](ImVec2 at) {
        sendSyntheticClick(*window, at);
        for (int i = 0; i < 6; ++i)
            window->idle();
    };
    ASSERT_TRUE(window->capture(picture.rgba, picture.width, picture.height));
    ASSERT_EQ(picture.width, 900);
    EXPECT_TRUE(picture.savePNG(outputPath("gallery.png")));

    // The background, and each palette colour in the middle of its swatch.
    EXPECT_TRUE(near(picture.at(880, 620), palette().background));
    const auto colors = testsupport::paletteColors(palette());
    using L = gallery::GalleryLayout;
    for (int i = 0; i < 16; ++i) {
        int x = static_cast<int>(L::swatchLeft + static_cast<float>(i) * L::swatchStep +
                                 L::swatchSize / 2);
        int y = static_cast<int>(L::swatchTop + L::swatchSize / 2);
        EXPECT_TRUE(near(picture.at(x, y), colors[i])) << "swatch " << i;
    }
    // The channel picker's value is drawn in the channel colour.
    auto ones = window->context().elementsNamed("1"); // the "Ch" picker of the left column first
    ASSERT_FALSE(ones.empty());
    const auto* value = ones.front();
    ImRect r = value->rect;
    EXPECT_TRUE(picture.contains(static_cast<int>(r.Min.x), static_cast<int>(r.Min.y),
                                 static_cast<int>(r.Max.x) + 1, static_cast<int>(r.Max.y) + 3, 0x75,
                                 0xaf, 0xf3, 30));

    // A click through the X server opens its list below it.
    clickAndSettle(r.GetCenter());
    ASSERT_TRUE(window->capture(picture.rgba, picture.width, picture.height));
    EXPECT_TRUE(picture.savePNG(outputPath("gallery-picker-open.png")));
    const auto* option9 = window->context().element("9");
    ASSERT_TRUE(option9) << "the list did not open";
    EXPECT_GT(option9->rect.Min.y, r.Max.y);
    ImRect o = option9->rect;
    EXPECT_TRUE(picture.contains(static_cast<int>(o.Min.x), static_cast<int>(o.Min.y),
                                 static_cast<int>(o.Max.x) + 1, static_cast<int>(o.Max.y) + 1, 0x75,
                                 0xaf, 0xf3, 30));

    // Choosing an option closes the list and shows the new value.
    clickAndSettle(o.GetCenter());
    EXPECT_EQ(model.channel, 8);
    ASSERT_TRUE(window->capture(picture.rgba, picture.width, picture.height));
    EXPECT_TRUE(picture.savePNG(outputPath("gallery-picker-chosen.png")));
    EXPECT_FALSE(window->context().element("2")) << "the list is still open";

    // The velocity input: a tap opens the field and its presets.
    auto velocities = window->context().elementsNamed("100");
    ASSERT_FALSE(velocities.empty());
    clickAndSettle(velocities.front()->rect.GetCenter());
    ASSERT_TRUE(window->capture(picture.rgba, picture.width, picture.height));
    EXPECT_TRUE(picture.savePNG(outputPath("gallery-text-input.png")));
    EXPECT_TRUE(window->context().element("MyTextInput.field"));
    const auto* preset = window->context().element("127 (max)");
    ASSERT_TRUE(preset);
    clickAndSettle(preset->rect.GetCenter());
    EXPECT_EQ(model.velocity, 127);

    // The alert.
    const auto* alertButton = window->context().element("Show alert");
    ASSERT_TRUE(alertButton);
    clickAndSettle(alertButton->rect.GetCenter());
    ASSERT_TRUE(window->capture(picture.rgba, picture.width, picture.height));
    EXPECT_TRUE(picture.savePNG(outputPath("gallery-alert.png")));
    EXPECT_TRUE(window->context().element("This is what an alert looks like."));
    clickAndSettle(window->context().element("OK")->rect.GetCenter());
    EXPECT_FALSE(model.alertShown);
}

} // namespace
} // namespace tessivane::toolkit
