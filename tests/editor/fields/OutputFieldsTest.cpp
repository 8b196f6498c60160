// The output rows driven headless: what each row shows, the kind picker and its
// shortcuts, "From Trigger" by the trigger's offers, typed text through the formatters,
// and the colour of every field role.

#include "FieldViewsFixture.hpp"

#include "editor/logic/Formatters.hpp"
#include "editor/logic/UIText.hpp"
#include "support/LeaveTextField.hpp"
#include "support/RuleBuilders.hpp"
#include "toolkit/HighlightStyle.hpp"

namespace tessivane::editor::testing {
namespace {

using model::GenericByteV2;
using model::RuleOutputChannelV2;
using platform::ui::Key;
using namespace testsupport;
using toolkit::palette;
using toolkit::secondaryColorFor;

// Held once as a std::string so that every lookup, choice and label comparison below uses the very
// text the editor draws for the "From Trigger" option.
const std::string fromTriggerText(UIText::fromTrigger);

// The field row with the trigger row hidden: only the output row is drawn, so captions(), indexOf
// and elements() see output fields alone, while entry.trigger.type still decides what the output
// fields offer.
struct OutputRows : FieldRow {
    void SetUp() override {
        // Set before the base SetUp, whose settle draws the first frames; set after it, those
        // frames would still include the trigger row.
        showTrigger = false;
        FieldRow::SetUp();
    }
    // The kind picker has no caption: it is opened by its value.
    bool openKind(const std::string& shownKind) {
        // Taken before the click so that choose() can tell the list's rows from labels already on
        // screen: the shown kind and its row in the list carry the same label.
        beforeOpen = elements();
        // Returns false without clicking when the kind label is not on screen, so a caller's
        // ASSERT stops there.
        const auto* e = ui.element(shownKind);
        if (!e) return false;
        ui.click(e->rect.GetCenter());
        return true;
    }
    // Only the kind is written; every other output value stays as it was, and the redraw makes the
    // next lookup see the new row.
    void setOutput(OutputEntryType kind) {
        entry.output.type = kind;
        redraw();
    }
};

// ---------------------------------------------------------------- rows

TEST_F(OutputRows, EachKindShowsItsFieldsBetweenKindChannelAndDelay) {
    // kindLabel is the value the kind picker shows; captions lists, in drawing order, every label
    // ending in a colon that the row should draw.
    struct Case {
        OutputEntryType kind;
        const char* kindLabel;
        std::vector<std::string> captions;
    };
    const std::vector<Case> cases{
        {OutputEntryType::NoteOn, "Note On", {"Ch:", "Note:", "Velocity:", "Delay (ms):"}},
        {OutputEntryType::NoteOff, "Note Off", {"Ch:", "Note:", "Velocity:", "Delay (ms):"}},
        {OutputEntryType::ControlChange, "CC", {"Ch:", "#:", "Value:", "Delay (ms):"}},
        {OutputEntryType::ProgramChange,
         "Program Change",
         {"Ch:", "Bank:", "Program:", "Delay (ms):"}},
        {OutputEntryType::ChannelPressure, "Channel Pressure", {"Ch:", "Value:", "Delay (ms):"}},
        {OutputEntryType::PitchWheel, "Pitch Wheel", {"Ch:", "Value:", "Delay (ms):"}},
        {OutputEntryType::SystemExclusive, "SysEx", {"Ch:", "Message:", "Delay (ms):"}},
    };
    // All cases share one entry and change its kind alone, so values left from the previous kind
    // must not add captions.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kindLabel);
        setOutput(c.kind);
        // The kind label has no colon, so it is absent from captions() and checked on its own
        // below.
        EXPECT_EQ(captions(), c.captions);
        // The kind picker has no caption and comes first; the delay input comes last.
        ASSERT_TRUE(shown(c.kindLabel));
        // Index 0 means the kind picker is the first element recorded in the frame.
        EXPECT_EQ(indexOf(c.kindLabel), 0);
        // Compares left edges; at the fixture's 900-point width the row stays on one line, so left
        // to right is drawing order.
        EXPECT_LT(ui.element(c.kindLabel)->rect.Min.x, ui.element("Ch:")->rect.Min.x);
        EXPECT_GT(ui.element("Delay (ms):")->rect.Min.x, ui.element("Ch:")->rect.Min.x);
    }
}

// The entry is still RuleEntry::newRule(NoteOn, 1), untouched since SetUp.
TEST_F(OutputRows, ShowsTheDefaultsOfANewRuleWithTheirLabels) {
    // channel 0 as 1, note 60 by its name, velocity 64, no delay shown as the text 0
    EXPECT_EQ(valueAfter("Ch:")->label, "1");
    EXPECT_EQ(valueAfter("Note:")->label, "60 (C3)");
    EXPECT_EQ(valueAfter("Velocity:")->label, "64");
    EXPECT_EQ(valueAfter("Delay (ms):")->label, "0");
    // Several fields are written before a single redraw; the program change row then replaces note
    // and velocity with bank and program.
    entry.output.delay.ms = 1500;
    entry.output.type = OutputEntryType::ProgramChange;
    entry.output.bank = 25;
    entry.output.program = byteValue(127);
    redraw();
    EXPECT_EQ(valueAfter("Delay (ms):")->label, "1500");
    // Bank 25 is shown one-based as 26, with Z, the 26th letter; program 127 likewise shows as
    // 128.
    EXPECT_EQ(valueAfter("Bank:")->label, "26 (Z)");
    EXPECT_EQ(valueAfter("Program:")->label, "128");
}

// The row switches to SysEx before any bytes are set, so the empty message is what is drawn first.
TEST_F(OutputRows, AnEmptyMessageShowsItsPromptAndBytesShowInUpperCaseHex) {
    setOutput(OutputEntryType::SystemExclusive);
    EXPECT_EQ(valueAfter("Message:")->label, "message");
    entry.output.systemExclusive = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    redraw();
    // Each byte is two upper-case hex digits, 0x09 keeping its leading zero, joined by single
    // spaces.
    EXPECT_EQ(valueAfter("Message:")->label, "F0 7E 7F 09 01 F7");
}

// ---------------------------------------------------------------- kind picker

TEST_F(OutputRows, KindPickerOffersTheSevenKindsAndTheTwoShortcuts) {
    // Clicking the shown value's centre opens the list; no caption exists to click.
    ui.click(ui.center("Note On")); // the kind picker has no caption
    for (const char* label : {"Note Off", "CC", "Program Change", "Channel Pressure", "Pitch Wheel",
                              "SysEx", "All Sound Off", "All Notes Off"})
        EXPECT_TRUE(shown(label)) << label;
    // One "Note On" is the shown value and the other the list's row: the list also offers the
    // current kind.
    EXPECT_EQ(ui.context().elementsNamed("Note On").size(), 2u);
}

// Controller, its value and the channel are given values unlike the defaults, so a choice that
// reset them would be caught.
TEST_F(OutputRows, ChoosingAKindChangesTheKindAloneAndKeepsTheOtherKindsValues) {
    entry.output.controller = byteValue(7);
    entry.output.controllerValue = byteValue(100);
    entry.output.channel = RuleOutputChannelV2::TriggerChannel{};
    redraw();
    // Ends with "Note On" so the loop returns to the kind it started from.
    const struct {
        const char* label;
        OutputEntryType kind;
    } kinds[] = {{"Note Off", OutputEntryType::NoteOff},
                 {"CC", OutputEntryType::ControlChange},
                 {"Program Change", OutputEntryType::ProgramChange},
                 {"Channel Pressure", OutputEntryType::ChannelPressure},
                 {"Pitch Wheel", OutputEntryType::PitchWheel},
                 {"SysEx", OutputEntryType::SystemExclusive},
                 {"Note On", OutputEntryType::NoteOn}};
    // The label the picker shows now; openKind clicks it, and it moves on to each chosen kind.
    std::string current = "Note On";
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.label);
        ASSERT_TRUE(openKind(current));
        ASSERT_TRUE(choose(k.label));
        EXPECT_EQ(entry.output.type, k.kind);
        EXPECT_EQ(entry.output.controller, byteValue(7));
        EXPECT_EQ(entry.output.controllerValue, byteValue(100));
        EXPECT_EQ(entry.output.note, byteValue(60));
        EXPECT_EQ(entry.output.velocity, byteValue(64));
        // The channel taken from the trigger must survive every change of kind.
        EXPECT_TRUE(entry.output.channel.is<RuleOutputChannelV2::TriggerChannel>());
        EXPECT_TRUE(shown(k.label));
        current = k.label;
    }
}

