// Click counting, drag-and-drop reordering, the formatted text input, the wrapping row
// and the size categories, driven headless with real input events.

#include "platform/dispatch/MainQueue.hpp"
#include "platform/ui/Drawing.hpp"
#include "platform/ui/Images.hpp"
#include "support/CountingBinding.hpp"
#include "support/LeaveTextField.hpp"
#include "support/ui/Headless.hpp"
#include "toolkit/MyClickOverlay.hpp"
#include "toolkit/MyDragAndDropForEach.hpp"
#include "toolkit/MyPicker.hpp"
#include "toolkit/MySizeCategory.hpp"
#include "toolkit/MyTextButton.hpp"
#include "toolkit/MyTextInput.hpp"
#include "toolkit/MyWrappingHStack.hpp"
#include "toolkit/Palette.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <functional>

namespace tessivane::toolkit {
namespace {

using platform::ui::Headless;
using platform::ui::Key;

// ---------------------------------------------------------------- click counting

TEST(MyClickOverlay, EveryTapRaisesTheCountOnceAndStillReachesTheControl) {
    Headless ui;
    std::int64_t inside = -1, outside = -1;
    int taps = 0;
    // `outside` reads clicks() in the view outside any overlay, and `inside` reads it within the
    // overlay's closure.
    ui.setView([&] {
        outside = clicks();
        withClickOverlay([&] {
            // The dummy takes the overlay's top 400 × 100, so (200, 50) falls on empty space
            // inside it, while (450, 280) lies beyond the overlay's frame.
            ImGui::Dummy(ImVec2(400, 100)); // an empty part of the editor
            MyTextButton("Button", [&] { ++taps; });
            inside = clicks();
        });
    });
    ui.settle();
    EXPECT_EQ(inside, 0);
    // A tap on empty space counts once.
    ui.click(ImVec2(200, 50));
    EXPECT_EQ(inside, 1);
    // A tap on the button counts as well and still fires the button's action, so the overlay
    // passes taps through to controls.
    ui.click(ui.center("Button"));
    EXPECT_EQ(inside, 2);
    EXPECT_EQ(taps, 1);
    // A press that turns into a drag is no tap.
    ui.drag(ImVec2(100, 50), ImVec2(200, 60));
    EXPECT_EQ(inside, 2);
    // Outside the overlay's frame nothing counts, and outside views always read 0.
    ui.click(ImVec2(450, 280));
    EXPECT_EQ(inside, 2);
    EXPECT_EQ(outside, 0);
}

TEST(MyClickOverlay, TapsInAPopoverAreNotTheEditorsTaps) {
    Headless ui(ImVec2(500, 400));
    std::int64_t count = 0;
    int value = 1;
    OptionList<int> options{{1, "One"}, {2, "Two"}};
    ui.setView([&] {
        withClickOverlay([&] {
            MyPicker<int>(std::nullopt, options, Binding<int>::of(value));
            ImGui::Dummy(ImVec2(400, 300));
            count = clicks();
        });
    });
    ui.settle();
    // The tap that opens the picker's list is counted.
    ui.click(ui.center("One"));
    EXPECT_EQ(count, 1);
    // back() takes the latest-drawn "Two", the row of the open list. Choosing it sets the value
    // without adding to the count.
    ui.click(ui.context().elementsNamed("Two").back()->rect.GetCenter());
    EXPECT_EQ(value, 2);
    EXPECT_EQ(count, 1);
}

// ---------------------------------------------------------------- drag and drop

struct Item {
    std::string id;
    bool operator==(const Item&) const = default;
};

// Four rows, A to D. Each row holds a drag handle, its letter and a 200 × 16 filler. handle and
// body keep one point per row, indexed by letter and updated each frame, so a test aims at a row
// wherever it now sits.
struct DragFixture : ::testing::Test {
    Headless ui{ImVec2(400, 300)};
    std::vector<Item> items{{"A"}, {"B"}, {"C"}, {"D"}};
    ImVec2 handle[4]; // by element, from the last frame: A B C D
    ImVec2 body[4];

