// The toolkit gallery: a window showing every toolkit piece with sample data.
//   toolkit-gallery                       open the window
//   toolkit-gallery --screenshot out.png  draw a few frames, save a picture, quit
//   toolkit-gallery --size 900x600        window size

#include "Gallery.hpp"
#include "platform/ui/Window.hpp"
#include "support/ui/Screenshot.hpp"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    using namespace tessivane;
    std::setlocale(LC_ALL, ""); // the input method's text comes in the user's locale
    std::string screenshot;
    int width = 900, height = 640;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc)
            screenshot = argv[++i];
        else if (!std::strcmp(argv[i], "--size") && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &width, &height);
    }
    toolkit::gallery::GalleryModel model;
    platform::ui::WindowOptions options;
    options.width = width;
    options.height = height;
    options.title = "Toolkit gallery";
    std::string error;
    auto window = platform::ui::Window::create(
        options, [&] { toolkit::gallery::drawGallery(model); }, &error);
    if (!window) {
        std::fprintf(stderr, "toolkit-gallery: %s\n", error.c_str());
        return 1;
    }
    if (!screenshot.empty()) {
        for (int i = 0; i < 6; ++i)
            window->idle();
        platform::ui::Picture picture;
        if (!window->capture(picture.rgba, picture.width, picture.height) ||
            !picture.savePNG(screenshot)) {
            std::fprintf(stderr, "toolkit-gallery: cannot write %s\n", screenshot.c_str());
            return 1;
        }
        return 0;
    }
    window->run();
    return 0;
}
