// Every tappable thing of the editor acts once per click however long the button is
// held: a program's click, presses of 1, 3 and 30 frames, and a person's click with the
// editor's settle frames. A press that starts on a control and ends off it does nothing.

#include "EditorViewFixture.hpp"
#include "editor/Fixtures.hpp"

namespace tessivane::editor::testing {
namespace {

using namespace fixtures;

constexpr int person = -1; // Headless::click: held through the settle frames

struct EditorPressLength : EditorFixture, ::testing::WithParamInterface<int> {
    void hold(ImVec2 at) {
        if (GetParam() == person)
            ui.click(at);
        else
            ui.clickHeld(at, GetParam());
    }
    void hold(const std::string& label, int occurrence = 0) {
        auto all = ui.context().elementsNamed(label);
        ASSERT_LT(static_cast<size_t>(occurrence), all.size()) << label;
        hold(all[static_cast<size_t>(occurrence)]->rect.GetCenter());
    }
    // The row of a list that the last click opened: drawn after the views.
    void holdLast(const std::string& label) {
        auto all = ui.context().elementsNamed(label);
        ASSERT_FALSE(all.empty()) << label;
        hold(all.back()->rect.GetCenter());
    }
};

TEST_P(EditorPressLength, RowButtonsAndMenuEntries) {
    setRules({RuleEntry::newRule(OutputEntryType::SystemExclusive, 1)});
    hold("Send");
    EXPECT_EQ(messagesSent.size(), 1u);

    hold("icon-more");
    ASSERT_TRUE(shown("Duplicate"));
    holdLast("Duplicate");
    EXPECT_EQ(model.rules().size(), 2u);
    EXPECT_FALSE(shown("Duplicate"));

    hold("icon-more", 1);
    ASSERT_TRUE(shown("Delete"));
    holdLast("Delete");
    EXPECT_EQ(model.rules().size(), 1u);
    EXPECT_FALSE(shown("Delete"));
    EXPECT_EQ(messagesSent.size(), 1u);
}

TEST_P(EditorPressLength, HeaderIconsAndLink) {
    hold("icon-import");
    ASSERT_EQ(dialogs->requests.size(), 1u);
    EXPECT_EQ(dialogs->requests[0].mode, FileDialogRequest::Mode::open);
    ui.step(3); // the scripted panel answers (cancelled)
    hold("icon-export");
    ASSERT_EQ(dialogs->requests.size(), 2u);
    EXPECT_EQ(dialogs->requests[1].mode, FileDialogRequest::Mode::save);
    ui.step(3);
    hold("Docs / Donate");
    EXPECT_EQ(urlsOpened.size(), 1u);
}

TEST_P(EditorPressLength, LogPanelArrowsAndClear) {
    model.appendToInLog({1, audio_unit::EventLogEntryVariants::MIDI{{0x90, 0x3c, 0x64}}});
    model.appendToOutLog({2, audio_unit::EventLogEntryVariants::MIDI{{0x90, 0x3c, 0x64}}});
    ui.settle();
    hold("icon-arrow-up");
    ASSERT_TRUE(shown("icon-clear"));
    hold("icon-clear");
    EXPECT_EQ(model.inLog().size(), 0u);
    EXPECT_EQ(model.outLog().size(), 0u);
    holdLast("icon-arrow-down"); // the pickers show this image too; the panel comes last
    EXPECT_TRUE(shown("icon-arrow-up"));
    EXPECT_FALSE(shown("icon-clear"));
}

TEST_P(EditorPressLength, PickersAndTextFields) {
    hold("Add new");
    ASSERT_GT(count("Note On"), 0u);
    holdLast("Note On");
    ASSERT_EQ(model.rules().size(), 1u);
    EXPECT_EQ(entry(0).output.type, OutputEntryType::NoteOn);

    // The output channel picker: "1" opens the list, "5" (its last drawing) is the row.
    const auto* channel = valueAfter("Ch:");
    ASSERT_TRUE(channel);
    hold(channel->rect.GetCenter());
    holdLast("5");
    EXPECT_EQ(entry(0).output.channel, channelValue(4));

    // The name field opens, keeps what it holds when left without typing, and commits
    // what was typed when left by a click elsewhere.
    hold("Message #1");
    ASSERT_TRUE(shown("MyTextInput.field"));
    ui.type("Lead");
    hold(ImVec2(880, 560));
    EXPECT_FALSE(shown("MyTextInput.field"));
    EXPECT_EQ(entry(0).name, model::Text("Lead"));
}

INSTANTIATE_TEST_SUITE_P(HeldFrames, EditorPressLength, ::testing::Values(0, 1, 3, 30, person),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == person ? std::string("Person")
                                                         : "Held" + std::to_string(info.param);
                         });

using PressThatLeaves = EditorFixture;

TEST_F(PressThatLeaves, DoesNothingOnAnyEditorControl) {
    setRules({RuleEntry::newRule(OutputEntryType::SystemExclusive, 1)});
    model.appendToInLog({1, audio_unit::EventLogEntryVariants::MIDI{{0x90, 0x3c, 0x64}}});
    ui.settle();
    const RuleList before = model.rules();
    const ImVec2 away(880, 560);
    for (const char* label : {"Send", "icon-more", "icon-import", "icon-export", "Docs / Donate",
                              "icon-arrow-up", "Add new", "Message #1"}) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(shown(label));
        ui.press(ui.center(label));
        ui.step(3);
        ui.moveTo(away);
        ui.release();
        EXPECT_TRUE(messagesSent.empty());
        EXPECT_FALSE(shown("Duplicate"));
        EXPECT_TRUE(dialogs->requests.empty());
        EXPECT_TRUE(urlsOpened.empty());
        EXPECT_FALSE(shown("icon-clear"));
        EXPECT_FALSE(shown("Note On"));
        EXPECT_FALSE(shown("MyTextInput.field"));
    }
    // Inside the open menu: a press on "Delete" that slides off deletes nothing.
    tap("icon-more");
    ui.press(ui.context().elementsNamed("Delete").back()->rect.GetCenter());
    ui.step(3);
    ui.moveTo(away);
    ui.release();
    EXPECT_EQ(model.rules(), before);
}

} // namespace
} // namespace tessivane::editor::testing
