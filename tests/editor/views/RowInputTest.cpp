// A rule row under a person's keyboard and pointer and with a long message: Escape closes
// what is open without changing a rule, the fields stay where they are when a choice takes
// "Send" away, and a long system-exclusive message keeps the row's buttons in reach in
// the editor's default size.

#include "EditorViewFixture.hpp"
#include "editor/Fixtures.hpp"

namespace tessivane::editor::testing {
namespace {

using namespace fixtures;
using platform::ui::Key;

using RowInput = EditorFixture;

TEST_F(RowInput, EscapeClosesTheMenuThePickerListAndTheFieldAndChangesNothing) {
    setRules({RuleEntry::newRule(OutputEntryType::NoteOn, 1)});
    const RuleList before = model.rules();
    rulesSent.clear();

    tap("icon-more");
    ASSERT_TRUE(shown("Duplicate"));
    ui.key(Key::escape);
    EXPECT_FALSE(shown("Duplicate"));

    const auto* channel = valueAfter("Ch:");
    ASSERT_TRUE(channel);
    ui.click(channel->rect.GetCenter());
    ASSERT_TRUE(shown("icon-picker-open")); // the list is open
    ui.key(Key::escape);
    EXPECT_FALSE(shown("icon-picker-open"));

    tap("Message #1");
    ASSERT_TRUE(shown("MyTextInput.field"));
    ui.type("Lead");
    ui.key(Key::escape);
    EXPECT_FALSE(shown("MyTextInput.field"));
    EXPECT_TRUE(shown("Message #1"));

    EXPECT_EQ(model.rules(), before);
    EXPECT_TRUE(rulesSent.empty());
}

// Taking a value from the trigger withdraws "Send". The fields keep their places, so the
// click that follows the choice lands on the control the person saw there a moment ago.
TEST_F(RowInput, TheFieldsStayPutWhenAChoiceWithdrawsSend) {
    ui.setSize(ImVec2(500, 250)); // the host's view: the trigger's fields wrap beside "Send"
    const struct {
        const char* chosen; // the output's picker (after the trigger's of that caption)
        std::function<const platform::ui::ElementRecord*()> next;
    } cases[] = {
        {"Note:", [&] { return valueAfter("Ch:", 1); }},
        {"Ch:", [&] { return ui.element("Pass through"); }}, // the trigger's second line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        RuleEntry e = RuleEntry::newRule(OutputEntryType::NoteOn, 1);
        e.trigger.type = TriggerEntryType::NoteOn;
        e.output.note = byteValue(127); // its list opens with "From Trigger" in sight
        setRules({e});
        ASSERT_TRUE(shown("Send"));
        ASSERT_TRUE(c.next());
        const ImVec2 seenAt = c.next()->rect.GetCenter();
        choose(c.chosen, "From Trigger", 1);
        ASSERT_FALSE(shown("Send"));
        ASSERT_FALSE(shown("icon-picker-open"));
        ui.click(seenAt);
        EXPECT_TRUE(shown("icon-picker-open")) << "the click after the choice found nothing";
        ui.key(Key::escape);
    }
}

TEST_F(RowInput, ALongSystemExclusiveMessageKeepsSendAndTheMenuInReach) {
    ui.setSize(ImVec2(500, 250));
    RuleEntry sysEx = RuleEntry::newRule(OutputEntryType::SystemExclusive, 1);
    sysEx.output.systemExclusive.assign(4096, 0x42);
    setRules({sysEx});
    auto inReach = [&] {
        for (const char* label : {"MyTextButton:Send", "icon-more"}) {
            const auto* e = ui.element(label);
            if (!e || e->rect.Max.x > 500 || e->rect.Min.x < 0) return false;
        }
        return true;
    };
    EXPECT_TRUE(inReach()) << "at rest";
    tap("Send");
    EXPECT_EQ(messagesSent.size(), 1u);

    // Editing the message: the field scrolls inside the row's room.
    const auto* message = valueAfter("Message:");
    ASSERT_TRUE(message);
    ui.click(ImVec2(message->rect.Min.x + 10, message->rect.GetCenter().y));
    ASSERT_TRUE(shown("MyTextInput.field"));
    EXPECT_LE(ui.element("MyTextInput.field")->rect.Max.x, 500);
    ui.key(Key::end);
    ui.type(" 7F");
    EXPECT_TRUE(inReach()) << "while editing";
    ui.key(Key::enter);
    EXPECT_EQ(model.rules()[0].rule.output.systemExclusive.size(), 4097u);
    EXPECT_EQ(model.rules()[0].rule.output.systemExclusive.back(), 0x7f);
    EXPECT_TRUE(inReach()) << "after editing";
    tap("icon-more");
    EXPECT_TRUE(shown("Duplicate"));
}

} // namespace
} // namespace tessivane::editor::testing
