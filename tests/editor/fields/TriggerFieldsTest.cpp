// The trigger rows driven headless: the row per kind, the kind picker's write-then-call
// order, values kept across kinds, typed controller values, labels and colours.

#include "FieldViewsFixture.hpp"

#include "editor/logic/UIText.hpp"
#include "support/RuleBuilders.hpp"

namespace tessivane::editor::testing {
namespace {

using model::PassThroughV2;
using model::TriggerValueV2;
using toolkit::palette;
using namespace testsupport;
using toolkit::secondaryColorFor;

// Fixture for the trigger half alone. It clears showOutput before the base set-up runs; the
// kind-change test at the end of the file uses FieldRow itself and draws both halves in its own
// view.
struct TriggerRows : FieldRow {
    void SetUp() override {
        showOutput = false;
        FieldRow::SetUp();
    }
    // Writes the kind straight into the entry rather than through the picker, so no kind change is
    // recorded; FieldPickersWriteTheirField counts none after two such calls. The redraw makes the
    // rows match the new kind.
    void setTrigger(TriggerEntryType kind) {
        entry.trigger.type = kind;
        redraw();
    }
    // Opens the kind picker and picks a kind by its label.
    void pickKind(const std::string& label) {
        // ASSERT_TRUE in a void helper ends only this helper, not the calling test, so the test
        // goes on after a failed open or choose. The failure is still reported, with the label
        // streamed for the choose.
        ASSERT_TRUE(open("Trigger:"));
        ASSERT_TRUE(choose(label)) << label;
    }
};

// One entry per kind, with its label, the captions its row shows in order, and whether the
// pass-through control appears; only On Load goes without it.
TEST_F(TriggerRows, EachKindShowsItsRow) {
    struct Case {
        TriggerEntryType kind;
        const char* kindLabel;
        std::vector<std::string> captions;
        bool passThrough;
    };
    using T = TriggerEntryType;
    const std::vector<Case> cases{
        {T::OnLoad, "On Load", {"Trigger:"}, false},
        {T::NoteOn, "Note On", {"Trigger:", "Ch:", "Note:"}, true},
        {T::NoteOff, "Note Off", {"Trigger:", "Ch:", "Note:"}, true},
        {T::ControlChange, "CC", {"Trigger:", "Ch:", "#:", "Value:"}, true},
        {T::ProgramChange, "Program Change", {"Trigger:", "Ch:", "Program:"}, true},
        {T::HostStart, "AU Host Transport Start", {"Trigger:"}, true},
        {T::HostContinue, "AU Host Transport Continue", {"Trigger:"}, true},
        {T::HostStop, "AU Host Transport Stop", {"Trigger:"}, true},
        {T::MIDIStart, "MIDI Transport Start", {"Trigger:"}, true},
        {T::MIDIContinue, "MIDI Transport Continue", {"Trigger:"}, true},
        {T::MIDIStop, "MIDI Transport Stop", {"Trigger:"}, true},
    };
    for (const auto& c : cases) {
        // All cases share one test, so the trace names the kind in any failure.
        SCOPED_TRACE(c.kindLabel);
        setTrigger(c.kind);
        EXPECT_EQ(captions(), c.captions);
        EXPECT_EQ(valueAfter("Trigger:")->label, c.kindLabel);
        EXPECT_EQ(shown("Pass through"), c.passThrough);
        if (c.passThrough) { // last, then its arrow
            // Size minus two relies on the pass-through control and its arrow being the last two
            // elements; both exist whenever passThrough holds, so the index cannot underflow.
            EXPECT_EQ(elements()[elements().size() - 2].label, "Pass through");
        }
    }
}

TEST_F(TriggerRows, KindPickerListsHostTransportBeforeMIDITransport) {
    // Vertical position stands in for order: each label's top edge must lie strictly below the
    // previous one's in the opened list.
    ASSERT_TRUE(open("Trigger:"));
    const std::vector<std::string> order{
        "On Load",
        "Note On",
        "Note Off",
        "CC",
        "Program Change",
        "AU Host Transport Start",
        "AU Host Transport Continue",
        "AU Host Transport Stop",
        "MIDI Transport Start"}; // the rest lies below the list's 300 points
    // Starting at -1 lets the first label sit at any y from 0 up.
    float lastY = -1;
    for (const auto& label : order) {
        // The last element with the label is taken, because a label can also appear on the closed
        // row as the current value, ahead of the list's copy.
        auto all = ui.context().elementsNamed(label);
        ASSERT_FALSE(all.empty()) << label;
        EXPECT_GT(all.back()->rect.Min.y, lastY) << label;
        lastY = all.back()->rect.Min.y;
    }
}

TEST_F(TriggerRows, AChosenKindIsStoredBeforeTheHandlerRunsEvenWhenUnchanged) {
    pickKind("CC");
    EXPECT_EQ(entry.trigger.type, TriggerEntryType::ControlChange);
    ASSERT_EQ(kindChanges, std::vector<TriggerEntryType>{TriggerEntryType::ControlChange});
    // The handler-side record is compared with kindChanges to check the write-then-call order this
    // test is named for.
    EXPECT_EQ(kindSeenByHandler, kindChanges);
    EXPECT_EQ(captions(), (std::vector<std::string>{"Trigger:", "Ch:", "#:", "Value:"}));

    // Picking the same kind again still records a change, so a handler cannot rely on the kind
    // having differed.
    pickKind("CC");
    EXPECT_EQ(kindChanges.size(), 2u);
    EXPECT_EQ(kindChanges.back(), TriggerEntryType::ControlChange);
}

TEST_F(TriggerRows, OtherFieldsKeepTheirValuesAcrossKinds) {
    // Every other field is filled in first, so the test can show that going from CC to On Load,
    // which hides them all, and back again loses none of them.
    entry.trigger.channel = triggerValue(3);
    entry.trigger.controller = 7;
    entry.trigger.controllerValue = triggerValue(100);
    entry.trigger.passThrough = eatMatching();
    setTrigger(TriggerEntryType::ControlChange);
    const RuleTriggerEntry before = entry.trigger;
    pickKind("On Load");
    EXPECT_EQ(captions(), std::vector<std::string>{"Trigger:"});
    pickKind("CC");
    // The whole trigger, kind included, must equal the snapshot taken before the round trip.
    RuleTriggerEntry expected = before;
    EXPECT_EQ(entry.trigger, expected);
    // Channels are stored from 0 and shown from 1, so the stored 3 reads as 4.
    EXPECT_EQ(valueAfter("Ch:")->label, "4");
    EXPECT_EQ(valueAfter("#:")->label, "7 = Volume");
    EXPECT_EQ(valueAfter("Value:")->label, "100");
    EXPECT_TRUE(shown("Consume matching"));

    // Note on to note off keeps the row and its values.
    entry.trigger.note = triggerValue(61);
    // setTrigger bypasses the picker, so only the pick of Note Off goes through the handler. Both
    // note kinds show Note:, so the stored 61 stays and is shown with its note name.
    setTrigger(TriggerEntryType::NoteOn);
    pickKind("Note Off");
    EXPECT_EQ(valueAfter("Note:")->label, "61 (C\u266F3)");
    EXPECT_EQ(entry.trigger.note, triggerValue(61));
}

TEST_F(TriggerRows, FieldPickersWriteTheirField) {
    setTrigger(TriggerEntryType::ProgramChange);
    // With nothing set, a trigger channel reads Any.
    EXPECT_EQ(valueAfter("Ch:")->label, "Any");
    ASSERT_TRUE(open("Ch:"));
    // Choosing the label 1 stores 0, the same 1-based display as above.
    ASSERT_TRUE(choose("1"));
    EXPECT_EQ(entry.trigger.channel, triggerValue(0));
    EXPECT_EQ(valueAfter("Ch:")->label, "1");

    ASSERT_TRUE(open("Program:"));
    ASSERT_TRUE(choose("0")); // programs of a trigger count from 0
    EXPECT_EQ(entry.trigger.program, triggerValue(0));

    ASSERT_TRUE(open("Ch:"));
    ASSERT_TRUE(choose("Any"));
    EXPECT_EQ(entry.trigger.channel, anyValue());

    // The pass-through control is clicked at its label's centre rather than opened by a caption,
    // as the other fields are.
    ui.click(ui.center("Pass through"));
    ASSERT_TRUE(choose("Consume non-matching"));
    EXPECT_EQ(entry.trigger.passThrough, PassThroughV2(eatNonMatching()));

    // The controller has no "Any": nothing else here shows it.
    entry.trigger.channel = triggerValue(0);
    entry.trigger.controllerValue = triggerValue(1);
    setTrigger(TriggerEntryType::ControlChange);
    ASSERT_TRUE(open("#:"));
    EXPECT_TRUE(shown("0 = Bank MSB"));
    EXPECT_FALSE(shown("Any"));
    ASSERT_TRUE(choose("1 = Modulation"));
    EXPECT_EQ(entry.trigger.controller, 1);
    // No kind was picked in this test: setTrigger and the field pickers leave the kind-change
    // record empty.
    EXPECT_EQ(kindChanges.size(), 0u);
}

TEST_F(TriggerRows, AChannelOutsideTheListShowsBlankAndStays) {
    entry.trigger.channel = triggerValue(16); // from an imported file
    setTrigger(TriggerEntryType::NoteOn);
    // A stored 16 matches no entry in the channel list, so the value shows as three spaces.
    EXPECT_EQ(valueAfter("Ch:")->label, "   ");
    ui.click(ImVec2(880, 380));
    // After the click the stored 16 is unchanged, so the out-of-range value is not replaced by one
    // from the list.
    EXPECT_EQ(entry.trigger.channel, triggerValue(16));
}

TEST_F(TriggerRows, TypedControllerValuesAreTakenUpTo255AndOtherTextMeansAny) {
    setTrigger(TriggerEntryType::ControlChange);
    EXPECT_EQ(valueAfter("Value:")->label, "Any");
    // Each case starts from 9, a value no case expects, so a result equal to the start cannot pass
    // by chance. Digits with one sign are read, 256 is past the 255 limit, and a leading space or
    // empty text gives Any.
    const struct {
        const char* typed;
        TriggerValueV2 stored;
        const char* shownAfter;
    } cases[] = {{"200", triggerValue(200), "200"}, {"+5", triggerValue(5), "5"},
                 {"-0", triggerValue(0), "0"},      {"256", anyValue(), "Any"},
                 {" 5", anyValue(), "Any"},         {"", anyValue(), "Any"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        entry.trigger.controllerValue = triggerValue(9);
        redraw();
        typeInto("Value:", c.typed);
        EXPECT_EQ(entry.trigger.controllerValue, c.stored);
        EXPECT_EQ(valueAfter("Value:")->label, c.shownAfter);
    }
    // Cleared, the field shows the prompt 0: as wide as the value 0 plus the caret's room.
    entry.trigger.controllerValue = triggerValue(0);
    redraw();
    // The width of the shown value 0 is the reference for the emptied field below.
    const float zeroWidth = valueAfter("Value:")->rect.GetWidth();
    ASSERT_TRUE(open("Value:"));
    ui.key(platform::ui::Key::backspace);
    // EXPECT_FLOAT_EQ allows for rounding in the two measured widths.
    EXPECT_FLOAT_EQ(ui.element("MyTextInput.field")->rect.GetWidth(), zeroWidth + 2);
    // While the field is open, its preset list from Any to 127 is shown as well, so a value can be
    // chosen instead of typed.
    for (const char* p : {"Any", "0", "30", "60", "90", "120", "127"})
        EXPECT_TRUE(shown(p)) << p;
    ASSERT_TRUE(choose("120"));
    EXPECT_EQ(entry.trigger.controllerValue, triggerValue(120));
}

TEST_F(TriggerRows, TriggerFieldsUseTheTriggerColourAndPassThroughTheSecondaryText) {
    const auto p = palette();
    setTrigger(TriggerEntryType::ControlChange);
    for (const char* caption : {"Trigger:", "Ch:", "#:", "Value:"}) {
        SCOPED_TRACE(caption);
        // Each caption of the CC row is drawn in the secondary shade of the trigger colour, and
        // its value in the trigger colour itself.
        EXPECT_EQ(elements()[static_cast<size_t>(indexOf(caption))].color,
                  secondaryColorFor(p.triggerInput).color());
        EXPECT_EQ(valueAfter(caption)->color, p.triggerInput.color());
    }
    // Pass through is the exception: it uses the palette's secondary text colour.
    EXPECT_EQ(ui.element("Pass through")->color, p.secondaryText.color());
    // Note: and Program: appear only on their own kinds, so each is checked after switching to
    // that kind.
    setTrigger(TriggerEntryType::NoteOn);
    EXPECT_EQ(valueAfter("Note:")->color, p.triggerInput.color());
    setTrigger(TriggerEntryType::ProgramChange);
    EXPECT_EQ(valueAfter("Program:")->color, p.triggerInput.color());
}

// With both halves of the row and the rule row's handler: a kind change withdraws the
// offers of the output row and resets what the new kind cannot supply.
TEST_F(FieldRow, AKindChangeWithdrawsOffersAndResetsTriggerTakenOutputs) {
    // A note trigger with the output's channel, note and velocity all taken from it, so the switch
    // to CC has something to keep and something to reset.
    entry.trigger.type = TriggerEntryType::NoteOn;
    entry.output.channel = model::RuleOutputChannelV2::TriggerChannel{};
    entry.output.note = model::GenericByteV2::RespectiveTriggerByte{};
    entry.output.velocity = model::GenericByteV2::RespectiveTriggerByte{};
    // The view draws the trigger row at y 10 with the rule row's handler and the output row at y
    // 60, then reserves a 900 by 400 area from the origin.
    ui.setView([this] {
        toolkit::withClickOverlay([&] {
            toolkit::withBackgroundColor(toolkit::palette().background, [&] {
                auto data = binding();
                ImGui::SetCursorScreenPos(ImVec2(10, 10));
                RuleTriggerView(data.field(&RuleEntry::trigger),
                                [data](TriggerEntryType t) { handleTriggerTypeChange(data, t); });
                ImGui::SetCursorScreenPos(ImVec2(10, 60));
                // The output row reads entry.trigger.type each time it is drawn, so the frame
                // after a pick already offers what the new kind supplies.
                outputRow(data.field(&RuleEntry::output), entry.trigger.type);
                ImGui::SetCursorScreenPos(ImVec2(0, 0));
                ImGui::Dummy(ImVec2(900, 400));
            });
        });
    });
    redraw();
    EXPECT_EQ(valueAfter("Note:", 1)->label,
              "From Trigger"); // the output's note (the trigger's comes first)
    ASSERT_TRUE(open("Trigger:"));
    ASSERT_TRUE(choose("CC"));
    // CC offers a channel but no note, so note resets to 60 and velocity to 64 while the channel
    // stays taken from the trigger.
    EXPECT_EQ(entry.output.note, model::GenericByteV2(model::GenericByteV2::Value{60}));
    EXPECT_EQ(entry.output.velocity, model::GenericByteV2(model::GenericByteV2::Value{64}));
    EXPECT_TRUE(entry.output.channel.is<model::RuleOutputChannelV2::TriggerChannel>());
    // The CC trigger row has no Note:, so the first Note: is now the output's; Ch: appears on both
    // rows, so the output's Ch: is the second one.
    EXPECT_EQ(valueAfter("Note:")->label, "60 (C3)");
    EXPECT_EQ(valueAfter("Ch:", 1)->label, "From Trigger");
    ASSERT_TRUE(open("Trigger:"));
    ASSERT_TRUE(choose("On Load"));
    // On Load offers nothing, so the channel falls back to a fixed 0, shown as 1. With no Ch: left
    // on the trigger row, the first Ch: is the output's.
    EXPECT_EQ(entry.output.channel,
              model::RuleOutputChannelV2(model::RuleOutputChannelV2::Value{0}));
    EXPECT_EQ(valueAfter("Ch:")->label, "1");
}

} // namespace
} // namespace tessivane::editor::testing