// "All Notes Off" writes three things at once: kind CC, controller 123 and value 0, leaving note
// and velocity alone.
TEST_F(OutputRows, ShortcutsWriteKindControllerAndValueAndThePickerShowsCC) {
    ASSERT_TRUE(openKind("Note On"));
    ASSERT_TRUE(choose("All Notes Off"));
    EXPECT_EQ(entry.output.type, OutputEntryType::ControlChange);
    EXPECT_EQ(entry.output.controller, byteValue(123));
    EXPECT_EQ(entry.output.controllerValue, byteValue(0));
    EXPECT_EQ(entry.output.note, byteValue(60));
    EXPECT_EQ(entry.output.velocity, byteValue(64));
    EXPECT_EQ(indexOf("CC"), 0);
    // The controller field names the controller after its number.
    EXPECT_EQ(valueAfter("#:")->label, "123 = All Notes Off");

    // A shortcut again rewrites controller and value, even on a control change.
    entry.output.controller = byteValue(7);
    // Put back to 7 and 100 to show that the next shortcut overwrites them even though the kind is
    // already CC.
    entry.output.controllerValue = byteValue(100);
    redraw();
    ASSERT_TRUE(openKind("CC"));
    // Neither shortcut is marked as the selection: the list shows the kind only.
    EXPECT_FALSE(ui.element("All Sound Off")->underlined);
    EXPECT_FALSE(ui.element("All Notes Off")->underlined);
    // The last element named CC is taken as the list's row rather than the value shown in the row.
    EXPECT_TRUE(ui.context().elementsNamed("CC").back()->underlined);
    ASSERT_TRUE(choose("All Sound Off"));
    // "All Sound Off" gives controller 120, value 0.
    EXPECT_EQ(entry.output.controller, byteValue(120));
    EXPECT_EQ(entry.output.controllerValue, byteValue(0));

    // "Note On" brings the note row back with its values.
    ASSERT_TRUE(openKind("CC"));
    // Note and velocity were never touched by the shortcuts, so the note row shows its defaults
    // again.
    ASSERT_TRUE(choose("Note On"));
    EXPECT_EQ(valueAfter("Note:")->label, "60 (C3)");
    EXPECT_EQ(valueAfter("Velocity:")->label, "64");
}