    void SetUp() override {
        ui.setView([this] {
            MyDragAndDropForEach<Item>(
                Binding<std::vector<Item>>::of(items), [this](Binding<Item> item) {
                    // k comes from the row's letter rather than its index, so the stored points
                    // follow the element as the order changes.
                    int k = item.get().id[0] - 'A';
                    ImGui::BeginGroup();
                    MyDragAndDropForEachDragHandle([] { platform::ui::Image("icon-drag-handle"); });
                    // (8, 8) lands inside the handle image. The body point, 60 to the right of the
                    // letter's start, lands on that row's filler.
                    handle[k] = ImGui::GetItemRectMin() + ImVec2(8, 8);
                    ImGui::SameLine();
                    ImGui::TextUnformatted(item.get().id.c_str());
                    body[k] = ImGui::GetItemRectMin() + ImVec2(60, 8);
                    ImGui::SameLine();
                    ImGui::Dummy(ImVec2(200, 16));
                    ImGui::EndGroup();
                });
            // A plain button that offers text through dragSource, for a drag that carries no list
            // element.
            ImGui::Button("external text");
            external = ImGui::GetItemRectMin() + ImVec2(10, 5);
            platform::ui::dragSource([] { return std::optional<std::string>("some text"); });
        });
        ui.settle();
    }
    ImVec2 external;
    std::string order() const {
        std::string s;
        for (const auto& i : items)
            s += i.id;
        return s;
    }
    // Moves in six equal frames from the current pointer position, each step settling. From (0, 0)
    // to (60, 30), for example, the pointer passes (10, 5), (20, 10) … (60, 30), so it crosses the
    // rows in between.
    void moveTowards(ImVec2 target) {
        ImVec2 p = ImGui::GetIO().MousePos;
        for (int i = 1; i <= 6; ++i)
            ui.moveTo(p + (target - p) * (static_cast<float>(i) / 6));
    }
    // Drags from `from` (the pointer enters it first) over to `over`, and drops there.
    void drag(ImVec2 from, ImVec2 over) {
        ui.moveTo(from);
        ui.press(from);
        moveTowards(over);
        ui.release();
    }
};

TEST_F(DragFixture, DraggingAByItsHandleOverCThenOverCAgain) {
    ui.moveTo(handle[0]); // the pointer enters the handle first
    ui.press(handle[0]);
    // Moving over C's row puts A in C's place, and B and C shift up: ABCD becomes BCAD.
    moveTowards(body[2]);
    EXPECT_EQ(order(), "BCAD");
    // C's row is now at position 1.
    moveTowards(body[2]);
    EXPECT_EQ(order(), "BACD");
    ui.release();
    EXPECT_EQ(order(), "BACD");
}

TEST_F(DragFixture, DraggingDOverAPutsItFirst) {
    drag(handle[3], body[0]);
    EXPECT_EQ(order(), "DABC");
}

// Hovering over its own row leaves the order unchanged.
TEST_F(DragFixture, PassingOverTheOwnRowChangesNothing) {
    drag(handle[1], body[1]);
    EXPECT_EQ(order(), "ABCD");
}

TEST_F(DragFixture, ADragStartedOutsideTheHandleCarriesNothing) {
    ui.moveTo(handle[0]);
    ui.moveTo(body[0]); // the handle reported the pointer leaving
    // A press on the body starts no element drag, so the later move reorders nothing.
    ui.press(body[0]);
    moveTowards(body[2]);
    ui.release();
    EXPECT_EQ(order(), "ABCD");
}

TEST_F(DragFixture, TheLastDraggedElementStaysRecordedAfterTheDrop) {
    drag(handle[0], body[1]);
    EXPECT_EQ(order(), "BACD");
    // A later drag that carries text from elsewhere moves the recorded element A again.
    drag(external, body[3]);
    EXPECT_EQ(order(), "BCDA");
}

// ---------------------------------------------------------------- text input

struct IntFormatter {
    using T = int;
    bool operator==(const IntFormatter&) const = default;
    // A negative value formats as empty text. parse accepts only text that is a number from end to
    // end and otherwise yields 64, so "abc", "12x" and "" all give 64.
    std::string format(const int& v) const { return v < 0 ? std::string() : std::to_string(v); }
    int parse(std::string_view text) const {
        int v = 0;
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        return ec == std::errc() && p == text.data() + text.size() ? v : 64;
    }
};

// Text as it is typed.
struct NameFormatterForTest {
    using T = std::string;
    bool operator==(const NameFormatterForTest&) const = default;
    std::string format(const std::string& v) const { return v; }
    std::string parse(std::string_view text) const { return std::string(text); }
};

// A MyTextInput at (20, 20) with the caption Vel and the value 12. Its binding counts writes, and
// it offers the presets Zero and Max. It sits inside a click overlay.
struct TextInputFixture : ::testing::Test {
    Headless ui{ImVec2(500, 400)};
    int value = 12;
    int writes = 0;
    std::optional<std::string> label = "Vel";
    OptionList<int> presets{{0, "Zero"}, {127, "Max"}};
    std::int64_t seenClicks = 0;

