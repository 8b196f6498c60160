// The editor in a window of its own, on an editor model with no plug-in: the two
// callbacks print what they receive (the rules as JSON, the message to send).
//   editor-dev                          open the window (500 × 250, resizable)
//   editor-dev --size 900x600           another size
//   editor-dev --sample                 start with one rule of every output kind and a few log
//   lines editor-dev --screenshot out.png     draw a few frames, save a picture, quit

#include "editor/views/TessivaneView.hpp"
#include "model/RuleCoding.hpp"
#include "platform/ui/Window.hpp"
#include "support/ui/Screenshot.hpp"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

using namespace tessivane;

namespace {

void fillSample(editor::TessivaneModel& model) {
    using editor::OutputEntryType;
    editor::RuleList rules;
    std::int64_t n = 1;
    for (OutputEntryType kind :
         {OutputEntryType::NoteOn, OutputEntryType::NoteOff, OutputEntryType::ControlChange,
          OutputEntryType::ProgramChange, OutputEntryType::ChannelPressure,
          OutputEntryType::PitchWheel, OutputEntryType::SystemExclusive})
        rules.push_back(editor::RuleEntryIdentifiable::make(editor::RuleEntry::newRule(kind, n++)));
    model.setRules(std::move(rules));
    for (std::int64_t t = 0; t < 5; ++t) {
        model.appendToInLog({t * 512, audio_unit::EventLogEntryVariants::MIDI{{0x90, 0x3c, 0x64}}});
        model.appendToOutLog(
            {t * 512, audio_unit::EventLogEntryVariants::MIDI{{0x80, 0x3c, 0x40}}});
    }
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, ""); // the input method's text comes in the user's locale
    std::string screenshot;
    int width = 500, height = 250;
    bool sample = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc)
            screenshot = argv[++i];
        else if (!std::strcmp(argv[i], "--size") && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &width, &height);
        else if (!std::strcmp(argv[i], "--sample"))
            sample = true;
    }

    editor::TessivaneModel model;
    if (sample) fillSample(model);
    editor::TessivaneView view(
        model,
        [](const std::vector<model::Rule>& rules) {
            std::printf("rules changed: %s\n",
                        model::writePluginData(model::PluginData{rules}).c_str());
            std::fflush(stdout);
        },
        [](const model::RuleOutputVariantsV2& message) {
            std::printf("send now: %s\n", model::writeJson(message).c_str());
            std::fflush(stdout);
        });

    platform::ui::WindowOptions options;
    options.width = width;
    options.height = height;
    options.minWidth = 200;
    options.minHeight = 200;
    options.title = "MIDI Tessivane editor (development)";
    std::string error;
    auto window = platform::ui::Window::create(
        options, [&] { view.draw(); }, &error);
    if (!window) {
        std::fprintf(stderr, "editor-dev: %s\n", error.c_str());
        return 1;
    }
    if (!screenshot.empty()) {
        for (int i = 0; i < 8; ++i)
            window->idle();
        platform::ui::Picture picture;
        if (!window->capture(picture.rgba, picture.width, picture.height) ||
            !picture.savePNG(screenshot)) {
            std::fprintf(stderr, "editor-dev: cannot write %s\n", screenshot.c_str());
            return 1;
        }
        return 0;
    }
    window->run();
    return 0;
}