// ---------------------------------------------------------------- "From Trigger"

// Whether the list that a field opens offers "From Trigger"; closes it again.
struct Offer {
    // Together with trigger, the pair of kinds drawn for this case.
    OutputEntryType output;
    TriggerEntryType trigger;
    const char* caption;
    // Which of several fields with the same caption to open; every case below uses the first.
    int occurrence;
    // Whether "From Trigger" is expected in the opened list.
    bool offered;
};

TEST_F(OutputRows, FromTriggerIsOfferedOnlyForWhatTheTriggerKindSupplies) {
    using O = OutputEntryType;
    using T = TriggerEntryType;
    // For example a control-change trigger supplies a channel but no note or velocity, a
    // program-change trigger supplies the program but not the bank, and on-load, host-start and
    // MIDI-stop triggers supply no channel.
    const std::vector<Offer> cases{
        {O::NoteOn, T::NoteOn, "Ch:", 0, true},
        {O::NoteOn, T::NoteOn, "Note:", 0, true},
        {O::NoteOn, T::NoteOn, "Velocity:", 0, true},
        {O::NoteOff, T::NoteOff, "Note:", 0, true},
        {O::NoteOn, T::ControlChange, "Ch:", 0, true},
        {O::NoteOn, T::ControlChange, "Note:", 0, false},
        {O::NoteOn, T::ControlChange, "Velocity:", 0, false},
        {O::NoteOn, T::OnLoad, "Ch:", 0, false},
        {O::ControlChange, T::ControlChange, "#:", 0, true},
        {O::ControlChange, T::ControlChange, "Value:", 0, true},
        {O::ControlChange, T::NoteOn, "Ch:", 0, true},
        {O::ControlChange, T::NoteOn, "#:", 0, false},
        {O::ControlChange, T::NoteOn, "Value:", 0, false},
        {O::ProgramChange, T::ProgramChange, "Program:", 0, true},
        {O::ProgramChange, T::ProgramChange, "Bank:", 0, false},
        {O::ProgramChange, T::NoteOn, "Program:", 0, false},
        {O::ChannelPressure, T::ProgramChange, "Ch:", 0, true},
        {O::ChannelPressure, T::ProgramChange, "Value:", 0, false},
        {O::PitchWheel, T::HostStart, "Ch:", 0, false},
        {O::PitchWheel, T::NoteOn, "Value:", 0, false},
        {O::SystemExclusive, T::NoteOn, "Ch:", 0, true},
        {O::SystemExclusive, T::MIDIStop, "Ch:", 0, false},
    };
    for (const auto& c : cases) {
        // The kinds are printed as their integer values.
        SCOPED_TRACE(::testing::Message() << "output " << int(c.output) << ", trigger "
                                          << int(c.trigger) << ", " << c.caption);
        entry.output.type = c.output;
        entry.trigger.type = c.trigger;
        // Values at the top of their lists, so the list opens scrolled to its top.
        entry.output.note = byteValue(127);
        // By the note below, the note list starts at 127 and the controller and program lists
        // start at 0.
        entry.output.controller = byteValue(0);
        entry.output.program = byteValue(0);
        redraw();
        // A missing caption stops the whole test rather than checking the wrong field.
        ASSERT_TRUE(open(c.caption, c.occurrence));
        EXPECT_EQ(shown(fromTriggerText), c.offered);
        // (880, 380) lies on the editor's full-size Dummy, away from every field, so the next case
        // starts with no list open.
        ui.click(ImVec2(880, 380)); // closes a list, ends editing
    }
}

