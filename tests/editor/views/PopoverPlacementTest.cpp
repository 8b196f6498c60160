// The editor at the host's default size of 500 × 250: every list and menu that opens
// beside a control leaves that control in sight, stays inside the editor, and can be
// chosen from.

#include "EditorViewFixture.hpp"
#include "editor/Fixtures.hpp"

namespace tessivane::editor::testing {
namespace {

struct DefaultSizeEditor : EditorFixture {
    void SetUp() override {
        EditorFixture::SetUp();
        ui.setSize(ImVec2(500, 250));
        ui.settle();
    }
    // Opens what a tap on `control` opens and checks where it went.
    void expectBeside(const ImRect& control, const char* what) {
        SCOPED_TRACE(what);
        const auto* popover = ui.element("Popover");
        ASSERT_TRUE(popover) << "nothing opened";
        EXPECT_FALSE(popover->rect.Overlaps(control));
        EXPECT_GE(popover->rect.Min.y, 0);
        EXPECT_LE(popover->rect.Max.y, 250);
        EXPECT_GE(popover->rect.Min.x, 0);
        EXPECT_LE(popover->rect.Max.x, 500);
        const auto* arrow = ui.element("Popover.arrow");
        ASSERT_TRUE(arrow);
        EXPECT_FALSE(arrow->rect.Overlaps(control));
        EXPECT_TRUE(arrow->rect.Max.y <= control.Min.y + 1 ||
                    arrow->rect.Min.y >= control.Max.y - 1);
    }
    ImRect valueView(const std::string& caption) {
        const auto* value = valueAfter(caption);
        EXPECT_TRUE(value) << caption;
        return value ? value->rect : ImRect();
    }
};

TEST_F(DefaultSizeEditor, AddNewListLeavesItsPickerVisibleAtTheTopAndBelowARule) {
    // Empty list: "Add new" at the top, its list below it.
    ImRect control = ui.element("Add new")->rect;
    ui.click(control.GetCenter());
    expectBeside(control, "Add new, empty list");
    EXPECT_GT(ui.element("Popover")->rect.Min.y, control.Max.y);
    ui.click(ui.center("Note On"));
    ASSERT_EQ(model.rules().size(), 1u);

    // Below the rule: too little room under it, so the list opens above, and a kind
    // near the end of the list can still be reached.
    control = ui.element("Add new")->rect;
    ui.click(control.GetCenter());
    expectBeside(control, "Add new, below a rule");
    EXPECT_LT(ui.element("Popover")->rect.Max.y, control.Min.y);
    for (int i = 0; i < 5; ++i) {
        ui.context().input().push(
            platform::ui::InputEvent::move(ui.element("Popover")->rect.GetCenter()));
        ui.context().input().push(platform::ui::InputEvent::scroll(ImVec2(0, -5)));
        ui.settle();
    }
    const auto last = ui.context().elementsNamed("All Notes Off");
    ASSERT_FALSE(last.empty());
    ui.click(last.back()->rect.GetCenter());
    ASSERT_EQ(model.rules().size(), 2u);
    EXPECT_EQ(entry(1).output.controller, fixtures::byteValue(123));
}

TEST_F(DefaultSizeEditor, ChannelListAndValuePresetsLeaveTheirControlVisible) {
    setRules({RuleEntry::newRule(OutputEntryType::NoteOn, 1)});
    ImRect channel = valueView("Ch:");
    ui.click(channel.GetCenter());
    expectBeside(channel, "channel list");
    ui.click(ImVec2(495, 5)); // outside: closes it
    ASSERT_FALSE(ui.element("Popover"));

    ui.click(valueView("Velocity:").GetCenter());
    const auto* field = ui.element("MyTextInput.field");
    ASSERT_TRUE(field);
    expectBeside(field->rect, "velocity presets");
    ui.click(ui.center("90"));
    EXPECT_EQ(entry(0).output.velocity, fixtures::byteValue(90));
}

} // namespace
} // namespace tessivane::editor::testing
