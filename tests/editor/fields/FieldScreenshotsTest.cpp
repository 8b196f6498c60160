// Pictures of one row of every output kind and of every trigger kind, drawn in a real
// window under Xvfb with the renderer (skipped without Xvfb). People look at the
// pictures, kept under test-output/ of the build folder; the tests check that each row
// put its colours on the screen.

#include "FieldViewsFixture.hpp"

#include "platform/ui/Window.hpp"
#include "support/Xvfb.hpp"
#include "support/ui/Screenshot.hpp"
#include "support/ui/SyntheticClick.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace tessivane::editor::testing {
namespace {

using platform::ui::Picture;
using platform::ui::Window;
using platform::ui::WindowOptions;
using toolkit::palette;

constexpr float rowStep = 34;

struct Screens : testsupport::XvfbSuite {

    std::string directory = TESSIVANE_TEST_OUTPUT_DIR;
    std::unique_ptr<Window> window;
    std::vector<RuleEntry> entries;

    void SetUp() override {
        if (!serverUp)
            GTEST_SKIP() << "Xvfb is not available; install it with scripts/install-deps";
        std::filesystem::create_directories(directory);
    }

    void open(int width, int height, std::function<void()> view) {
        WindowOptions options;
        options.width = width;
        options.height = height;
        options.title = "field rows";
        options.display = server->display();
        std::string error;
        window = Window::create(options, std::move(view), &error);
        ASSERT_TRUE(window) << error;
        window->context().setRecordElements(true);
    }

    Picture shoot(const std::string& name) {
        // Wrapping rows measure themselves over a few frames before they settle.
        for (int i = 0; i < 12; ++i)
            window->idle();
        Picture picture;
        EXPECT_TRUE(window->capture(picture.rgba, picture.width, picture.height));
        EXPECT_TRUE(picture.savePNG(directory + "/" + name + ".png")) << name;
        return picture;
    }

    // One entry per row, drawn one below the other on the rule row's background.
    void drawRows(const std::function<void(toolkit::Binding<RuleEntry>)>& row) {
        toolkit::withClickOverlay([&] {
            toolkit::withBackgroundColor(palette().background, [&] {
                for (size_t i = 0; i < entries.size(); ++i) {
                    ImGui::PushID(static_cast<int>(i));
                    ImGui::SetCursorScreenPos(ImVec2(10, 10 + rowStep * static_cast<float>(i)));
                    row(toolkit::Binding<RuleEntry>::of(entries[i]));
                    ImGui::PopID();
                }
            });
        });
    }

