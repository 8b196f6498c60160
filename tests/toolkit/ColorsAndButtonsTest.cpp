// Colours, environment values, hover highlights and the two buttons, driven through a
// headless ImGui context with real pointer events.

#include "support/PaletteColors.hpp"
#include "support/ui/Headless.hpp"
#include "toolkit/HighlightStyle.hpp"
#include "toolkit/MyIconButton.hpp"
#include "toolkit/MyTextButton.hpp"
#include "toolkit/Palette.hpp"

#include <gtest/gtest.h>

namespace tessivane::toolkit {
namespace {

using platform::ui::Headless;

// Builds a colour from a 0xRRGGBB number, so the cases read as hex.
constexpr MyRGB hex(std::uint32_t n) {
    return MyRGB::fromNumber(n);
}

TEST(SecondaryColor, RuleIsOneSubtractionOnTheNumber) {
    struct Case {
        std::uint32_t primary, secondary;
    };
    // Secondary is the primary minus 0x111111, taken on the whole number, and borrows may cross
    // channels: 0x200530 − 0x111111 = 0x0EF41F. A result that would be negative becomes 0, as
    // 0x101010 and 0x000000 show.
    for (Case c : {Case{0xdddddd, 0xcccccc}, Case{0x999999, 0x888888}, Case{0x444444, 0x333333},
                   Case{0x75aff3, 0x649ee2}, Case{0xbcf375, 0xabe264}, Case{0xf375b9, 0xe264a8},
                   Case{0xb475f3, 0xa364e2}, Case{0x75f3d5, 0x64e2c4}, Case{0x111111, 0x000000},
                   Case{0x200530, 0x0ef41f}, Case{0x101010, 0x000000}, Case{0x000000, 0x000000}})
        EXPECT_EQ(secondaryColorFor(hex(c.primary)), hex(c.secondary)) << std::hex << c.primary;
}

TEST(Environment, InputColorSetsBothColoursInsideOnly) {
    MyRGB primary, secondary;
    inputColor(hex(0x75aff3), [&] {
        primary = primaryColor();
        secondary = secondaryColor();
    });
    EXPECT_EQ(primary, hex(0x75aff3));
    EXPECT_EQ(secondary, hex(0x649ee2));
    // Outside any inputColor or withBackgroundColor: the keys' defaults.
    EXPECT_EQ(primaryColor(), hex(0x000000));
    EXPECT_EQ(secondaryColor(), hex(0x111111));
    EXPECT_EQ(backgroundColor(), hex(0xffffff));
    EXPECT_EQ(padding(), EdgeInsets{});
    // The inner inputColor changes only the input colours, and the background set by the outer
    // closure holds on either side of it.
    withBackgroundColor(palette().background, [&] {
        EXPECT_EQ(backgroundColor(), hex(0x1e1e1e));
        inputColor(hex(0xdddddd), [&] { EXPECT_EQ(secondaryColor(), hex(0xcccccc)); });
        EXPECT_EQ(backgroundColor(), hex(0x1e1e1e));
    });
}

TEST(Environment, PaletteHoldsAllSixteenColours) {
    Palette p = palette();
    const MyRGB expected[] = {hex(0x1e1e1e), hex(0xdddddd), hex(0x999999), hex(0x444444),
                              hex(0xdddddd), hex(0x999999), hex(0x75aff3), hex(0x5284bf),
                              hex(0xbcf375), hex(0x9cbf52), hex(0xf375b9), hex(0xbf526c),
                              hex(0xb475f3), hex(0x8f52bf), hex(0x75f3d5), hex(0x52bfac)};
    // The values are compared by index, so `expected` must follow the order that paletteColors
    // returns.
    const auto actual = testsupport::paletteColors(p);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(actual[i], expected[i]) << i;
}

TEST(HighlightStyle, BrighteningAndScalingForms) {
    struct Case {
        std::uint32_t in, brightened, scaled;
    };
    // Brightening adds 40 to each channel and caps it at 255: 0x44 becomes 0x6c, and 0xd5 becomes
    // 0xfd. Scaling by 1.2 truncates: 0x44 (68) gives 81.6, which becomes 0x51, and 0x1e (30)
    // gives 36 (0x24). 0xd5 (213) gives 255.6, which is capped at 0xff, and black stays black.
    for (Case c : {Case{0x1e1e1e, 0x464646, 0x242424}, Case{0xdddddd, 0xffffff, 0xffffff},
                   Case{0x444444, 0x6c6c6c, 0x515151}, Case{0xd7d7d7, 0xffffff, 0xffffff},
                   Case{0xd5d5d5, 0xfdfdfd, 0xffffff}, Case{0xd6d6d6, 0xfefefe, 0xffffff},
                   Case{0xffffff, 0xffffff, 0xffffff}, Case{0x000000, 0x282828, 0x000000}}) {
        EXPECT_EQ(HighlightStyle(hex(c.in)).colorHover, hex(c.brightened)) << std::hex << c.in;
        EXPECT_EQ(HighlightStyle(hex(c.in), 1.2f).colorHover, hex(c.scaled)) << std::hex << c.in;
        EXPECT_EQ(HighlightStyle(hex(c.in)).colorDefault, hex(c.in));
    }
}

TEST(HighlightViewModifier, ForegroundFollowsThePointer) {
    Headless ui;
    // `seen` is written during every frame from inside the highlight's closure, so it shows the
    // text colour in force on the latest frame.
    ImU32 seen = 0;
    ui.setView([&] {
        ImGui::SetCursorScreenPos(ImVec2(20, 20));
        highlight(HighlightStyle(hex(0x444444)), [&] {
            seen = ImGui::GetColorU32(ImGuiCol_Text);
            ImGui::Dummy(ImVec2(40, 20));
        });
        highlightBackground(HighlightStyle(hex(0x1e1e1e), 1.2f),
                            [&] { ImGui::Dummy(ImVec2(40, 20)); });
    });
    ui.settle();
    EXPECT_EQ(seen, hex(0x444444).color());
    // (30, 30) lies inside the 40 × 20 item at (20, 20), and (300, 200) lies outside it.
    ui.moveTo(ImVec2(30, 30));
    EXPECT_EQ(seen, hex(0x6c6c6c).color());
    ui.moveTo(ImVec2(300, 200));
    EXPECT_EQ(seen, hex(0x444444).color());
}

TEST(MyIconButton, AtLeastSixteenHighAndTappableInItsTransparentPart) {
    Headless ui;
    int taps = 0;
    ImRect frame;
    ui.setView([&] {
        ImGui::SetCursorScreenPos(ImVec2(10, 10));
        inputColor(hex(0x444444),
                   [&] { MyIconButton(IconImage("icon-more", 0.5f), [&] { ++taps; }); });
        frame = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    });
    ui.settle();
    // Scaled by 0.5, the icon leaves the frame 8 wide, but the frame keeps a height of 16.
    EXPECT_FLOAT_EQ(frame.GetHeight(), 16);
    EXPECT_FLOAT_EQ(frame.GetWidth(), 8);
    // The image is 8 × 8 in the middle; a tap on the top edge hits only the frame.
    ui.click(ImVec2(frame.Min.x + 1, frame.Min.y + 1));
    EXPECT_EQ(taps, 1);
    // Hovered: the icon brightens.
    EXPECT_EQ(ui.element("icon-more")->color, hex(0x6c6c6c).color());
    ui.moveTo(ImVec2(300, 200));
    EXPECT_EQ(ui.element("icon-more")->color, hex(0x444444).color());
}

TEST(MyIconButton, OuterPaddingAddsToTheFrame) {
    Headless ui;
    ImVec2 size;
    ui.setView([&] {
        ImGui::BeginGroup();
        withPadding(EdgeInsets{0, 4, 0, 4}, [&] { MyIconButton("icon-import", [] {}); });
        ImGui::EndGroup();
        // The group's size includes the padding: the button measures 24 × 16 in all.
        size = ImGui::GetItemRectSize();
    });
    ui.settle();
    EXPECT_FLOAT_EQ(size.x, 24);
    EXPECT_FLOAT_EQ(size.y, 16);
}

TEST(MyTextButton, DefaultColoursAndHoverFill) {
    Headless ui;
    int taps = 0;
    ui.setView([&] {
        ImGui::SetCursorScreenPos(ImVec2(10, 10));
        MyTextButton("Send", [&] { ++taps; });
    });
    ui.settle();
    const auto* caption = ui.element("Send");
    ASSERT_TRUE(caption);
    // With no environment set, the caption takes the default primary colour (black) and the frame
    // the default background (white).
    EXPECT_EQ(caption->color, hex(0x000000).color());
    EXPECT_EQ(ui.element("MyTextButton:Send")->color, hex(0xffffff).color());
    // Hover keeps a white fill (255 stays 255) and the caption colour.
    ui.moveTo(ui.center("Send"));
    EXPECT_EQ(ui.element("MyTextButton:Send")->color, hex(0xffffff).color());
    ui.click(ui.center("Send"));
    EXPECT_EQ(taps, 1);
}

TEST(MyTextButton, FillBrightensWhileHoveredAndTapWithoutHoverCounts) {
    Headless ui;
    int taps = 0;
    ui.setView([&] {
        ImGui::SetCursorScreenPos(ImVec2(10, 10));
        withBackgroundColor(hex(0x1e1e1e), [&] {
            inputColor(hex(0x999999), [&] { MyTextButton("Send", [&] { ++taps; }); });
        });
    });
    ui.settle();
    ImVec2 at = ui.center("Send");
    // A tap straight away (no earlier move) still calls the action once.
    ui.click(at);
    EXPECT_EQ(taps, 1);
    // The pointer still rests on the button after the click, so the 0x1e1e1e fill is brightened to
    // 0x464646, while the caption keeps the input colour.
    EXPECT_EQ(ui.element("MyTextButton:Send")->color, hex(0x464646).color());
    EXPECT_EQ(ui.element("Send")->color, hex(0x999999).color());
    ui.moveTo(ImVec2(400, 250));
    EXPECT_EQ(ui.element("MyTextButton:Send")->color, hex(0x1e1e1e).color());
    // Frame: caption plus 10 + 10 by 1 + 1.
    const auto* frame = ui.element("MyTextButton:Send");
    const auto* text = ui.element("Send");
    EXPECT_FLOAT_EQ(frame->rect.GetWidth(), text->rect.GetWidth() + 20);
    EXPECT_FLOAT_EQ(frame->rect.GetHeight(), text->rect.GetHeight() + 2);
}

} // namespace
} // namespace tessivane::toolkit
