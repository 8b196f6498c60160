// The log panel driven headless: collapsed to the newest entry of each log, expanded
// to both logs newest first, collapsing again, clearing, and the newest 100 of 150.

#include "EditorViewFixture.hpp"

#include "editor/views/EventLogViews.hpp"

namespace tessivane::editor::testing {
namespace {

using audio_unit::EventLogEntry;
using audio_unit::EventLogEntryVariants;

EventLogEntry midi(std::int64_t t, model::Bytes bytes) {
    return {t, EventLogEntryVariants::MIDI{std::move(bytes)}};
}

using LogPanel = EditorFixture;

TEST_F(LogPanel, CollapsedShowsEmptyLinesForEmptyLogs) {
    ASSERT_TRUE(shown("In:"));
    ASSERT_TRUE(shown("Out:"));
    EXPECT_TRUE(shown("icon-arrow-up"));
    EXPECT_FALSE(shown("icon-clear"));
    // The text after each heading is empty.
    EXPECT_EQ(valueAfter("In:")->label, "");
    EXPECT_EQ(valueAfter("Out:")->label, "");
}

TEST_F(LogPanel, CollapsedShowsTheNewestEntryOfEachLog) {
    model.appendToInLog(midi(1000, {0x90, 0x3c, 0x64}));
    model.appendToInLog(midi(2000, {0x80, 0x3c, 0x00}));
    model.appendToOutLog(
        {96000, EventLogEntryVariants::Host{model::HostTransportTriggerVariantsV2::Stop{}}});
    ui.settle();
    EXPECT_EQ(valueAfter("In:")->label, "[2000] 80 3c 00");
    EXPECT_EQ(valueAfter("Out:")->label, "[96000] AU Host Stop");
    EXPECT_FALSE(shown("[1000] 90 3c 64"));
    // The collapsed panel is one line under the rule list, in the borders colour.
    EXPECT_EQ(ui.element("In:")->color, toolkit::palette().borders.color());
    EXPECT_NEAR(ui.element("In:")->rect.GetCenter().y, ui.element("Out:")->rect.GetCenter().y, 1);
}

TEST_F(LogPanel, ExpandsCollapsesAndClearsBothLogs) {
    model.appendToInLog(midi(1, {0x90, 0x3c, 0x64}));
    model.appendToInLog(midi(2, {0x91, 0x3c, 0x64}));
    model.appendToOutLog(midi(48, {0xf0, 0x01, 0xf7}));
    ui.settle();
    tap("icon-arrow-up");
    ASSERT_TRUE(shown("icon-arrow-down"));
    ASSERT_TRUE(shown("icon-clear"));
    EXPECT_EQ(ui.element("In:")->color, toolkit::palette().secondaryText.color());
    // Both input entries, newest at the top, and the output entry.
    ASSERT_TRUE(shown("[2] 91 3c 64"));
    ASSERT_TRUE(shown("[1] 90 3c 64"));
    EXPECT_LT(ui.element("[2] 91 3c 64")->rect.Min.y, ui.element("[1] 90 3c 64")->rect.Min.y);
    EXPECT_TRUE(shown("[48] f0 01 f7"));
    // The output list stands right of the input list.
    EXPECT_GT(ui.element("[48] f0 01 f7")->rect.Min.x, ui.element("Out:")->rect.Max.x);
    EXPECT_GT(ui.element("Out:")->rect.Min.x, ui.element("[1] 90 3c 64")->rect.Max.x);

    tap("icon-clear");
    EXPECT_EQ(model.inLog().size(), 0);
    EXPECT_EQ(model.outLog().size(), 0);
    EXPECT_TRUE(shown("icon-clear")); // still expanded
    EXPECT_FALSE(shown("[48] f0 01 f7"));

    tapLast("icon-arrow-down"); // the pickers show this image too; the panel comes last
    EXPECT_TRUE(shown("icon-arrow-up"));
    EXPECT_FALSE(shown("icon-clear"));
    // Cleared logs keep their capacity and take new entries.
    model.appendToInLog(midi(3, {0xb0, 0x07, 0x64}));
    ui.settle();
    EXPECT_EQ(valueAfter("In:")->label, "[3] b0 07 64");
}

TEST_F(LogPanel, ExpandedListShowsTheNewest100Of150NewestFirst) {
    for (std::int64_t t = 0; t < 150; ++t)
        model.appendToInLog(midi(t, {0x90, static_cast<Byte>(t & 0x7f), 0x40}));
    ui.settle();
    EXPECT_EQ(valueAfter("In:")->label, logLine(model.inLog()[99]));
    tap("icon-arrow-up");
    // The first row is the newest; the rows go down in time.
    const auto& all = elements();
    std::vector<std::string> rows;
    for (const auto& e : all)
        if (!e.label.empty() && e.label[0] == '[') rows.push_back(e.label);
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0], "[149] 90 15 40");
    EXPECT_EQ(rows[1], "[148] 90 14 40");
    // Scrolled to the end, the oldest row kept is the 51st event.
    const ImVec2 over = ui.element("[149] 90 15 40")->rect.GetCenter();
    for (int i = 0; i < 40; ++i) {
        ui.context().input().push(platform::ui::InputEvent::move(over));
        ui.context().input().push(platform::ui::InputEvent::scroll(ImVec2(0, -20)));
        ui.settle();
    }
    EXPECT_TRUE(shown("[50] 90 32 40"));
    EXPECT_FALSE(shown("[49] 90 31 40"));
}

TEST(LogPanelContainers, PlainListsOfRecordsWorkLikeTheRingBuffer) {
    platform::ui::Headless ui(ImVec2(600, 200));
    std::vector<EventLogEntry> in{midi(5, {0x90, 1, 2})};
    std::vector<EventLogEntry> out{midi(6, {})};
    ui.setView([&] {
        InOutLogger(toolkit::Binding<std::vector<EventLogEntry>>::of(in),
                    toolkit::Binding<std::vector<EventLogEntry>>::of(out), 150);
    });
    ui.settle();
    EXPECT_TRUE(ui.element("[5] 90 01 02"));
    EXPECT_TRUE(ui.element("[6] ")); // an empty message gives an empty body
    ui.click(ui.center("icon-arrow-up"));
    ui.click(ui.center("icon-clear"));
    EXPECT_TRUE(in.empty());
    EXPECT_TRUE(out.empty());
}

} // namespace
} // namespace tessivane::editor::testing