TEST_F(OutputRows, ChoosingFromTriggerWritesTheTriggerByte) {
    // Each field of a kind that offers "From Trigger", and whether it now takes the byte.
    struct Field {
        const char* caption;
        // Checks the output entry after the choice, since each field stores the trigger byte in
        // its own member.
        std::function<bool(const RuleOutputEntry&)> takesTheTriggerByte;
        // When false, the label shown after the choice is not compared.
        bool showsFromTrigger = true;
    };
    // Captures by reference, so each call reads the entry and the fixture as they are at that
    // moment.
    const auto chooseFromTrigger = [&](const Field& f) {
        SCOPED_TRACE(f.caption);
        ASSERT_TRUE(open(f.caption));
        ASSERT_TRUE(choose(fromTriggerText));
        EXPECT_TRUE(f.takesTheTriggerByte(entry.output));
        if (f.showsFromTrigger) {
            EXPECT_EQ(valueAfter(f.caption)->label, fromTriggerText);
        }
    };

    entry.trigger.type = TriggerEntryType::NoteOn;
    // The trigger kind and the note are both set before one redraw, so the first field is opened
    // in the right row.
    entry.output.note = byteValue(127); // so the list opens at its top
    redraw();
    for (const Field& f : {
             Field{"Note:", [](const auto& o) { return o.note == fromTrigger(); }},
             Field{"Velocity:", [](const auto& o) { return o.velocity == fromTrigger(); }},
             Field{"Ch:",
                   [](const auto& o) {
                       // The lambda's parameter is generic, so the dependent call needs the
                       // template keyword.
                       return o.channel.template is<RuleOutputChannelV2::TriggerChannel>();
                   },
                   false},
         })
        chooseFromTrigger(f);

    // A control change triggered by a control change: controller and value.
    entry.trigger.type = TriggerEntryType::ControlChange;
    // setOutput's redraw also shows the trigger kind changed on the line above.
    setOutput(OutputEntryType::ControlChange);
    for (const Field& f : {
             Field{"#:", [](const auto& o) { return o.controller == fromTrigger(); }},
             Field{"Value:", [](const auto& o) { return o.controllerValue == fromTrigger(); }},
         })
        chooseFromTrigger(f);
}

