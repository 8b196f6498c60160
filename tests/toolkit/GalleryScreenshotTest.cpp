// The gallery in a real X11 window under Xvfb: the window, the GL renderer and the X
// input translation together. The pictures are kept under test-output/ of the build
// folder for people to look at. Skips when Xvfb is not installed.

#include "Gallery.hpp"
#include "platform/ui/Screenshot.hpp"
#include "platform/ui/Window.hpp"
#include "toolkit/Palette.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tessivane::toolkit {
namespace {

using platform::ui::Picture;
using platform::ui::Window;

// An Xvfb server of this test only; it picks a free display number itself.
class Xvfb {
  public:
    // Tries display numbers from a high, process-dependent start, so that parallel test
    // runs and other servers on this machine are left alone.
    bool start() {
        if (!std::filesystem::exists("/usr/bin/Xvfb")) return false;
        int first = 100 + static_cast<int>(getpid() % 400);
        for (int n = first; n < first + 20; ++n) {
            char lock[64];
            std::snprintf(lock, sizeof lock, "/tmp/.X%d-lock", n);
            if (std::filesystem::exists(lock)) continue;
            if (tryDisplay(n)) return true;
        }
        return false;
    }
    ~Xvfb() { stop(); }
    const std::string& display() const { return display_; }

  private:
    bool tryDisplay(int n) {
        char nameBuffer[16];
        std::snprintf(nameBuffer, sizeof nameBuffer, ":%d", n);
        std::string name = nameBuffer;
        const char* argv[] = {"Xvfb",        name.c_str(), "-screen", "0",
                              "1024x768x24", "-nolisten",  "tcp",     nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        int rc = posix_spawn(&pid_, "/usr/bin/Xvfb", &actions, nullptr, const_cast<char**>(argv),
                             environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            pid_ = 0;
            return false;
        }
        char socket[64];
        std::snprintf(socket, sizeof socket, "/tmp/.X11-unix/X%d", n);
        for (int i = 0; i < 100; ++i) {                    // up to 5 s
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) { // it gave up: display taken
                pid_ = 0;
                return false;
            }
            if (std::filesystem::exists(socket)) {
                usleep(50000);
                display_ = name;
                return true;
            }
            usleep(50000);
        }
        stop();
        return false;
    }
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }
    pid_t pid_ = 0;
    std::string display_;
};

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
    ASSERT_TRUE(window->capture(picture.rgba, picture.width, picture.height));
    ASSERT_EQ(picture.width, 900);
    EXPECT_TRUE(picture.savePNG(outputPath("gallery.png")));

    // The background, and each palette colour in the middle of its swatch.
    EXPECT_TRUE(near(picture.at(880, 620), palette().background));
    Palette p = palette();
    const MyRGB colors[] = {p.background,      p.primaryText,
                            p.secondaryText,   p.borders,
                            p.typeInput,       p.typeInputSecondaryColor,
                            p.channelInput,    p.channelInputSecondaryColor,
                            p.midi2dByteInput, p.midi2dByteInputSecondaryColor,
                            p.midi3dByteInput, p.midi3dByteInputSecondaryColor,
                            p.triggerInput,    p.triggerInputSecondaryColor,
                            p.delayInput,      p.delayInputSecondaryColor};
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
    window->sendSyntheticClick(r.GetCenter());
    for (int i = 0; i < 6; ++i)
        window->idle();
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
    window->sendSyntheticClick(o.GetCenter());
    for (int i = 0; i < 6; ++i)
        window->idle();
    EXPECT_EQ(model.channel, 8);
    ASSERT_TRUE(window->capture(picture.rgba, picture.width, picture.height));
    EXPECT_TRUE(picture.savePNG(outputPath("gallery-picker-chosen.png")));
    EXPECT_FALSE(window->context().element("2")) << "the list is still open";
}

} // namespace
} // namespace tessivane::toolkit
