// Every tappable view of the toolkit acts once per click however long the button is
// held (a program's click, a press of 1, 3 or 30 frames, and a person's click with the
// window's settle frames), and a press that starts on a control and ends off it does
// nothing.

#include "support/CountingBinding.hpp"
#include "support/ui/Headless.hpp"
#include "toolkit/MyClickOverlay.hpp"
#include "toolkit/MyIconButton.hpp"
#include "toolkit/MyPicker.hpp"
#include "toolkit/MyTextButton.hpp"
#include "toolkit/MyTextInput.hpp"
#include "toolkit/Palette.hpp"

#include <gtest/gtest.h>

#include <charconv>

namespace tessivane::toolkit {
namespace {

using platform::ui::Headless;

// Frames the button stays down after the frame of the press; `person` is Headless::click.
constexpr int person = -1;

void clickFor(Headless& ui, ImVec2 at, int held) {
    if (held == person)
        ui.click(at);
    else
        ui.clickHeld(at, held);
}

// A press on `from`, the pointer moving off to `to` while held, the release there.
void pressAndLeave(Headless& ui, ImVec2 from, ImVec2 to) {
    ui.press(from);
    ui.step(2);
    ui.moveTo(to);
    ui.release();
}

struct IntFormatter {
    using T = int;
    std::string format(const int& v) const { return std::to_string(v); }
    int parse(std::string_view text) const {
        int v = 0;
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        return ec == std::errc() && p == text.data() + text.size() ? v : 64;
    }
    bool operator==(const IntFormatter&) const = default;
};

// One of each tappable kind, side by side, under a click overlay.
struct Controls {
    mutable Headless ui{ImVec2(600, 400)};
    int textTaps = 0, iconTaps = 0;
    int picked = 2, pickerWrites = 0;
    int typed = 12, inputWrites = 0;
    OptionList<int> options{{1, "One"}, {2, "Two"}, {3, "Three"}};
    OptionList<int> presets{{0, "Zero"}, {127, "Max"}};

    Controls() {
        ui.setView([this] {
            withClickOverlay([&] {
                withBackgroundColor(palette().background, [&] {
                    ImGui::SetCursorScreenPos(ImVec2(20, 20));
                    MyTextButton("Send", [&] { ++textTaps; });
                    ImGui::SetCursorScreenPos(ImVec2(100, 20));
                    MyIconButton("icon-more", [&] { ++iconTaps; });
                    ImGui::SetCursorScreenPos(ImVec2(160, 20));
                    MyPicker<int>(std::string("Ch"), options,
                                  testsupport::countingBinding(picked, pickerWrites));
                    ImGui::SetCursorScreenPos(ImVec2(320, 20));
                    MyTextInput<IntFormatter>(std::string("Vel"),
                                              testsupport::countingBinding(typed, inputWrites),
                                              "prompt", presets, IntFormatter{});
                });
                ImGui::SetCursorScreenPos(ImVec2(0, 0));
                ImGui::Dummy(ImVec2(600, 400));
            });
        });
        ui.settle();
    }
    ImVec2 at(const std::string& label) const { return ui.center(label); }
    // The row of an open list: drawn last, after the views.
    ImVec2 row(const std::string& label) const {
        return ui.context().elementsNamed(label).back()->rect.GetCenter();
    }
    bool editing() const { return ui.element("MyTextInput.field") != nullptr; }
};

class PressLength : public ::testing::TestWithParam<int> {};

TEST_P(PressLength, ButtonsActOncePerClick) {
    Controls c;
    clickFor(c.ui, c.at("Send"), GetParam());
    EXPECT_EQ(c.textTaps, 1);
    clickFor(c.ui, c.at("icon-more"), GetParam());
    EXPECT_EQ(c.iconTaps, 1);
    EXPECT_EQ(c.textTaps, 1);
}

TEST_P(PressLength, PickerOpensAndItsRowChooses) {
    Controls c;
    clickFor(c.ui, c.at("Two"), GetParam());
    ASSERT_TRUE(c.ui.element("Three")) << "the list did not open";
    clickFor(c.ui, c.row("Three"), GetParam());
    EXPECT_EQ(c.picked, 3);
    EXPECT_EQ(c.pickerWrites, 1);
    EXPECT_FALSE(c.ui.element("One")); // closed
}

TEST_P(PressLength, TextInputOpensChoosesAPresetAndCommitsOnAClickElsewhere) {
    Controls c;
    clickFor(c.ui, c.at("12"), GetParam());
    ASSERT_TRUE(c.editing());
    // A press in the field itself keeps it open.
    clickFor(c.ui, c.ui.element("MyTextInput.field")->rect.GetCenter(), GetParam());
    ASSERT_TRUE(c.editing());
    clickFor(c.ui, c.row("Max"), GetParam());
    EXPECT_FALSE(c.editing());
    EXPECT_EQ(c.typed, 127);
    EXPECT_EQ(c.inputWrites, 1);

    clickFor(c.ui, c.at("127"), GetParam());
    ASSERT_TRUE(c.editing());
    c.ui.type("5");
    clickFor(c.ui, ImVec2(300, 300), GetParam());
    EXPECT_FALSE(c.editing());
    EXPECT_EQ(c.typed, 5);
    EXPECT_EQ(c.inputWrites, 2);
}

INSTANTIATE_TEST_SUITE_P(HeldFrames, PressLength, ::testing::Values(0, 1, 3, 30, person),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == person ? std::string("Person")
                                                         : "Held" + std::to_string(info.param);
                         });

TEST(PressThatLeaves, DoesNothingOnAnyControl) {
    Controls c;
    const ImVec2 away(300, 300);
    pressAndLeave(c.ui, c.at("Send"), away);
    pressAndLeave(c.ui, c.at("icon-more"), away);
    pressAndLeave(c.ui, c.at("Two"), away);
    pressAndLeave(c.ui, c.at("12"), away);
    EXPECT_EQ(c.textTaps, 0);
    EXPECT_EQ(c.iconTaps, 0);
    EXPECT_FALSE(c.ui.element("One"));
    EXPECT_FALSE(c.editing());

    // Inside an open list: a press on a row that ends off it chooses nothing.
    c.ui.click(c.at("Two"));
    pressAndLeave(c.ui, c.row("Three"), c.at("Send") + ImVec2(0, 40));
    EXPECT_EQ(c.pickerWrites, 0);
    c.ui.click(away);
    c.ui.click(c.at("12"));
    pressAndLeave(c.ui, c.row("Max"), c.row("Max") + ImVec2(0, 60));
    EXPECT_EQ(c.inputWrites, 0);
}

} // namespace
} // namespace tessivane::toolkit