TEST_F(OutputRows, ATriggerTakenValueWithoutTheOfferStaysAndShowsAsItCan) {
    // Read from a file: taken from the trigger although an on-load trigger supplies nothing.
    entry.output.type = OutputEntryType::ControlChange;
    entry.output.controller = fromTrigger();
    entry.output.controllerValue = fromTrigger();
    redraw();
    // The controller list does not offer "From Trigger" here, so the stored value matches no row
    // and shows as three spaces.
    EXPECT_EQ(valueAfter("#:")->label, "   "); // a selection outside the list
    EXPECT_EQ(valueAfter("Value:")->label, fromTriggerText);
    ASSERT_TRUE(open("Value:"));
    // "127" on screen shows the field is now open for editing.
    EXPECT_TRUE(shown("127"));
    EXPECT_EQ(ui.context().elementsNamed(fromTriggerText).size(),
              0u); // the field shows the text being edited
    // Return with the text left as shown.
    ui.key(Key::enter);
    // Submitting the shown text unchanged commits nothing: the value stays from the trigger.
    EXPECT_EQ(entry.output.controllerValue, fromTrigger());
    ASSERT_TRUE(open("Value:"));
    // Typed text that is no number yields 64 here, the same as an empty value field in the
    // typed-text cases below.
    ui.type("From Trigger!");
    ui.key(Key::enter);
    // Typed text is parsed: typing never yields the trigger byte.
    EXPECT_EQ(entry.output.controllerValue, byteValue(64));
    // Only the value field was edited; the controller keeps its trigger byte.
    EXPECT_EQ(entry.output.controller, fromTrigger());

    entry.output.type = OutputEntryType::ProgramChange;
    entry.output.program = fromTrigger();
    redraw();
    EXPECT_EQ(valueAfter("Program:")->label, "   ");
    ASSERT_TRUE(open("Program:"));
    // Program rows are labelled one-based, so the row "2" stores the byte 1.
    ASSERT_TRUE(choose("2"));
    EXPECT_EQ(entry.output.program, byteValue(1));
}

// ---------------------------------------------------------------- untouched fields

TEST_F(OutputRows, AFieldOpenedAndLeftWithoutTypingKeepsAValueItCannotShowExactly) {
    // Values from a file or the host's state that the formatters would not give back.
    struct Case {
        // Names the case in the trace.
        const char* name;
        OutputEntryType kind;
        const char* caption;
        // Writes the stored value the field is opened on.
        std::function<void(RuleOutputEntry&)> set;
    };
    using O = OutputEntryType;
    // Velocity 200, pitch 32895 and delay -3 are each outside what typing could store: typed 200
    // becomes 127, 16384 becomes 16383 and -5 becomes 0 in the typed-text cases.
    const std::vector<Case> cases{
        {"velocity from the trigger", O::NoteOn,
         "Velocity:", [](auto& o) { o.velocity = fromTrigger(); }},
        {"velocity 200", O::NoteOn, "Velocity:", [](auto& o) { o.velocity = byteValue(200); }},
        {"pitch 32895", O::PitchWheel, "Value:", [](auto& o) { o.pitch = Pitch{32895}; }},
        {"delay -3", O::NoteOn, "Delay (ms):", [](auto& o) { o.delay.ms = -3; }},
    };
    // Every case is tried with every way of leaving, each starting from a freshly set value.
    for (const Case& c : cases)
        for (const auto& leave : testsupport::waysToLeaveATextField(ui, ImVec2(880, 380))) {
            SCOPED_TRACE(std::string(c.name) + ", left by " + leave.how);
            entry.output.type = c.kind;
            c.set(entry.output);
            redraw();
            // A copy of the whole output, so a change to any member fails the check.
            const RuleOutputEntry before = entry.output;
            ASSERT_TRUE(open(c.caption));
            // The text field's element shows that editing has really begun before it is left.
            ASSERT_TRUE(shown("MyTextInput.field"));
            leave.act();
            EXPECT_FALSE(shown("MyTextInput.field"));
            EXPECT_EQ(entry.output, before);
        }
}

// ---------------------------------------------------------------- typed text