    void SetUp() override {
        ui.setView([this] {
            withClickOverlay([&] {
                ImGui::SetCursorScreenPos(ImVec2(20, 20));
                withBackgroundColor(palette().background, [&] {
                    inputColor(palette().midi3dByteInput, [&] {
                        MyTextInput<IntFormatter>(label,
                                                  testsupport::countingBinding(value, writes),
                                                  "prompt", presets, IntFormatter{});
                    });
                });
                // Drawn after the input, this dummy covers the whole window, so every click lands
                // inside the overlay and counts toward seenClicks.
                ImGui::SetCursorScreenPos(ImVec2(0, 0));
                ImGui::Dummy(ImVec2(500, 400));
                seenClicks = clicks();
            });
        });
        ui.settle();
    }
    // Editing is detected by the field element being drawn, and the presets by their Zero row.
    bool editing() const { return ui.element("MyTextInput.field") != nullptr; }
    bool presetsShown() const { return ui.element("Zero") != nullptr; }
};

// Counts its calls, so a test sees how often a value is formatted.
struct CountingFormatter {
    using T = int;
    // The count lives in the test and is reached through this pointer, so every formatter built
    // from &calls adds to the same counter.
    int* calls;
    bool operator==(const CountingFormatter&) const = default;
    std::string format(const int& v) const {
        ++*calls;
        return std::to_string(v);
    }
    int parse(std::string_view) const { return 0; }
};

TEST(TextInput, FormatsAValueWhenItChangesNotEveryFrame) {
    // The test runs twice: once with a binding that reports revisions and once without one, where
    // the value itself is compared. In both runs formatting should happen only when the value
    // changes.
    for (const bool offersRevision : {false, true}) {
        SCOPED_TRACE(offersRevision ? "with revisions" : "compared");
        Headless ui(ImVec2(300, 100));
        int value = 5, calls = 0;
        std::uint64_t revision = 0;
        Binding<int> binding([&] { return value; }, [&](int v) { value = v; },
                             [&] { return static_cast<const int*>(&value); },
                             offersRevision ? Binding<int>::Revision([&] { return revision; })
                                            : Binding<int>::Revision());
        ui.setView([&] {
            MyTextInput<CountingFormatter>("Value", binding, "0", {}, CountingFormatter{&calls});
        });
        ui.step(5);
        // Five frames produce one format, the one for the first frame.
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(ui.element("5"));
        ++revision; // written with the same value: nothing to format
        ui.step(3);
        EXPECT_EQ(calls, 1);
        value = 7;
        ++revision;
        ui.step(5);
        // A new value with a new revision brings exactly one more format.
        EXPECT_EQ(calls, 2);
        EXPECT_TRUE(ui.element("7"));
    }
}

TEST_F(TextInputFixture, AtRestShowsCaptionAndUnderlinedValue) {
    const auto* caption = ui.element("Vel:");
    ASSERT_TRUE(caption);
    // The caption uses the secondary colour of the input colour, and the value is underlined in
    // the input colour itself.
    EXPECT_EQ(caption->color, secondaryColorFor(palette().midi3dByteInput).color());
    const auto* v = ui.element("12");
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->underlined);
    EXPECT_EQ(v->color, palette().midi3dByteInput.color());
    EXPECT_FALSE(editing());
}

TEST_F(TextInputFixture, TapOpensFieldWithFocusAndPresetsThenReturnCommits) {
    ui.click(ui.center("12"));
    ASSERT_TRUE(editing());
    EXPECT_TRUE(presetsShown());
    // The field has keyboard focus with its text selected: typing replaces it.
    ui.type("99");
    ui.key(Key::enter);
    EXPECT_FALSE(editing());
    EXPECT_EQ(value, 99);
    // The commit on Return is the only write.
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(ui.element("99")->underlined);
}

TEST_F(TextInputFixture, UnreadableTextBecomesTheFormattersFallback) {
    ui.click(ui.center("12"));
    ui.type("abc");
    ui.key(Key::enter);
    // "abc" is no number, so the formatter's fallback 64 is what gets committed.
    EXPECT_EQ(value, 64);
}

TEST_F(TextInputFixture, ChoosingAPresetEndsEditingAndShowsItFormatted) {
    ui.click(ui.center("12"));
    ui.type("55"); // typed but not submitted: the preset wins
    ui.click(ui.center("Max"));
    EXPECT_EQ(value, 127);
    // Only the preset reaches the binding, so there is one write, and the typed 55 is dropped.
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(editing());
    EXPECT_FALSE(presetsShown());
    EXPECT_TRUE(ui.element("127"));
}

TEST_F(TextInputFixture, AClickElsewhereEndsEditingAndCommitsTheTypedText) {
    ui.click(ui.center("12"));
    ui.type("77");
    ui.click(ImVec2(400, 300));
    EXPECT_FALSE(editing());
    EXPECT_EQ(value, 77);
    // Two clicks are counted: the tap that opened the field and the tap elsewhere.
    EXPECT_EQ(seenClicks, 2);
}

TEST_F(TextInputFixture, TheOpeningClickDoesNotCloseItAndAClickInTheFieldKeepsIt) {
    ui.click(ui.center("12"));
    // More frames with the pointer still on the value show that the opening click does not toggle
    // the field shut.
    ui.step(3);
    EXPECT_TRUE(editing());
    ui.click(ui.element("MyTextInput.field")->rect.GetCenter());
    EXPECT_TRUE(editing());
}

TEST_F(TextInputFixture, ClicksInThePresetsPopoverOutsideRowsKeepItOpen) {
    ui.click(ui.center("12"));
    const auto* zero = ui.element("Zero");
    ASSERT_TRUE(zero);
    // Inside the popover's padding, beside the rows: a dismissal request, ignored.
    ui.click(zero->rect.Min - ImVec2(8, 8));
    EXPECT_TRUE(editing());
    EXPECT_TRUE(presetsShown());
}

TEST_F(TextInputFixture, ReturnKeepsShowOptionsSoTheNextTapShowsPresetsAgain) {
    ui.click(ui.center("12"));
    ui.key(Key::enter);
    EXPECT_FALSE(presetsShown());
    ui.click(ui.center("12"));
    EXPECT_TRUE(presetsShown());
}

TEST_F(TextInputFixture, NoPresetsNoPopoverAndEmptyTextShowsPrompt) {
    // The view reads these fields through `this` every frame, so after these changes a settle
    // redraws the input with no caption, no presets and the prompt in place of empty text.
    presets.clear();
    label.reset();
    value = -1; // formats as empty text
    ui.settle();
    EXPECT_FALSE(ui.element("Vel:"));
    const auto* prompt = ui.element("prompt");
    ASSERT_TRUE(prompt);
    EXPECT_TRUE(prompt->underlined);
    EXPECT_EQ(prompt->color, palette().midi3dByteInput.color());
    ui.click(prompt->rect.GetCenter());
    EXPECT_TRUE(editing());
    EXPECT_FALSE(presetsShown());
}

TEST_F(TextInputFixture, OnlyTextTheUserChangedIsCommitted) {
    // -1 shows as empty text, which the formatter would read back as 64.
    value = -1;
    ui.settle();
    // Each way of leaving an open field, with (400, 300) as the outside point, must leave the
    // unchanged empty text uncommitted.
    for (const auto& leave : testsupport::waysToLeaveATextField(ui, ImVec2(400, 300))) {
        SCOPED_TRACE(leave.how);
        ui.click(ui.center("prompt"));
        ASSERT_TRUE(editing());
        leave.act();
        EXPECT_FALSE(editing());
        EXPECT_EQ(value, -1);
        EXPECT_EQ(writes, 0);
    }
    // Typing the text back as it was is no change either.
    ui.click(ui.center("prompt"));
    ui.type("1");
    ui.key(Key::backspace);
    ui.key(Key::enter);
    EXPECT_EQ(writes, 0);
}

TEST_F(TextInputFixture, EscapeCancelsTheTypingAndClosesThePresets) {
    ui.click(ui.center("12"));
    ui.type("99");
    ASSERT_TRUE(presetsShown());
    // Escape drops the typed 99, so the value stays 12 and there are no writes.
    ui.key(Key::escape);
    EXPECT_FALSE(editing());
    EXPECT_FALSE(presetsShown());
    EXPECT_EQ(value, 12);
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(ui.element("12"));
    // Opened again, the field holds the value, not what was typed before.
    ui.click(ui.center("12"));
    ui.key(Key::enter);
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(ui.element("12"));
}

// The text field's horizontal scroll: 0 while its start is in sight.
float fieldScroll() {
    // Reads ImGui's internal state for the active text field in the current context, the one
    // Headless set up.
    return GImGui->InputTextState.ScrollX;
}

TEST_F(TextInputFixture, TheFieldIsAsWideAsItsTextInTheFrameEachKeyIsTyped) {
    ui.click(ui.center("12"));
    // One key per frame, as a person types, checked in the very frame each arrives.
    const std::string typed = "2000000000";
    for (size_t i = 0; i < typed.size(); ++i) {
        // The typed event is pushed straight into the context's input and followed by a single
        // frame. Using type() would settle afterwards and hide how the field looks in the very
        // frame the key arrives.
        ui.context().input().push(platform::ui::InputEvent::typed(typed.substr(i, 1)));
        ui.step(1);
        const auto* field = ui.element("MyTextInput.field");
        ASSERT_TRUE(field);
        // The field must already be as wide as the text typed so far, without scrolling. After
        // three keys, for example, it must fit "200".
        EXPECT_GE(field->rect.GetWidth(), platform::ui::textSize(typed.substr(0, i + 1)).x)
            << "after " << i + 1 << " keys";
        EXPECT_EQ(fieldScroll(), 0) << "after " << i + 1 << " keys";
    }
    ui.key(Key::enter);
    // 2000000000 fits in an int, so parse reads it whole.
    EXPECT_EQ(value, 2000000000);
}

TEST(MyTextInputRoom, AFieldThatCannotGrowScrollsAndOpensAgainAtItsStart) {
    Headless ui(ImVec2(300, 200));
    std::string text = "start";
    float right = 0;
    ui.setView([&] {
        withClickOverlay([&] {
            ImGui::SetCursorScreenPos(ImVec2(20, 20));
            ImGui::BeginGroup();
            MyTextInput<NameFormatterForTest>(std::string("Name"), Binding<std::string>::of(text),
                                              "prompt", {}, NameFormatterForTest{});
            ImGui::EndGroup();
            right = ImGui::GetItemRectMax().x;
            ImGui::SetCursorScreenPos(ImVec2(0, 0));
            ImGui::Dummy(ImVec2(300, 200));
        });
    });
    ui.settle();
    ui.click(ui.center("start"));
    // End moves the caret past "start", so the x's are appended after it.
    ui.key(Key::end);
    for (int i = 0; i < 60; ++i)
        ui.type("x");
    // Bounded by the room the window offers; the caret stays in sight by scrolling.
    EXPECT_LE(right, 300);
    // Sixty extra characters cannot fit in a 300-wide window, so the field scrolls instead of
    // growing past it.
    EXPECT_GT(fieldScroll(), 0);
    ui.key(Key::enter);
    EXPECT_EQ(text, "start" + std::string(60, 'x'));
    // At rest the text is cut at the same width, its start in sight.
    EXPECT_LE(right, 300);
    // At rest the text starts textInputSpacing to the right of the caption's end.
    EXPECT_EQ(ui.element(text)->rect.Min.x, ui.element("Name:")->rect.Max.x + textInputSpacing);
    // Opened again, it shows its start.
    ui.click(ui.element(text)->rect.Min + ImVec2(10, 5));
    ASSERT_TRUE(ui.element("MyTextInput.field"));
    EXPECT_EQ(fieldScroll(), 0);
    EXPECT_LE(right, 300);
}

// Characters beyond ImGui's 16 bits and of the Private Use Area, as a person types,
// edits, pastes and copies them: the committed text holds each one as it was.
struct TextInputCharacters : ::testing::Test {
    Headless ui{ImVec2(500, 200)};
    std::string text;