    // Whether the row shows text of colour c on the black background: a pixel that is c
    // scaled by a coverage of at least 0.6 (thin glyphs rarely cover a whole pixel), for
    // the value's colour or the caption's.
    static bool rowHas(const Picture& p, size_t row, toolkit::MyRGB c) {
        const int top = static_cast<int>(10 + rowStep * static_cast<float>(row));
        const int bottom = top + static_cast<int>(rowStep) - 4;
        auto matches = [](Picture::Pixel px, toolkit::MyRGB want) {
            const int peak = std::max({want.r, want.g, want.b});
            const float coverage =
                static_cast<float>(std::max({px.r, px.g, px.b})) / static_cast<float>(peak);
            if (coverage < 0.6f || coverage > 1.05f) return false;
            auto near = [&](int got, int full) {
                return std::abs(got - static_cast<int>(full * coverage)) <= 8;
            };
            return near(px.r, want.r) && near(px.g, want.g) && near(px.b, want.b);
        };
        const toolkit::MyRGB caption = toolkit::secondaryColorFor(c);
        for (int y = top; y < bottom && y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (matches(p.at(x, y), c) || matches(p.at(x, y), caption)) return true;
        return false;
    }
};

TEST_F(Screens, OneRowOfEveryOutputKind) {
    using O = OutputEntryType;
    for (O kind : {O::NoteOn, O::NoteOff, O::ControlChange, O::ProgramChange, O::ChannelPressure,
                   O::PitchWheel, O::SystemExclusive}) {
        RuleEntry e = RuleEntry::newRule(kind, 1);
        e.trigger.type = TriggerEntryType::NoteOn; // offers the channel and the note-on values
        if (kind == O::SystemExclusive)
            e.output.systemExclusive = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
        if (kind == O::NoteOff) e.output.velocity = model::GenericByteV2::RespectiveTriggerByte{};
        if (kind == O::ControlChange) e.output.controller = model::GenericByteV2::Value{7};
        if (kind == O::PitchWheel) e.output.delay.ms = 1500;
        entries.push_back(e);
    }
    open(620, 260, [this] {
        drawRows([](toolkit::Binding<RuleEntry> data) {
            outputRow(data.field(&RuleEntry::output), data.get().trigger.type);
        });
    });
    Picture p = shoot("output-rows");
    const auto pal = palette();
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(rowHas(p, i, pal.typeInput));
        EXPECT_TRUE(rowHas(p, i, pal.channelInput));
        EXPECT_TRUE(rowHas(p, i, pal.delayInput));
    }
    EXPECT_TRUE(rowHas(p, 0, pal.midi2dByteInput)); // note
    EXPECT_TRUE(rowHas(p, 0, pal.midi3dByteInput)); // velocity
    EXPECT_TRUE(rowHas(p, 6, pal.midi3dByteInput)); // message bytes
}

TEST_F(Screens, OneRowOfEveryTriggerKind) {
    using T = TriggerEntryType;
    for (T kind :
         {T::OnLoad, T::NoteOn, T::NoteOff, T::ControlChange, T::ProgramChange, T::HostStart,
          T::HostContinue, T::HostStop, T::MIDIStart, T::MIDIContinue, T::MIDIStop}) {
        RuleEntry e = RuleEntry::newRule(OutputEntryType::NoteOn, 1);
        e.trigger.type = kind;
        if (kind == T::NoteOn) e.trigger.note = model::TriggerValueV2::Value{61};
        if (kind == T::ControlChange) e.trigger.controllerValue = model::TriggerValueV2::Value{127};
        if (kind == T::HostStop) e.trigger.passThrough = model::PassThroughV2::EatNonMatching{};
        entries.push_back(e);
    }
    open(620, 400, [this] {
        drawRows([](toolkit::Binding<RuleEntry> data) {
            RuleTriggerView(data.field(&RuleEntry::trigger), {});
        });
    });
    Picture p = shoot("trigger-rows");
    const auto pal = palette();
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(rowHas(p, i, pal.triggerInput));
        EXPECT_EQ(rowHas(p, i, pal.secondaryText),
                  i != 0); // the pass-through mode; none for "On Load"
    }
}

// A narrow editor: the note row wraps its later fields onto new lines, 4 points apart.
TEST_F(Screens, ANarrowNoteRowWraps) {
    RuleEntry e = RuleEntry::newRule(OutputEntryType::NoteOn, 1);
    entries.push_back(e);
    open(200, 120, [this] {
        drawRows([](toolkit::Binding<RuleEntry> data) {
            outputRow(data.field(&RuleEntry::output), data.get().trigger.type);
        });
    });
    shoot("note-row-wrapped");
    const auto* type = window->context().element("Note On");
    const auto* delay = window->context().element("Delay (ms):");
    ASSERT_TRUE(type && delay);
    EXPECT_GT(delay->rect.Min.y, type->rect.Max.y);
    EXPECT_LE(delay->rect.Max.x, 200);
}

TEST_F(Screens, AnOpenNotePickerOfferingFromTrigger) {
    RuleEntry e = RuleEntry::newRule(OutputEntryType::NoteOn, 1);
    e.trigger.type = TriggerEntryType::NoteOn;
    e.output.note = model::GenericByteV2::Value{126};
    entries.push_back(e);
    open(620, 400, [this] {
        drawRows([](toolkit::Binding<RuleEntry> data) {
            outputRow(data.field(&RuleEntry::output), data.get().trigger.type);
        });
    });
    for (int i = 0; i < 6; ++i)
        window->idle();
    const auto* note = window->context().element("126 (F\u266F8)");
    ASSERT_TRUE(note);
    // A person's click through the X server: the button held over a few frames.
    platform::ui::sendSyntheticClick(*window, note->rect.GetCenter());
    window->context().setNeedsDisplay();
    shoot("open-note-picker");
    EXPECT_TRUE(window->context().element("From Trigger"));
}

} // namespace
} // namespace tessivane::editor::testing
