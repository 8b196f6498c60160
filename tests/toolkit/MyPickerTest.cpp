// The popup picker driven headless: open, choose, dismiss, the three-space label, the
// caption, the arrow images and the scroll position of a long list.

#include "toolkit/MyPicker.hpp"
#include "support/CountingBinding.hpp"
#include "support/ui/Headless.hpp"
#include "toolkit/HighlightStyle.hpp"
#include "toolkit/Palette.hpp"

#include <gtest/gtest.h>

namespace tessivane::toolkit {
namespace {

using platform::ui::Headless;

struct PickerFixture : ::testing::Test {
    Headless ui{ImVec2(500, 400)};
    int value = 2;
    int writes = 0;
    std::optional<std::string> caption = "Ch";
    OptionList<int> options{{1, "One"}, {2, "Two"}, {3, "Three"}};

    void SetUp() override {
        ui.setView([this] {
            ImGui::SetCursorScreenPos(ImVec2(20, 20));
            withBackgroundColor(palette().background, [&] {
                inputColor(palette().channelInput, [&] {
                    MyPicker<int>(caption, options, testsupport::countingBinding(value, writes));
                });
            });
        });
        ui.settle();
    }
    bool listOpen() const { return ui.element("One") != nullptr; }
};

TEST_F(PickerFixture, ShowsCaptionAndUnderlinedValueWithArrow) {
    const auto* cap = ui.element("Ch:");
    ASSERT_TRUE(cap);
    EXPECT_EQ(cap->color, palette().channelInput.number()
                              ? secondaryColorFor(palette().channelInput).color()
                              : 0);
    const auto* v = ui.element("Two");
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->underlined);
    EXPECT_EQ(v->color, palette().channelInput.color());
    EXPECT_GT(v->rect.Min.x, cap->rect.Max.x);
    EXPECT_TRUE(ui.element("icon-arrow-down"));
    EXPECT_FALSE(ui.element("icon-picker-open"));
    EXPECT_FALSE(listOpen());
}

TEST_F(PickerFixture, TapOnCaptionDoesNotOpen) {
    ui.click(ui.center("Ch:"));
    EXPECT_FALSE(listOpen());
}

TEST_F(PickerFixture, OpenChooseAndClose) {
    ui.click(ui.center("Two"));
    ASSERT_TRUE(listOpen());
    EXPECT_TRUE(ui.element("icon-picker-open"));
    // The list marks the selected row only.
    EXPECT_FALSE(ui.element("One")->underlined);
    auto twos = ui.context().elementsNamed("Two");
    ASSERT_EQ(twos.size(), 2u);
    EXPECT_TRUE(twos[1]->underlined);
    EXPECT_FALSE(ui.element("Three")->underlined);
    // The list sits below the value view.
    EXPECT_GT(ui.element("One")->rect.Min.y, twos[0]->rect.Max.y);

    ui.click(ui.center("Three"));
    EXPECT_EQ(value, 3);
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(listOpen());
    EXPECT_TRUE(ui.element("icon-arrow-down"));
}

TEST_F(PickerFixture, HoveredRowBrightensItsBackground) {
    ui.click(ui.center("Two"));
    ui.moveTo(ui.center("One"));
    EXPECT_EQ(ui.element("One")->color, HighlightStyle(palette().channelInput).colorHover.color());
}

TEST_F(PickerFixture, ChoosingTheSelectedOptionWritesAgainAndCloses) {
    ui.click(ui.center("Two"));
    auto twos = ui.context().elementsNamed("Two");
    ASSERT_EQ(twos.size(), 2u);
    ui.click(twos[1]->rect.GetCenter());
    EXPECT_EQ(value, 2);
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(listOpen());
}

TEST_F(PickerFixture, ClickOutsideOrEscapeDismissesWithoutWriting) {
    ui.click(ui.center("Two"));
    ASSERT_TRUE(listOpen());
    ui.click(ImVec2(480, 380));
    EXPECT_FALSE(listOpen());
    ui.click(ui.center("Two"));
    ASSERT_TRUE(listOpen());
    ui.key(platform::ui::Key::escape);
    EXPECT_FALSE(listOpen());
    EXPECT_TRUE(ui.element("icon-arrow-down"));
    EXPECT_EQ(writes, 0);
}

TEST_F(PickerFixture, TapOnOpenPickerLeavesItOpen) {
    ui.click(ui.center("Two"));
    ui.click(ui.context().elementsNamed("Two")[0]->rect.GetCenter());
    EXPECT_TRUE(listOpen());
}

TEST_F(PickerFixture, UnknownSelectionShowsThreeSpacesAndUnderlinesNoRow) {
    value = 42;
    caption.reset();
    ui.settle();
    EXPECT_FALSE(ui.element("Ch:"));
    const auto* blank = ui.element("   ");
    ASSERT_TRUE(blank);
    EXPECT_TRUE(blank->underlined);
    EXPECT_GT(blank->rect.GetWidth(), 0);
    ui.click(blank->rect.GetCenter());
    ASSERT_TRUE(listOpen());
    for (const char* l : {"One", "Two", "Three"})
        EXPECT_FALSE(ui.element(l)->underlined) << l;
}

// A long list: "Controller 0" to "Controller 127".
OptionList<int> controllers() {
    OptionList<int> options;
    for (int i = 0; i < 128; ++i)
        options.push_back({i, "Controller " + std::to_string(i)});
    return options;
}

// A picker without caption at `at`, bound to `value`.
void showPicker(Headless& ui, ImVec2 at, const OptionList<int>& options, int& value) {
    ui.setView([at, &options, &value] {
        ImGui::SetCursorScreenPos(at);
        MyPicker<int>(std::nullopt, options, Binding<int>::of(value));
    });
    ui.settle();
}

TEST(MyPickerLongList, OpensScrolledToCentreTheSelectionAndIsAtMost300High) {
    Headless ui(ImVec2(500, 700));
    const OptionList<int> options = controllers();
    int value = 64;
    showPicker(ui, ImVec2(20, 20), options, value);
    ui.click(ui.center("Controller 64"));
    auto rows = ui.context().elementsNamed("Controller 64");
    ASSERT_EQ(rows.size(), 2u);
    // Only rows inside the visible 300 points are drawn: about ten of 31 points each,
    // and the selected one sits in the middle.
    int visibleRows = 0;
    for (const auto& e : ui.context().elements())
        if (e.label.rfind("Controller ", 0) == 0) ++visibleRows;
    EXPECT_LE(visibleRows, 12);
    EXPECT_FALSE(ui.element("Controller 0"));
    float listTop = rows[0]->rect.Max.y + 8;
    float listMid = listTop + 150;
    EXPECT_NEAR(rows[1]->rect.GetCenter().y, listMid, 14);
    // Choosing a row near the middle works on the scrolled list.
    ui.click(rows[1]->rect.GetCenter());
    EXPECT_EQ(value, 64);
}

TEST(MyPickerDuplicates, FirstOccurrenceNamesTheValueAndEachKeepsItsRow) {
    Headless ui;
    OptionList<int> options{{1, "A"}, {1, "B"}};
    int value = 1;
    ui.setView([&] { MyPicker<int>(std::nullopt, options, Binding<int>::of(value)); });
    ui.settle();
    ASSERT_TRUE(ui.element("A"));
    ui.click(ui.center("A"));
    EXPECT_TRUE(ui.element("B"));
}

// A picker with 128 options in the host's default 500 × 250 editor, its value at the top,
// in the middle and at the bottom: the list opens in the larger room beside the value,
// never over it, inside the window, no higher than that room, scrolled to the selection,
// its arrow pointing at the value; a row of it can be chosen.
struct PickerPlacementCase {
    float top;       // where the picker's row starts
    bool opensBelow; // the side with room for the list
};

class MyPickerPlacement : public ::testing::TestWithParam<PickerPlacementCase> {};

TEST_P(MyPickerPlacement, ListKeepsToTheRoomBesideItsValue) {
    const PickerPlacementCase c = GetParam();
    Headless ui(ImVec2(500, 250));
    const OptionList<int> options = controllers();
    int value = 64;
    showPicker(ui, ImVec2(200, c.top), options, value);
    ImRect control = ui.element("Controller 64")->rect; // the value view: text and arrow
    control.Add(ui.element("icon-arrow-down")->rect);
    ui.click(control.GetCenter());
    const auto* popover = ui.element("Popover");
    const auto* arrow = ui.element("Popover.arrow");
    ASSERT_TRUE(popover && arrow) << "the list did not open";
    const ImRect list = popover->rect;
    EXPECT_FALSE(list.Overlaps(control));
    EXPECT_FALSE(arrow->rect.Overlaps(control));
    EXPECT_GE(list.Min.y, 0);
    EXPECT_LE(list.Max.y, 250);
    if (c.opensBelow) {
        EXPECT_GE(list.Min.y, control.Max.y + 8);
        EXPECT_NEAR(arrow->rect.Min.y, control.Max.y, 1);
    } else {
        EXPECT_LE(list.Max.y, control.Min.y - 8);
        EXPECT_NEAR(arrow->rect.Max.y, control.Min.y, 1);
    }
    EXPECT_NEAR(arrow->rect.GetCenter().x, control.GetCenter().x, 1);
    // The list uses most of its room, and scrolls inside it to the selection.
    float room = c.opensBelow ? 250 - control.Max.y - 8 : control.Min.y - 8;
    EXPECT_GT(list.GetHeight(), room - 12);
    auto rows = ui.context().elementsNamed("Controller 64");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(list.Contains(rows[1]->rect.GetCenter()));
    ui.click(ui.center("Controller 65"));
    EXPECT_EQ(value, 65);
    EXPECT_FALSE(ui.element("Popover"));
}

INSTANTIATE_TEST_SUITE_P(TopMiddleBottom, MyPickerPlacement,
                         ::testing::Values(PickerPlacementCase{10, true},
                                           PickerPlacementCase{100, true},
                                           PickerPlacementCase{140, false},
                                           PickerPlacementCase{225, false}));

} // namespace
} // namespace tessivane::toolkit
