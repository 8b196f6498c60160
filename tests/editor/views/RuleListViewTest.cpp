// The rule list and its rows driven headless through the whole editor: "Add new",
// duplicate and delete, "Send", trigger-kind changes and what the trigger may lend the
// output, the name field, and the rules-changed watch of the root view.

#include "EditorViewFixture.hpp"
#include "editor/Fixtures.hpp"

#include "editor/logic/UIText.hpp"
#include "platform/dispatch/MainQueue.hpp"

#include <algorithm>

namespace tessivane::editor::testing {
namespace {

using namespace fixtures;

using RuleListView = EditorFixture;

// Each case adds one rule through the "Add new" selector to the same two-row list. Only the row
// named from 7 carries a number, so every kind should come out as the rule newRule builds with
// number 8. The last two options are control changes whose controller comes from the table's third
// field.
TEST_F(RuleListView, AddNewAppendsEveryKindNumberedAfterTheLargestName) {
    struct Case {
        const char* option;
        OutputEntryType kind;
        // Left empty for options that keep newRule's controller. It is set only for the two
        // shortcut options, which both map to ControlChange.
        std::optional<Byte> controller;
    };
    const Case cases[] = {{"Note On", OutputEntryType::NoteOn, {}},
                          {"Note Off", OutputEntryType::NoteOff, {}},
                          {"CC", OutputEntryType::ControlChange, {}},
                          {"Program Change", OutputEntryType::ProgramChange, {}},
                          {"Channel Pressure", OutputEntryType::ChannelPressure, {}},
                          {"Pitch Wheel", OutputEntryType::PitchWheel, {}},
                          {"SysEx", OutputEntryType::SystemExclusive, {}},
                          {"All Sound Off", OutputEntryType::ControlChange, Byte{120}},
                          {"All Notes Off", OutputEntryType::ControlChange, Byte{123}}};
    for (const Case& c : cases) {
        // Labels any failure with the option text, so a failing kind can be told apart among the
        // nine iterations.
        SCOPED_TRACE(c.option);
        // One rule with a number in its name and one without: the new one gets 8.
        RuleEntry seven = RuleEntry::newRule(OutputEntryType::SystemExclusive, 7);
        // The rule is built with a number and then renamed to "Lead", so its name holds none. The
        // next number can then come only from the "7" rule, not from the row count of 2.
        RuleEntry unnamed = RuleEntry::newRule(OutputEntryType::SystemExclusive, 1);
        unnamed.name = model::Text("Lead");
        // Replaces the whole list on each pass, so every case starts from the same two rows
        // instead of piling up rows from earlier cases.
        setRules({seven, unnamed});
        addNew(c.option);
        ASSERT_EQ(model.rules().size(), 3u);
        // The expected entry comes from the same factory with number 8. For the shortcut options
        // only the controller is overwritten.
        RuleEntry expected = RuleEntry::newRule(c.kind, 8);
        if (c.controller) expected.output.controller = byteValue(*c.controller);
        EXPECT_EQ(entry(2), expected);
        // The controller value is checked on its own and is 0 for every kind, shortcut options
        // included.
        EXPECT_EQ(entry(2).output.controllerValue, byteValue(0));
        // The selector shows "Add new" again, and its list is closed.
        EXPECT_EQ(count("Add new"), 1u);
    }
}

// With no rows, numbering starts at 1. The checks pin newRule's Note On defaults as the editor
// shows them: channel 0, note 60, velocity 64, the default trigger and no delay.
TEST_F(RuleListView, FirstRuleOfAnEmptyListIsMessageOne) {
    addNew("Note On");
    ASSERT_EQ(model.rules().size(), 1u);
    EXPECT_EQ(entry(0).name, model::Text("Message #1"));
    EXPECT_EQ(entry(0).output.channel, channelValue(0));
    EXPECT_EQ(entry(0).output.note, byteValue(60));
    EXPECT_EQ(entry(0).output.velocity, byteValue(64));
    EXPECT_EQ(entry(0).trigger, defaultTrigger);
    EXPECT_EQ(entry(0).output.delay.ms, 0);
    EXPECT_TRUE(shown("Message #1"));
}

// The second row (index 1) is duplicated through its menu, then the first row (index 0) is deleted
// through its own.
TEST_F(RuleListView, DuplicateInsertsACopyAfterTheRowAndDeleteRemovesExactlyIt) {
    setRules({RuleEntry::newRule(OutputEntryType::NoteOn, 1),
              RuleEntry::newRule(OutputEntryType::PitchWheel, 2),
              RuleEntry::newRule(OutputEntryType::SystemExclusive, 3)});
    const RuleList before = model.rules();

    tap("icon-more", 1);
    ASSERT_TRUE(shown("Duplicate"));
    tap("Duplicate");
    EXPECT_FALSE(shown("Duplicate")); // the menu closed
    ASSERT_EQ(model.rules().size(), 4u);
    // The copy's rule equals the source's while its id differs. The rows stay separate entries in
    // the model.
    EXPECT_EQ(model.rules()[2].rule, before[1].rule);
    EXPECT_FALSE(model.rules()[2].id == before[1].id);
    // The former third row is pushed to index 3 and is equal in every field, id included.
    EXPECT_EQ(model.rules()[3], before[2]);

    // Delete on index 0 removes only that row. The original second row moves to 0, the duplicate
    // to 1, and the original third stays last.
    tap("icon-more", 0);
    tap("Delete");
    ASSERT_EQ(model.rules().size(), 3u);
    EXPECT_EQ(model.rules()[0], before[1]);
    EXPECT_EQ(model.rules()[2], before[2]);
}

// A click away from the open menu closes it without running any item, so the single rule survives.
TEST_F(RuleListView, MenuClosesWhenDismissedOutside) {
    setRules({RuleEntry::newRule(OutputEntryType::NoteOn, 1)});
    tap("icon-more");
    ASSERT_TRUE(shown("Delete"));
    ui.click(ImVec2(450, 500));
    EXPECT_FALSE(shown("Delete"));
    EXPECT_EQ(model.rules().size(), 1u);
}

// Three rows: the first takes its velocity from the trigger, so it gets no Send. The SysEx row's
// trigger channel is unused by its bytes, so it still qualifies. The pitch wheel row needs
// nothing. That makes two buttons.
TEST_F(RuleListView, SendIsOfferedOnlyForOutputsThatNeedNothingFromATrigger) {
    RuleEntry noteFromTrigger = RuleEntry::newRule(OutputEntryType::NoteOn, 1);
    noteFromTrigger.output.velocity = fromTrigger();
    RuleEntry sysEx = RuleEntry::newRule(OutputEntryType::SystemExclusive, 2);
    sysEx.output.channel = triggerChannel(); // unused by the message
    RuleEntry pitch = RuleEntry::newRule(OutputEntryType::PitchWheel, 3);
    setRules({noteFromTrigger, sysEx, pitch});
    auto sends = ui.context().elementsNamed("MyTextButton:Send");
    ASSERT_EQ(sends.size(), 2u);
    // They belong to the second and third rows: each sits below its row's name.
    EXPECT_GT(sends[0]->rect.Min.y, ui.element("Message #2")->rect.Min.y);
    EXPECT_GT(sends[1]->rect.Min.y, ui.element("Message #3")->rect.Min.y);
}

// The rule has a 500 ms delay, channel 3, controller 7 and value 100. One tap must emit exactly
// one message, built from those three values, and compared with no delay attached.
TEST_F(RuleListView, SendHandsOverTheMessageWithoutItsDelay) {
    RuleEntry delayed = RuleEntry::newRule(OutputEntryType::ControlChange, 1);
    delayed.output.controller = byteValue(7);
    delayed.output.controllerValue = byteValue(100);
    delayed.output.channel = channelValue(3);
    delayed.output.delay.ms = 500;
    setRules({delayed});
    // Clears any list sent by setRules, so the emptiness check at the end covers only the tap.
    rulesSent.clear();
    tap("Send");
    ASSERT_EQ(messagesSent.size(), 1u);
    EXPECT_EQ(messagesSent[0],
              protocol(StatusV2::CC, channelValue(3), byteValue(7), byteValue(100)));
    EXPECT_TRUE(rulesSent.empty()); // sending changes no rule
}

// Switching the trigger from Note On to CC resets the note and velocity that were taken from the
// trigger to newRule's 60 and 64. The channel stays trigger-taken, since a CC trigger carries one.
// Switching on to On Load then resets the channel to 0 as well.
TEST_F(RuleListView, TriggerKindChangesResetTriggerTakenOutputsInOrder) {
    RuleEntry e = RuleEntry::newRule(OutputEntryType::NoteOn, 1);
    e.trigger.type = TriggerEntryType::NoteOn;
    e.output.channel = triggerChannel();
    e.output.note = fromTrigger();
    e.output.velocity = fromTrigger();
    setRules({e});
    // Index 1 targets the output's "Note:" field, because the trigger row's own "Note:" caption
    // comes first at index 0.
    EXPECT_TRUE(offers("Note:", "From Trigger", 1)); // the output's note; 0 is the trigger's

    choose("Trigger:", "CC");
    EXPECT_EQ(entry(0).trigger.type, TriggerEntryType::ControlChange);
    EXPECT_EQ(entry(0).output.note, byteValue(60));
    EXPECT_EQ(entry(0).output.velocity, byteValue(64));
    EXPECT_EQ(entry(0).output.channel, triggerChannel()); // a CC trigger has a channel
    EXPECT_FALSE(offers("Note:", "From Trigger"));

    choose("Trigger:", "On Load");
    EXPECT_EQ(entry(0).output.channel, channelValue(0));
    EXPECT_FALSE(offers("Ch:", "From Trigger"));
}

// Choosing CC again keeps both trigger-taken controller fields. Program Change then resets the
// controller and its value to 0.
TEST_F(RuleListView, ControllerFromTriggerStaysOnlyWhileTheTriggerIsAControlChange) {
    RuleEntry e = RuleEntry::newRule(OutputEntryType::ControlChange, 1);
    e.trigger.type = TriggerEntryType::ControlChange;
    e.output.controller = fromTrigger();
    e.output.controllerValue = fromTrigger();
    setRules({e});
    EXPECT_TRUE(offers("#:", "From Trigger", 1));
    choose("Trigger:", "CC"); // the same kind again: nothing to reset
    EXPECT_EQ(entry(0).output.controller, fromTrigger());
    choose("Trigger:", "Program Change");
    EXPECT_EQ(entry(0).output.controller, byteValue(0));
    EXPECT_EQ(entry(0).output.controllerValue, byteValue(0));
}

// Each case pairs a trigger kind with an output kind and states whether the named output field
// offers "From Trigger".
TEST_F(RuleListView, FromTriggerOffersFollowTheTriggerKind) {
    struct Case {
        TriggerEntryType trigger;
        OutputEntryType output;
        const char* caption; // of the output field, after the trigger row's own fields
        bool offered;
    };
    const Case cases[] = {
        {TriggerEntryType::NoteOff, OutputEntryType::NoteOn, "Velocity:", true},
        {TriggerEntryType::ControlChange, OutputEntryType::NoteOn, "Velocity:", false},
        {TriggerEntryType::ProgramChange, OutputEntryType::ProgramChange, "Program:", true},
        {TriggerEntryType::NoteOn, OutputEntryType::ProgramChange, "Program:", false},
        {TriggerEntryType::HostStart, OutputEntryType::PitchWheel, "Ch:", false},
        {TriggerEntryType::ProgramChange, OutputEntryType::PitchWheel, "Ch:", true},
    };
    for (const Case& c : cases) {
        // The trace shows the trigger kind's integer value and the caption.
        SCOPED_TRACE(::testing::PrintToString(static_cast<int>(c.trigger)) + " " + c.caption);
        RuleEntry e = RuleEntry::newRule(c.output, 1);
        e.trigger.type = c.trigger;
        setRules({e});
        // The trigger row's own caption of that name, if any, comes first.
        const int last = static_cast<int>(count(c.caption)) - 1;
        ASSERT_GE(last, 0);
        bool offered = false;
        // Velocity is a text input, not a picker. Its presets appear only while it is being
        // edited, so the test clicks into it, reads them, then clicks elsewhere to end the edit
        // before the next case.
        if (c.caption == std::string("Velocity:")) {
            // A text input: its presets show while it is edited.
            ui.click(valueAfter(c.caption, last)->rect.GetCenter());
            offered = shown("From Trigger");
            ui.click(ImVec2(890, 590));
        } else {
            offered = offers(c.caption, "From Trigger", last);
        }
        EXPECT_EQ(offered, c.offered);
    }
}

TEST_F(RuleListView, KindPickerShortcutWritesControllerAndKeepsTheNoteFields) {
    setRules({RuleEntry::newRule(OutputEntryType::NoteOn, 1)});
    // Under an On Load trigger, the only "Note On" label is the output kind picker. Picking "All
    // Notes Off" there turns the row into a CC with controller 123 and value 0, and leaves note 60
    // untouched.
    openAndChoose(ui.center("Note On"),
                  "All Notes Off"); // the output kind; the trigger shows "On Load"
    EXPECT_EQ(entry(0).output.type, OutputEntryType::ControlChange);
    EXPECT_EQ(entry(0).output.controller, byteValue(123));
    EXPECT_EQ(entry(0).output.controllerValue, byteValue(0));
    EXPECT_EQ(entry(0).output.note, byteValue(60));
    EXPECT_TRUE(shown("CC"));
}

TEST_F(RuleListView, NameIsStoredExactlyAsTypedTheEmptyNameIncluded) {
    setRules({RuleEntry::newRule(OutputEntryType::NoteOn, 1)});
    // Ten backspaces remove all ten characters of "Message #1". The empty name is stored as is and
    // the field shows its prompt.
    tap("Message #1");
    for (int i = 0; i < 10; ++i)
        ui.key(platform::ui::Key::backspace);
    ui.key(platform::ui::Key::enter);
    EXPECT_EQ(entry(0).name, model::Text(""));
    EXPECT_TRUE(shown("Message name")); // the prompt
    tap("Message name");
    // Leading, doubled and trailing spaces and a non-ASCII sign must all survive without trimming.
    ui.type(" Pad  ♯ ");
    ui.key(platform::ui::Key::enter);
    EXPECT_EQ(entry(0).name, model::Text(" Pad  ♯ "));
}

// The name starts with a four-byte emoji. End moves past it, and Greek letters plus another emoji
// are appended. The model, the last sent list and the shown label must all hold the full UTF-8
// string.
TEST_F(RuleListView, ANameWithAnEmojiIsEditedAndStoredWhole) {
    RuleEntry drums = RuleEntry::newRule(OutputEntryType::NoteOn, 1);
    drums.name = model::Text("\U0001F941 Drums");
    setRules({drums});
    rulesSent.clear();
    tap("\U0001F941 Drums");
    ui.key(platform::ui::Key::end);
    ui.type(" \u03a9\u03bc\u03ad\u03b3\u03b1 \U0001F3B9");
    ui.key(platform::ui::Key::enter);
    const std::string typed = "\U0001F941 Drums \u03a9\u03bc\u03ad\u03b3\u03b1 \U0001F3B9";
    EXPECT_EQ(entry(0).name.str(), typed);
    ASSERT_FALSE(rulesSent.empty());
    EXPECT_EQ(rulesSent.back()[0].name.str(), typed);
    EXPECT_TRUE(shown(typed));
}

// Nothing is sent for the list shown first. After that, each change sends the whole list once: the
// add, the channel pick, a model reload and the delete make four.
TEST_F(RuleListView, EveryChangeSendsTheWholeListButTheFirstListShownIsNotSent) {
    EXPECT_TRUE(rulesSent.empty());
    addNew("Note On");
    ASSERT_EQ(rulesSent.size(), 1u);
    EXPECT_EQ(rulesSent.back(), toRules(model.rules()));
    choose("Ch:", "5");
    ASSERT_EQ(rulesSent.size(), 2u);
    // Choosing "5" in the Ch: picker stores channel value 4, so the picker's labels count from one
    // above the stored value.
    EXPECT_EQ(rulesSent.back()[0].output.message,
              protocol(StatusV2::noteOn, channelValue(4), byteValue(60), byteValue(64)));
    // A reload by the view controller is echoed back in the editor's form.
    model.setRules(loadedList({fixtures::rule(
        protocol(StatusV2::noteOff, channelValue(1), byteValue(1), byteValue(2)))}));
    ui.settle();
    ASSERT_EQ(rulesSent.size(), 3u);
    EXPECT_EQ(rulesSent.back(), toRules(model.rules()));
    // Deleting the last rule sends the empty list.
    tap("icon-more");
    tap("Delete");
    ASSERT_EQ(rulesSent.size(), 4u);
    EXPECT_TRUE(rulesSent.back().empty());
}

// The first row's handle is dragged to the third row's handle in twelve steps. The row lands last
// and the other two move up one place each.
TEST_F(RuleListView, DraggingARowByItsHandleMovesItAndSendsTheNewOrder) {
    setRules({RuleEntry::newRule(OutputEntryType::NoteOn, 1),
              RuleEntry::newRule(OutputEntryType::PitchWheel, 2),
              RuleEntry::newRule(OutputEntryType::SystemExclusive, 3)});
    const RuleList before = model.rules();
    const ImVec2 handle = ui.context().elementsNamed("icon-drag-handle")[0]->rect.GetCenter();
    const ImVec2 third = ui.context().elementsNamed("icon-drag-handle")[2]->rect.GetCenter();
    ui.press(handle);
    for (int i = 1; i <= 12; ++i)
        ui.moveTo(handle + (third - handle) * (static_cast<float>(i) / 12));
    ui.release();
    ASSERT_EQ(model.rules().size(), 3u);
    EXPECT_EQ(model.rules()[0], before[1]);
    EXPECT_EQ(model.rules()[1], before[2]);
    EXPECT_EQ(model.rules()[2], before[0]);
    ASSERT_FALSE(rulesSent.empty());
    EXPECT_EQ(rulesSent.back(), toRules(model.rules()));
    // A drag that starts on a row's name does not move it.
    const RuleList moved = model.rules();
    // The same kind of drag started on a name label instead of a handle leaves the order
    // untouched.
    ui.drag(ui.center("Message #2"), ui.center("Message #3"), 12);
    EXPECT_EQ(model.rules(), moved);
}

// Fourteen rows, with "Lead" typed into the first name. Thirty wheel scrolls then bring the last
// row into view and the edited field out of sight. Enter must still commit the typed text to entry
// 0.
TEST_F(RuleListView, ANameBeingTypedSurvivesScrollingItsRowOutOfSight) {
    std::vector<RuleEntry> many;
    for (int i = 1; i <= 14; ++i)
        many.push_back(RuleEntry::newRule(OutputEntryType::PitchWheel, i));
    setRules(many);
    tap("Message #1");
    ui.type("Lead");
    for (int i = 0; i < 30; ++i) {
        ui.context().input().push(platform::ui::InputEvent::move(ImVec2(450, 300)));
        ui.context().input().push(platform::ui::InputEvent::scroll(ImVec2(0, -10)));
        ui.settle();
    }
    ASSERT_FALSE(shown("Lead"));
    ASSERT_TRUE(shown("Message #14"));
    ui.key(platform::ui::Key::enter);
    EXPECT_EQ(entry(0).name, model::Text("Lead"));
}

TEST_F(RuleListView, ARuleNoEntryHoldsShowsWhatItSendsAndOnlyItsNameEdits) {
    setRules({RuleEntry::newRule(OutputEntryType::NoteOn, 1)});
    // Counted while only an editable row exists. Later "Ch:" counts must match it, which shows the
    // stored rows add no field of their own.
    const size_t editableFields = count("Ch:");
    const model::Rule pitch =
        rule(protocol(StatusV2::pitchWheel, channelValue(0), fromTrigger(), byteValue(64)),
             onMessage(noteOnIn(anyValue())), "Bend");
    const model::Rule program =
        rule(protocol(StatusV2::programChange, channelValue(2), byteValue(7), std::nullopt),
             onLoad(), "Program");
    const model::Rule note = toRules(model.rules())[0];
    // The pitch rule takes a value from its trigger and the program rule has a fixed program.
    // These rules are loaded straight into the model, and two of them are shown as stored rows
    // with a notice.
    model.setRules(loadedList({pitch, program, note}));
    ui.settle();
    // Clears the sends caused by the reload, so the rename below must be the first and only send.
    rulesSent.clear();

    // Truthful rows: the notice, what each waits for and sends, and no field for either.
    EXPECT_EQ(count(std::string(UIText::storedRuleNotice)), 2u);
    EXPECT_TRUE(shown("Trigger: Note On, Ch Any, Note Any, Pass through"));
    EXPECT_TRUE(shown("Sends Pitch Wheel: e0 ?? 40 (? from the trigger)"));
    EXPECT_TRUE(shown("Sends Program Change: c2 07"));
    EXPECT_EQ(count("Ch:"), editableFields);
    EXPECT_FALSE(shown("Bank:"));
    // "Send" where the stored output allows it, and it sends the stored message.
    EXPECT_EQ(count("Send"), 2u);
    tap("Send", 0);
    ASSERT_EQ(messagesSent.size(), 1u);
    EXPECT_EQ(messagesSent[0], program.output.message);

    // A rename changes the name and nothing else.
    tap("Bend");
    ui.type("Lead bend");
    ui.key(platform::ui::Key::enter);
    model::Rule renamed = pitch;
    renamed.name = "Lead bend";
    ASSERT_EQ(rulesSent.size(), 1u);
    // The sent list is exactly the stored rules with only the first name changed. The stored rows
    // keep their original form.
    EXPECT_EQ(rulesSent[0], (std::vector<model::Rule>{renamed, program, note}));

    // Duplicate and delete work as on any row.
    tap("icon-more", 1);
    tap("Duplicate");
    ASSERT_EQ(model.rules().size(), 4u);
    // The duplicate of the stored program row is stored too, and not editable. Deleting index 0
    // then leaves program, program, note.
    EXPECT_EQ(model.rules()[2].toRule(), program);
    EXPECT_FALSE(model.rules()[2].isEditable());
    tap("icon-more", 0);
    tap("Delete");
    EXPECT_EQ(toRules(model.rules()), (std::vector<model::Rule>{program, program, note}));
    EXPECT_EQ(rulesSent.back(), toRules(model.rules()));
}

// Rules from a file that take from a trigger with nothing to lend load as editable rows;
// the engine leaves them out, and each row says so, a consuming host rule that it
// consumes nothing. What is stored stays as it came.
TEST_F(RuleListView, AnEditableRowThatCanNeverFireSaysSo) {
    // Both note rules take a byte from an On Load trigger, which has nothing to lend. The program
    // rule takes from a host-stop trigger set to eat matching, so its notice also says it consumes
    // nothing. "Fires" has a Note On trigger and needs no notice.
    const model::Rule noteFromTrigger =
        rule(protocol(StatusV2::noteOn, channelValue(0), fromTrigger(), byteValue(64)), onLoad(),
             "Note");
    const model::Rule velocityFromTrigger =
        rule(protocol(StatusV2::noteOn, channelValue(0), byteValue(60), fromTrigger()), onLoad(),
             "Velocity");
    const model::Rule programOnStop = rule(programOut(channelValue(0), 0, fromTrigger()),
                                           onHost(hostStop(), eatMatching()), "Program");
    const model::Rule fires =
        rule(protocol(StatusV2::noteOn, channelValue(0), fromTrigger(), byteValue(64)),
             onMessage(noteOnIn(anyValue())), "Fires");
    const std::vector<model::Rule> rules{noteFromTrigger, velocityFromTrigger, programOnStop,
                                         fires};
    model.setRules(loadedList(rules));
    ui.settle();
    // Counts labels beginning "Never fires", so the "nor consumes" variant is counted too.
    const auto notices = [&] {
        return std::count_if(elements().begin(), elements().end(),
                             [](const auto& e) { return e.label.starts_with("Never fires"); });
    };
    for (const auto& row : model.rules())
        EXPECT_TRUE(row.isEditable());
    EXPECT_TRUE(shown("Never fires: Note On 90 ?? 40 needs a MIDI trigger"));
    EXPECT_TRUE(shown("Never fires: Note On 90 3c ?? needs a MIDI trigger"));
    EXPECT_TRUE(shown("Never fires, nor consumes: Program Change b0 00 00, c0 ?? needs a MIDI "
                      "trigger"));
    EXPECT_EQ(notices(), 3);
    // Loading leaves the stored rules equal to the input list, unfired ones included.
    EXPECT_EQ(toRules(model.rules()), rules);

    // A trigger that lends the note makes the first rule fire: its notice goes.
    choose("Trigger:", "Note On", 0);
    EXPECT_EQ(entry(0).output.note, fromTrigger());
    EXPECT_FALSE(shown("Never fires: Note On 90 ?? 40 needs a MIDI trigger"));
    EXPECT_EQ(notices(), 2);
}

// A hundred rows cycle through kinds 0 to 6. ui.idle() returns the frames it drew: none while
// nothing is pending.
TEST_F(RuleListView, WhileMIDIFlowsEachIdleCallDrawsOneFrame) {
    std::vector<RuleEntry> many;
    for (int i = 1; i <= 100; ++i)
        many.push_back(RuleEntry::newRule(static_cast<OutputEntryType>(i % 7), i));
    setRules(many);
    EXPECT_EQ(ui.idle(), 0);
    for (std::int64_t call = 0; call < 10; ++call) {
        // The records of one render cycle or more, posted as the view controller does.
        for (std::int64_t i = 0; i < 4; ++i)
            platform::mainQueue().async([this, call, i] {
                model.appendToInLog(
                    {call * 256 + i, audio_unit::EventLogEntryVariants::MIDI{{0x90, 60, 100}}});
                ui.context().setNeedsDisplay();
            });
        EXPECT_EQ(ui.idle(), 1);
    }
    // A click on a name: its frames, then the field settles and the editor is idle.
    tap("Message #1");
    EXPECT_EQ(ui.idle(), 0);
    ui.key(platform::ui::Key::escape);
    EXPECT_EQ(ui.idle(), 0);
}

// A bare root view over a model that already holds rules. The callback counts sends; after
// settling and three more frames it must not have been called.
TEST(RootView, TheListShownFirstIsNotSentEvenWhenItHasRules) {
    platform::ui::Headless ui(ImVec2(500, 250));
    TessivaneModel model;
    model.setRules(loadedList({fixtures::rule(RuleOutputVariantsV2::SystemExclusive{{1, 2}})}));
    int calls = 0;
    TessivaneView view(model, [&](const std::vector<model::Rule>&) { ++calls; }, {});
    ui.setView([&] { view.draw(); });
    ui.settle();
    ui.step(3);
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace tessivane::editor::testing