    void SetUp() override {
        ui.setView([this] {
            withClickOverlay([&] {
                ImGui::SetCursorScreenPos(ImVec2(20, 20));
                MyTextInput<NameFormatterForTest>(std::nullopt, Binding<std::string>::of(text),
                                                  "prompt", {}, NameFormatterForTest{});
                ImGui::SetCursorScreenPos(ImVec2(0, 0));
                ImGui::Dummy(ImVec2(500, 200));
            });
        });
        ui.settle();
    }
    void open() {
        // At rest the text is drawn as one element named by the whole string. Empty text shows the
        // prompt instead, and that is where the click goes.
        ui.click(ui.center(text.empty() ? "prompt" : text));
        ASSERT_TRUE(ui.element("MyTextInput.field"));
    }
};

TEST_F(TextInputCharacters, TypedOneKeyPerFrameAndCommittedByteForByte) {
    open();
    // type() sends one code point per key, so the last character arrives as a single key even
    // though it lies beyond 16 bits.
    ui.type("\u03a9\u03bc\u03ad\u03b3\u03b1 \U0001F3B9");
    ui.key(Key::enter);
    EXPECT_EQ(text, "\u03a9\u03bc\u03ad\u03b3\u03b1 \U0001F3B9");
    EXPECT_TRUE(ui.element(text)); // drawn at rest from the whole text
}

TEST_F(TextInputCharacters, EditingAroundThemKeepsEachWhole) {
    struct Case {
        const char* what;
        std::string before;
        std::function<void()> edit;
        std::string after;
    };
    const Case cases[] = {
        {"a name read from a file, edited at its end", "\U0001F3B9 Drums",
         [&] {
             ui.key(Key::end);
             ui.type("!");
         },
         "\U0001F3B9 Drums!"},
        {"Backspace takes the whole emoji", "a\U0001F3B9b",
         [&] {
             ui.key(Key::end);
             ui.key(Key::left);
             // Left steps over b, so the Backspace removes the emoji before the caret as one
             // character.
             ui.key(Key::backspace);
         },
         "ab"},
        {"typed between two, a Private Use character too", "\U0001F3B9\U0001F3B8",
         [&] {
             ui.key(Key::home);
             // Home and then Right put the caret after the first emoji, and the three typed code
             // points go in there.
             ui.key(Key::right);
             ui.type("x\uE000\U00020000");
         },
         "\U0001F3B9x\uE000\U00020000\U0001F3B8"},
        {"pasted from the clipboard", "a\U0001F3B9",
         [&] {
             ui.key(Key::end);
             // The clipboard is set directly, and Ctrl+V pastes it at the end.
             ui.context().setClipboardText("\U0001F3B8\uF8FF");
             ui.shortcut(Key::v);
         },
         "a\U0001F3B9\U0001F3B8\uF8FF"},
        {"a selection of one of them replaced", "\U0001F3B9\U0001F3B8",
         [&] {
             ui.key(Key::end);
             // Shift held through the Left key selects the last emoji, and the typed character
             // replaces it.
             ui.context().input().push(platform::ui::InputEvent::keyChange(Key::shift, true));
             ui.key(Key::left);
             ui.context().input().push(platform::ui::InputEvent::keyChange(Key::shift, false));
             ui.type("\u266f");
         },
         "\U0001F3B9\u266f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        text = c.before;
        // The text is set outside the view, and settle redraws so that open() finds it.
        ui.settle();
        open();
        c.edit();
        ui.key(Key::enter);
        EXPECT_EQ(text, c.after);
    }
}

TEST_F(TextInputCharacters, CopiedTextReachesTheClipboardAsItIs) {
    text = "x\U0001F3B9\uE000y";
    ui.settle();
    open(); // all of it selected
    ui.shortcut(Key::c);
    EXPECT_EQ(ui.context().clipboardText(), text);
    // Cut, then pasted back: nothing lost on the way.
    ui.shortcut(Key::x);
    // Cut leaves the field empty, and the two pastes then put the whole text back twice.
    ui.shortcut(Key::v);
    ui.shortcut(Key::v);
    ui.key(Key::enter);
    EXPECT_EQ(text, "x\U0001F3B9\uE000yx\U0001F3B9\uE000y");
}

// ---------------------------------------------------------------- wrapping row

TEST(MyWrappingHStackLayout, OffsetsAndHeightsOfTheExamples) {
    MyWrappingHStackLayout layout;
    for (int i = 0; i < 3; ++i)
        layout.sizes[static_cast<size_t>(i)] = {100, 20};
    // Views are numbered from 1 here. View 2 follows view 1 at 100 + 6 = 106. View 3 would end at
    // 312, beyond 250, so it moves to the next line at y = 20 + 4.
    auto [x2, y2] = layout.offsetOfView(2, 6, 4, 250);
    EXPECT_EQ(x2, 106);
    EXPECT_EQ(y2, 0);
    auto [x3, y3] = layout.offsetOfView(3, 6, 4, 250);
    EXPECT_EQ(x3, 0);
    EXPECT_EQ(y3, 24);
    EXPECT_EQ(layout.totalHeight(6, 4, 250), 44);
    // 400 offered, limited to 336.
    EXPECT_EQ(layout.maxWidth(6), 336);
    auto [x3b, y3b] = layout.offsetOfView(3, 6, 4, 336);
    EXPECT_EQ(x3b, 212);
    EXPECT_EQ(y3b, 0);
    EXPECT_EQ(layout.totalHeight(6, 4, 336), 20);
    // Even view 1 does not fit: everything moves down a line.
    auto [x2c, y2c] = layout.offsetOfView(2, 6, 4, 90);
    EXPECT_EQ(x2c, 0);
    // Two lines of 20 + 4 lie above view 2 once even view 1 fails to fit.
    EXPECT_EQ(y2c, 48);
    // Empty trailing slots count as a line of height 0 when less than 2 × sx remains.
    // Four views of 20 end at x = 104: 12 points of room keep H, 10 add a line.
    MyWrappingHStackLayout four;
    for (int i = 0; i < 4; ++i)
        four.sizes[static_cast<size_t>(i)] = {20, 20};
    EXPECT_EQ(four.totalHeight(6, 4, 116), 20);
    // At 116 the room left is 12, which is 2 × 6, so the height stays 20. At 114 only 10 remain,
    // and a line of height 0 adds 4, giving 24.
    EXPECT_EQ(four.totalHeight(6, 4, 114), 24);
}

TEST(MyWrappingHStack, MeasuresThroughTheMainQueueAndSettles) {
    Headless ui(ImVec2(250, 200));
    ImVec2 pos[3];
    ImVec2 rowSize;
    ui.setView([&] {
        ImGui::BeginGroup();
        MyWrappingHStack(
            Size{6, 4}, true,
            [&] {
                pos[0] = ImGui::GetCursorScreenPos();
                ImGui::Dummy(ImVec2(100, 20));
            },
            [&] {
                pos[1] = ImGui::GetCursorScreenPos();
                ImGui::Dummy(ImVec2(100, 20));
            },
            [&] {
                pos[2] = ImGui::GetCursorScreenPos();
                ImGui::Dummy(ImVec2(100, 20));
            });
        ImGui::EndGroup();
        rowSize = ImGui::GetItemRectSize();
    });
    ui.step(1);
    // The first frame knows no sizes yet: zero sizes, so only the gaps count.
    EXPECT_EQ(pos[2].x, 12);
    // The measured sizes are posted to the main queue, which settle drains before each frame, and
    // the next frames lay out with them.
    EXPECT_GT(platform::mainQueue().pending(), 0u);
    ui.settle();
    EXPECT_EQ(pos[1].x, 106);
    EXPECT_EQ(pos[2].x, 0);
    EXPECT_EQ(pos[2].y, 24);
    // Three 100-wide views in 250: two fit on the first line and one on the second, for a height
    // of 20 + 4 + 20.
    EXPECT_EQ(rowSize.y, 44);
    // Settled: a frame posts nothing.
    ui.step(1);
    EXPECT_EQ(platform::mainQueue().pending(), 0u);
    // Wider window: offsets follow at once, the height one update later.
    ui.setSize(ImVec2(400, 200));
    ui.settle();
    EXPECT_EQ(pos[2].x, 212);
    EXPECT_EQ(pos[2].y, 0);
    EXPECT_EQ(rowSize.y, 20);
    // The window offers 400, but the row is limited to maxWidth, 336.
    EXPECT_EQ(rowSize.x, 336);
}

// ---------------------------------------------------------------- size categories

TEST(MySizeCategory, LimitsRawValuesAndOrder) {
    struct Case {
        double width;
        MySizeCategory category;
    };
    // Each lower bound is inclusive: 430 is medium while 429.5 is still small, 750 is large and
    // 850 is extra large.
    for (Case c : {Case{429.5, MySizeCategory::small}, Case{430, MySizeCategory::medium},
                   Case{749.9, MySizeCategory::medium}, Case{750, MySizeCategory::large},
                   Case{849, MySizeCategory::large}, Case{850, MySizeCategory::extraLarge},
                   Case{5000, MySizeCategory::extraLarge}, Case{0, MySizeCategory::small}})
        EXPECT_EQ(sizeCategoryForWidth(c.width), c.category) << c.width;
    EXPECT_FALSE(mySizeCategoryFromRawValue(0));
    EXPECT_FALSE(mySizeCategoryFromRawValue(5));
    // Raw values 1 to 4 map to categories and back unchanged, while 0 and 5 map to none.
    for (int raw = 1; raw <= 4; ++raw)
        EXPECT_EQ(rawValue(*mySizeCategoryFromRawValue(raw)), raw);
    for (auto c : {MySizeCategory::medium, MySizeCategory::large, MySizeCategory::extraLarge}) {
        EXPECT_LT(MySizeCategory::small, c);
        EXPECT_GT(MySizeCategory::extraLarge,
                  c == MySizeCategory::extraLarge ? MySizeCategory::large : c);
    }
}

TEST(MySizeCategory, WrapperPublishesTheClassOfTheOfferedWidth) {
    Headless ui(ImVec2(429.5f, 200));
    MySizeCategory inside = MySizeCategory::extraLarge, outside = MySizeCategory::small;
    ui.setView([&] {
        outside = sizeCategory();
        withSizeCategory([&] { inside = sizeCategory(); });
    });
    ui.settle();
    // Inside the wrapper the category follows the offered 429.5 width, which is small. Outside any
    // wrapper the view reads medium.
    EXPECT_EQ(inside, MySizeCategory::small);
    EXPECT_EQ(outside, MySizeCategory::medium);
    ui.setSize(ImVec2(850, 200));
    ui.settle();
    EXPECT_EQ(inside, MySizeCategory::extraLarge);
}

} // namespace
} // namespace tessivane::toolkit