TEST_F(OutputRows, TypedTextIsReadByEachFieldsFormatter) {
    // typed is the text entered, stored checks the member the field writes, and shownAfter is the
    // label drawn after Return.
    struct Case {
        OutputEntryType kind;
        const char* caption;
        const char* typed;
        std::function<bool(const RuleOutputEntry&)> stored;
        const char* shownAfter;
    };
    using O = OutputEntryType;
    // Delay drops a plus sign and leading zeros, and a negative or empty delay gives 0; velocity
    // and CC value 128 or more give 127; pressure 128 gives 127 while 300 gives 64; pitch 16384
    // gives 16383 and empty gives 8192.
    const std::vector<Case> cases{
        {O::NoteOn, "Delay (ms):", "250", [](const auto& o) { return o.delay.ms == 250; }, "250"},
        {O::NoteOn, "Delay (ms):", "+7", [](const auto& o) { return o.delay.ms == 7; }, "7"},
        {O::NoteOn, "Delay (ms):", "-5", [](const auto& o) { return o.delay.ms == 0; }, "0"},
        {O::NoteOn, "Delay (ms):", "0050", [](const auto& o) { return o.delay.ms == 50; }, "50"},
        {O::NoteOn, "Delay (ms):", "", [](const auto& o) { return o.delay.ms == 0; }, "0"},
        {O::NoteOn, "Velocity:", "100", [](const auto& o) { return o.velocity == byteValue(100); },
         "100"},
        {O::NoteOn, "Velocity:", "200", [](const auto& o) { return o.velocity == byteValue(127); },
         "127"},
        {O::NoteOn, "Velocity:", "From Trigger",
         [](const auto& o) { return o.velocity == byteValue(64); }, "64"},
        {O::ControlChange, "Value:", "128",
         [](const auto& o) { return o.controllerValue == byteValue(127); }, "127"},
        {O::ControlChange, "Value:", "",
         [](const auto& o) { return o.controllerValue == byteValue(64); }, "64"},
        {O::ChannelPressure, "Value:", "128", [](const auto& o) { return o.pressure == 127; },
         "127"},
        {O::ChannelPressure, "Value:", "300", [](const auto& o) { return o.pressure == 64; }, "64"},
        {O::PitchWheel, "Value:", "16384", [](const auto& o) { return o.pitch.value == 16383; },
         "16383"},
        {O::PitchWheel, "Value:", "", [](const auto& o) { return o.pitch.value == 8192; }, "8192"},
        {O::SystemExclusive, "Message:", "7e7f",
         [](const auto& o) {
             // Hex digits are read in either case; a single digit "7", as the next case shows,
             // leaves the message empty, and it then shows its prompt.
             return o.systemExclusive == Bytes{0x7E, 0x7F};
         },
         "7E 7F"},
        {O::SystemExclusive, "Message:", "7",
         [](const auto& o) { return o.systemExclusive.empty(); }, "message"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.caption << " \"" << c.typed << "\"");
        // Each case starts from the kind's default output, then a delay of 999 and a one-byte
        // message, so an empty delay or a rejected message must really overwrite them.
        entry.output = defaultOutput(c.kind);
        entry.output.delay.ms = 999;
        entry.output.systemExclusive = {0x01};
        redraw();
        // An empty text is entered as one backspace, clearing the field, before Return.
        typeInto(c.caption, c.typed);
        EXPECT_TRUE(c.stored(entry.output));
        // Asserted first, as a failed typing can leave the field still open with its caption not
        // followed by a value.
        ASSERT_TRUE(valueAfter(c.caption));
        EXPECT_EQ(valueAfter(c.caption)->label, c.shownAfter);
    }
}

// The delay field starts at 0, a preset that is also listed.
TEST_F(OutputRows, PresetsOfferTheirListsAndAChosenPresetIsStored) {
    ASSERT_TRUE(open("Delay (ms):"));
    for (const char* p : {"0", "50", "100", "200", "500", "1000", "1500", "2000"})
        EXPECT_TRUE(shown(p)) << p;
    ASSERT_TRUE(choose("500"));
    EXPECT_EQ(entry.output.delay.ms, 500);

    setOutput(OutputEntryType::PitchWheel);
    ASSERT_TRUE(open("Value:"));
    // The preset's label pairs the stored 16383 with 8191; once stored, the field shows 16383
    // alone.
    ASSERT_TRUE(choose("16383 = 8191"));
    EXPECT_EQ(entry.output.pitch.value, 16383);
    EXPECT_EQ(valueAfter("Value:")->label, "16383");

    // The message field has no presets: editing opens no list.
    setOutput(OutputEntryType::SystemExclusive);
    ASSERT_TRUE(open("Message:"));
    // The text field's element marks the open message field.
    const int field = indexOf("MyTextInput.field");
    ASSERT_GE(field, 0);
    // The delay caption comes right after the text field, so no preset rows were recorded between
    // them.
    EXPECT_EQ(elements()[static_cast<size_t>(field) + 1].label, "Delay (ms):");
}

// A cleared field shows its prompt: its width is then that of the prompt's text, which
// for the numeric fields is the text of the value 0 (plus room for the caret).
TEST_F(OutputRows, ClearedNumericFieldsShowThePromptZero) {
    using O = OutputEntryType;
    const struct {
        O kind;
        const char* caption;
    } cases[] = {{O::NoteOn, "Delay (ms):"},
                 {O::NoteOn, "Velocity:"},
                 {O::ControlChange, "Value:"},
                 {O::ChannelPressure, "Value:"},
                 {O::PitchWheel, "Value:"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        entry.output = defaultOutput(c.kind);
        // Velocity and pitch are set to 0 so that every case shows the label "0" before it is
        // cleared.
        entry.output.velocity = byteValue(0);
        entry.output.pitch.value = 0;
        redraw();
        ASSERT_EQ(valueAfter(c.caption)->label, "0");
        // Width of the closed field showing "0", the width the prompt is expected to give.
        const float zeroWidth = valueAfter(c.caption)->rect.GetWidth();
        ASSERT_TRUE(open(c.caption));
        // One backspace removes the value's text and leaves the prompt shown.
        ui.key(Key::backspace);
        ASSERT_TRUE(shown("MyTextInput.field"));
        // The extra 2 points are the room kept for the caret.
        EXPECT_FLOAT_EQ(ui.element("MyTextInput.field")->rect.GetWidth(), zeroWidth + 2);
        // Commits the empty text and ends editing, so the next case opens a field with none
        // already open.
        ui.key(Key::enter);
    }
}

// ---------------------------------------------------------------- colours

TEST_F(OutputRows, EachFieldIsColouredByItsRole) {
    // Every role colour below is read from this one copy of the palette.
    const auto p = palette();
    struct Case {
        OutputEntryType kind;
        const char* caption;
        // The role's colour: the value is drawn in it and the caption in secondaryColorFor of it.
        toolkit::MyRGB color;
    };
    using O = OutputEntryType;
    const std::vector<Case> cases{
        {O::NoteOn, "Ch:", p.channelInput},
        {O::NoteOn, "Note:", p.midi2dByteInput},
        {O::NoteOn, "Velocity:", p.midi3dByteInput},
        {O::NoteOn, "Delay (ms):", p.delayInput},
        {O::ControlChange, "#:", p.midi2dByteInput},
        {O::ControlChange, "Value:", p.midi3dByteInput},
        {O::ProgramChange, "Bank:", p.midi2dByteInput},
        {O::ProgramChange, "Program:", p.midi2dByteInput},
        {O::ChannelPressure, "Value:", p.midi2dByteInput},
        {O::PitchWheel, "Value:", p.midi2dByteInput},
        {O::SystemExclusive, "Message:", p.midi3dByteInput},
    };
    // The same roles recur across kinds: the note, controller, bank, program, pressure and pitch
    // fields all use midi2dByteInput.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.kind) << " " << c.caption);
        setOutput(c.kind);
        ASSERT_GE(indexOf(c.caption), 0);
        // The caption is the element at indexOf, while the value follows it.
        EXPECT_EQ(elements()[static_cast<size_t>(indexOf(c.caption))].color,
                  secondaryColorFor(c.color).color());
        EXPECT_EQ(valueAfter(c.caption)->color, c.color.color());
    }
    // The loop left the row on SysEx; the note row is needed for the kind and velocity checks.
    setOutput(O::NoteOn);
    EXPECT_EQ(ui.element("Note On")->color, p.typeInput.color());
    // Hover feedback: the value under the pointer brightens.
    ui.moveTo(ui.center("Note On"));
    EXPECT_EQ(ui.element("Note On")->color,
              toolkit::HighlightStyle(p.typeInput).colorHover.color());
    // Moving the pointer away lets the kind picker return to its plain colour while the velocity
    // value brightens.
    ui.moveTo(valueAfter("Velocity:")->rect.GetCenter());
    EXPECT_EQ(valueAfter("Velocity:")->color,
              toolkit::HighlightStyle(p.midi3dByteInput).colorHover.color());
}

} // namespace
} // namespace tessivane::editor::testing
