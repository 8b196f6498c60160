// The editor's platform layer without a window: environment and preferences, input
// feeding, view state, the frame clock and main-queue drain, popovers and alerts.

#include "platform/dispatch/MainQueue.hpp"
#include "platform/ui/Alert.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/Fonts.hpp"
#include "platform/ui/Images.hpp"
#include "platform/ui/Popover.hpp"
#include "support/ui/Headless.hpp"

#include <gtest/gtest.h>
#include <imgui_stdlib.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace tessivane::platform::ui {
namespace {

struct Number {
    using Value = int;
    static Value defaultValue() { return 7; }
};
struct Other {
    using Value = int;
    static Value defaultValue() { return -1; }
};
struct AnyTrue {
    using Value = bool;
    static Value defaultValue() { return false; }
    static void reduce(Value& value, const std::function<Value()>& next) {
        if (!value) value = next();
    }
};

TEST(Environment, NearestEnclosingValueElseDefault) {
    EXPECT_EQ(environment<Number>(), 7);
    withEnvironment<Number>(1, [] {
        EXPECT_EQ(environment<Number>(), 1);
        withEnvironment<Other>(5, [] { EXPECT_EQ(environment<Number>(), 1); });
        withEnvironment<Number>(2, [] { EXPECT_EQ(environment<Number>(), 2); });
        EXPECT_EQ(environment<Number>(), 1);
        EXPECT_EQ(environment<Other>(), -1);
    });
    EXPECT_EQ(environment<Number>(), 7);
}

TEST(Preferences, CombineWhatIsPublishedInside) {
    EXPECT_FALSE(collectPreference<AnyTrue>([] {}));
    EXPECT_TRUE(collectPreference<AnyTrue>([] {
        publishPreference<AnyTrue>(false);
        publishPreference<AnyTrue>(true);
        publishPreference<AnyTrue>(false);
    }));
    // An inner collector keeps its values from the outer one.
    bool inner = false;
    bool outer = collectPreference<AnyTrue>(
        [&] { inner = collectPreference<AnyTrue>([] { publishPreference<AnyTrue>(true); }); });
    EXPECT_TRUE(inner);
    EXPECT_FALSE(outer);
    publishPreference<AnyTrue>(true); // no collector: lost, no failure
}

TEST(InputQueue, FeedsAtMostOneButtonChangePerFrame) {
    Headless ui;
    int pressedFrames = 0, clicks = 0;
    ui.setView([&] {
        if (ImGui::IsMouseDown(0)) ++pressedFrames;
        if (ImGui::IsMouseClicked(0)) ++clicks;
    });
    ui.settle();
    auto& input = ui.context().input();
    input.push(InputEvent::move(ImVec2(10, 10)));
    input.push(InputEvent::mouse(0, true));
    input.push(InputEvent::mouse(0, false));
    input.push(InputEvent::mouse(0, true));
    input.push(InputEvent::mouse(0, false));
    ui.step(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(input.size(), 3u); // the release and the second click wait
    ui.settle();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(pressedFrames, 2);
}

TEST(InputQueue, TextArrivesAsUtf8) {
    Headless ui;
    std::string text;
    bool focused = false;
    ui.setView([&] {
        if (!focused) ImGui::SetKeyboardFocusHere();
        focused = true;
        ImGui::InputText("##t", &text);
    });
    ui.settle();
    ui.type("C♯ é");
    EXPECT_EQ(text, "C♯ é");
}

TEST(ViewState, LivesWhileTheViewIsDrawnAndPostsReachIt) {
    Headless ui;
    bool show = true;
    ImGuiID id = 0;
    int seen = -1;
    ui.setView([&] {
        if (!show) return;
        id = ImGui::GetID("counter");
        int& value = viewState<int>(id, 3);
        seen = value;
        if (value == 3) postStateChange<int>(id, [](int& v) { v = 4; });
    });
    ui.settle();
    EXPECT_EQ(seen, 4);
    show = false;
    ui.settle();
    EXPECT_FALSE(ui.context().hasViewState(id));
    show = true;
    ui.settle();
    EXPECT_EQ(seen, 4); // fresh state 3, changed by its post again
}

TEST(ViewState, APostForAClosedEditorDoesNothing) {
    ImGuiID id = 0;
    {
        Headless ui;
        ui.setView([&] {
            id = ImGui::GetID("v");
            viewState<int>(id, 1);
            postStateChange<int>(id, [](int& v) { v = 2; });
        });
        ui.step(1);
    }
    EXPECT_GT(mainQueue().pending(), 0u);
    mainQueue().drain(); // must not touch the destroyed context
}

TEST(FrameClock, DrawsOnlyWhenSomethingChanged) {
    Headless ui;
    int frames = 0;
    ui.setView([&] { ++frames; });
    ui.settle();
    int settled = frames;
    EXPECT_EQ(ui.context().idle(4, [&] { ui.step(1); }), 0);
    EXPECT_EQ(frames, settled);
    mainQueue().async([] {});
    EXPECT_GT(ui.context().idle(4, [&] { ui.step(1); }), 0);
    ui.context().input().push(InputEvent::move(ImVec2(3, 3)));
    EXPECT_GT(ui.context().idle(4, [&] { ui.step(1); }), 0);
}

TEST(FrameClock, OneFramePerIdleCallUnlessTheLayoutHasNotSettled) {
    Headless ui;
    int posted = 0;
    bool popover = false;
    ui.setView([&] {
        ImGui::Text("%d", posted);
        if (popover)
            Popover(1, ImRect(100, 100, 140, 120), ArrowEdge::top, {},
                    [] { ImGui::TextUnformatted("inside"); }, {});
    });
    ui.settle();
    EXPECT_EQ(ui.idle(), 0);
    // A stream of posts (log records, say): one frame for each idle call, however many.
    for (int call = 0; call < 5; ++call) {
        for (int i = 0; i < 10; ++i)
            mainQueue().async([&] {
                ++posted;
                setNeedsDisplay();
            });
        EXPECT_EQ(ui.idle(), 1);
    }
    // A request made while drawing waits for the next idle call.
    ui.setView([&] { setNeedsDisplay(); });
    ui.context().setNeedsDisplay();
    EXPECT_EQ(ui.idle(), 1);
    EXPECT_EQ(ui.idle(), 1);
    ui.setView([&] {
        if (popover)
            Popover(1, ImRect(100, 100, 140, 120), ArrowEdge::top, {},
                    [] { ImGui::TextUnformatted("inside"); }, {});
    });
    ui.settle();
    // A move takes its frame and one more; a new popover takes the frames it needs to settle.
    ui.context().input().push(InputEvent::move(ImVec2(3, 3)));
    EXPECT_EQ(ui.idle(), 2);
    popover = true;
    ui.context().setNeedsDisplay();
    const int frames = ui.idle();
    EXPECT_GT(frames, 1);
    EXPECT_LE(frames, 4);
    ui.settle();
    EXPECT_EQ(ui.idle(), 0);
}

TEST(Popover, ClickOutsideAsksToDismissClickInsideDoesNot) {
    Headless ui(ImVec2(400, 300));
    bool shown = true;
    int dismissals = 0;
    ImRect anchor(ImVec2(100, 20), ImVec2(140, 36));
    ui.setView([&] {
        if (!shown) return;
        Popover(
            ImGui::GetID("p"), anchor, ArrowEdge::top, PopoverStyle{},
            [] { ImGui::Dummy(ImVec2(80, 60)); }, [&] { ++dismissals; });
    });
    ui.settle();
    ImGuiWindow* window = nullptr;
    for (ImGuiWindow* w : ui.context().imgui()->Windows)
        if (std::string(w->Name).rfind("##popover", 0) == 0) window = w;
    ASSERT_TRUE(window);
    // Below the anchor, centred on it, with room for the arrow.
    EXPECT_FLOAT_EQ(window->Pos.y, anchor.Max.y + popoverArrowSize);
    EXPECT_NEAR(window->Pos.x + window->Size.x / 2, anchor.GetCenter().x, 1);
    ui.click(window->Rect().GetCenter());
    EXPECT_EQ(dismissals, 0);
    ui.click(anchor.GetCenter());
    EXPECT_EQ(dismissals, 0);
    ui.click(ImVec2(380, 280));
    EXPECT_EQ(dismissals, 1);
}

// A press that comes in the frame right after a popover closed (a host whose idle call
// came late brings the closing input and the next press together) reaches what the
// popover covered, not the popover that is gone.
TEST(Popover, APressRightAfterItClosesReachesWhatItCovered) {
    const struct {
        const char* how;
        std::vector<InputEvent> closing; // over the choice, which covers the button
        std::vector<InputEvent> after;   // once the next press is held
    } cases[] = {
        {"a choice", {InputEvent::mouse(0, true), InputEvent::mouse(0, false)}, {}},
        {"Escape",
         {InputEvent::keyChange(Key::escape, true)},
         {InputEvent::keyChange(Key::escape, false)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Headless ui(ImVec2(400, 300));
        bool shown = true;
        int below = 0;
        const ImRect anchor(ImVec2(100, 20), ImVec2(140, 36));
        ui.setView([&] {
            ImGui::SetCursorScreenPos(ImVec2(40, 40));
            if (ImGui::Button("below", ImVec2(160, 120))) ++below;
            if (!shown) return;
            Popover(
                ImGui::GetID("p"), anchor, ArrowEdge::top, PopoverStyle{},
                [&] {
                    if (ImGui::Button("choice", ImVec2(80, 40))) shown = false;
                },
                [&] { shown = false; });
        });
        ui.settle();
        const ImGuiWindow* popover = nullptr;
        for (ImGuiWindow* w : ui.context().imgui()->Windows)
            if (std::string(w->Name).rfind("##popover", 0) == 0) popover = w;
        ASSERT_TRUE(popover);
        const ImVec2 choice = popover->Rect().GetCenter();
        ASSERT_TRUE(ImRect(ImVec2(40, 40), ImVec2(200, 160)).Contains(choice));

        auto& input = ui.context().input();
        input.push(InputEvent::move(choice));
        ui.step(2);
        for (const InputEvent& e : c.closing)
            input.push(e);
        input.push(InputEvent::mouse(0, true));
        ui.step(4);
        for (const InputEvent& e : c.after)
            input.push(e);
        input.push(InputEvent::mouse(0, false));
        ui.settle();
        EXPECT_FALSE(shown);
        EXPECT_EQ(below, 1);
    }
}

TEST(Popover, PlacementBesideTheAnchorInTheLargerRoom) {
    const ImVec2 display(500, 250);
    struct Case {
        float anchorTop; // a 16-point anchor
        ArrowEdge preferred;
        float height; // what the content wants
        ArrowEdge edge;
        float maxHeight;
    };
    // Rooms: below = 250 - 2 - (top + 16 + 8), above = top - 8 - 2.
    const Case cases[] = {
        {10, ArrowEdge::top, 60, ArrowEdge::top, 214},    // top: fits below
        {10, ArrowEdge::top, 400, ArrowEdge::top, 214},   // top: too high anywhere, below is larger
        {10, ArrowEdge::bottom, 60, ArrowEdge::top, 214}, // no room above at all
        {118, ArrowEdge::top, 60, ArrowEdge::top, 106},   // middle: fits below
        {118, ArrowEdge::top, 300, ArrowEdge::bottom, 108}, // middle: above is larger
        {200, ArrowEdge::top, 60, ArrowEdge::bottom, 190},  // bottom: only above has room
        {200, ArrowEdge::top, 20, ArrowEdge::top, 24},      // bottom: a small one still fits below
        {200, ArrowEdge::bottom, 300, ArrowEdge::bottom, 190},
    };
    for (const Case& c : cases) {
        ImRect anchor(ImVec2(240, c.anchorTop), ImVec2(260, c.anchorTop + 16));
        PopoverPlacement p = placePopover(anchor, c.preferred, ImVec2(120, c.height), display);
        SCOPED_TRACE(testing::Message() << "anchor at " << c.anchorTop << ", height " << c.height);
        EXPECT_EQ(p.arrowEdge, c.edge);
        EXPECT_FLOAT_EQ(p.maxHeight, c.maxHeight);
        float height = std::min(c.height, p.maxHeight);
        ImRect window(p.position, p.position + ImVec2(120, height));
        EXPECT_FALSE(window.Overlaps(anchor));
        EXPECT_GE(window.Min.y, 0);
        EXPECT_LE(window.Max.y, display.y);
        EXPECT_FLOAT_EQ(window.GetCenter().x, anchor.GetCenter().x);
        EXPECT_EQ(p.position.y, std::floor(p.position.y)); // whole pixels
    }
    // Near the display's side it stays inside, and a tiny display squeezes it in.
    PopoverPlacement side = placePopover(ImRect(ImVec2(480, 100), ImVec2(496, 116)), ArrowEdge::top,
                                         ImVec2(120, 50), display);
    EXPECT_EQ(side.position.x, 380);
    PopoverPlacement tiny = placePopover(ImRect(ImVec2(10, 10), ImVec2(30, 26)), ArrowEdge::top,
                                         ImVec2(60, 60), ImVec2(200, 40));
    EXPECT_GE(tiny.position.y, 0);
    EXPECT_LE(tiny.position.y + std::min(60.0f, tiny.maxHeight), 40);
}

TEST(Popover, ContentTooHighForItsRoomScrollsInside) {
    Headless ui(ImVec2(500, 250));
    ImRect anchor(ImVec2(100, 120), ImVec2(140, 136));
    float given = 0;
    ui.setView([&] {
        Popover(ImGui::GetID("p"), anchor, ArrowEdge::top, PopoverStyle{},
                [&] {
                    given = fitPopoverHeight(400);
                    ImGui::Dummy(ImVec2(80, given));
                },
                {});
        // A menu that does not ask: its own window scrolls.
        Popover(ImGui::GetID("q"), ImRect(ImVec2(300, 20), ImVec2(340, 36)), ArrowEdge::top,
                PopoverStyle{}, [&] { ImGui::Dummy(ImVec2(80, 600)); }, {});
    });
    ui.settle();
    EXPECT_FLOAT_EQ(given, 120 - 8 - popoverScreenMargin); // above: the larger room
    auto popovers = ui.context().elementsNamed("Popover");
    ASSERT_EQ(popovers.size(), 2u);
    EXPECT_FLOAT_EQ(popovers[0]->rect.Max.y, anchor.Min.y - popoverArrowSize);
    EXPECT_LE(popovers[1]->rect.Max.y, 250);
    EXPECT_GE(popovers[1]->rect.Min.y, 36 + popoverArrowSize);
}

TEST(Alert, ShowsTitleMessageAndOneButton) {
    Headless ui(ImVec2(500, 300));
    bool shown = true;
    int buttonPresses = 0;
    ui.setView([&] {
        Alert("a", shown, "Error", "The file could not be read.", "OK", [&] {
            ++buttonPresses;
            shown = false;
        });
    });
    ui.settle();
    ASSERT_TRUE(ui.element("Error"));
    ASSERT_TRUE(ui.element("The file could not be read."));
    ui.click(ui.center("OK"));
    EXPECT_EQ(buttonPresses, 1);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(ui.element("Error"));
}

// A view that throws halfway through a frame (inside a group, a pushed ID, a child
// window, a popup, a style): the exception reaches the caller, and the next frame
// begins and draws as usual.
TEST(Context, AViewThatThrowsEndsItsFrameCleanly) {
    Headless ui(ImVec2(300, 200));
    bool fail = true;
    int drawn = 0;
    ui.setView([&] {
        ImGui::PushID("row");
        ImGui::BeginGroup();
        ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 0, 0, 255));
        ImGui::BeginChild("child", ImVec2(100, 100));
        ImGui::OpenPopup("popup");
        if (ImGui::BeginPopup("popup")) {
            if (fail) throw std::runtime_error("halfway");
            ImGui::EndPopup();
        }
        ImGui::EndChild();
        ImGui::PopStyleColor();
        ImGui::EndGroup();
        ImGui::PopID();
        ++drawn;
    });
    EXPECT_THROW(ui.step(), std::runtime_error);
    EXPECT_THROW(ui.step(), std::runtime_error);
    fail = false;
    ui.step(3);
    EXPECT_EQ(drawn, 3);
    EXPECT_EQ(ImGui::GetCurrentContext()->CurrentWindowStack.Size, 0);
}

TEST(Images, CatalogueHasEveryNamedAssetAtItsNaturalSize) {
    for (const char* name : {"icon-import", "icon-export", "icon-drag-handle", "icon-picker-open",
                             "icon-more", "icon-arrow-down", "icon-arrow-up", "icon-clear"}) {
        EXPECT_TRUE(hasImage(name)) << name;
        EXPECT_EQ(imageNaturalSize(name).x, 16);
        EXPECT_EQ(imageNaturalSize(name).y, 16);
    }
    EXPECT_TRUE(hasImage("maker-logo"));
    EXPECT_EQ(imageNaturalSize("maker-logo").x * 0.1f, 50);
    EXPECT_EQ(imageNaturalSize("maker-logo").y * 0.1f, 30);
    EXPECT_FALSE(hasImage("icon-unknown"));
}

TEST(Fonts, SizesAndTheSharpSign) {
    Headless ui;
    const Fonts& fonts = ui.context().fonts();
    EXPECT_EQ(fonts.font(TextStyle::body)->FontSize, 13);
    EXPECT_EQ(fonts.font(TextStyle::headline)->FontSize, 13);
    EXPECT_EQ(fonts.font(TextStyle::subheadline)->FontSize, 11);
    EXPECT_EQ(fonts.font(TextStyle::title)->FontSize, 22);
    EXPECT_NE(fonts.font(TextStyle::headline), fonts.font(TextStyle::body));
    EXPECT_NE(fonts.font(TextStyle::body, FontWeight::light), fonts.font(TextStyle::body));
    ImFont* body = fonts.font(TextStyle::body);
    EXPECT_NE(body->FindGlyphNoFallback(0x266F), nullptr);
    // Digits share one width, so numbers line up.
    float width = body->FindGlyph('0')->AdvanceX;
    for (ImWchar d = '1'; d <= '9'; ++d)
        EXPECT_EQ(body->FindGlyph(d)->AdvanceX, width);
}

TEST(Fonts, EveryScriptOfTheFaceDrawsAndMissingCharactersShowOnePlaceholderEach) {
    Headless ui;
    const Fonts& fonts = ui.context().fonts();
    for (TextStyle style : {TextStyle::body, TextStyle::headline, TextStyle::subheadline}) {
        ImFont* font = fonts.font(style);
        // Latin Extended-B, Greek, Cyrillic, Armenian, Georgian, Latin Extended Additional.
        for (ImWchar c : {0x01C4, 0x03A9, 0x03B1, 0x0416, 0x044F, 0x0531, 0x10D0, 0x1E9E})
            EXPECT_NE(font->FindGlyphNoFallback(c), nullptr) << std::hex << c;
        EXPECT_EQ(font->FallbackChar, 0xFFFD);
    }
    ImFont* body = fonts.font(TextStyle::body);
    auto width = [&](const char* text) { return body->CalcTextSizeA(13, FLT_MAX, 0, text).x; };
    float placeholder = body->FindGlyph(0xFFFD)->AdvanceX;
    EXPECT_GT(placeholder, 0);
    // Two CJK characters the face lacks, and one emoji beyond the 16-bit plane.
    EXPECT_FLOAT_EQ(width("\u4e2d\u6587"), 2 * placeholder);
    EXPECT_FLOAT_EQ(width("\U0001F3B9"), placeholder);
    EXPECT_GT(width("\u0416\u044f"), 0);
    EXPECT_NE(width("\u0416\u044f"), 2 * placeholder);
}

TEST(Fonts, CoveredRangesFollowTheFile) {
    auto ranges = Fonts::coveredRanges(TESSIVANE_FONT_DIR "/DejaVuSans.ttf");
    ASSERT_FALSE(ranges.empty());
    EXPECT_EQ(ranges.back(), 0);
    auto covers = [&](ImWchar c) {
        for (size_t i = 0; i + 1 < ranges.size(); i += 2)
            if (ranges[i] <= c && c <= ranges[i + 1]) return true;
        return false;
    };
    EXPECT_TRUE(covers('A'));
    EXPECT_TRUE(covers(0x0416));
    EXPECT_TRUE(covers(0xFFFD));
    EXPECT_FALSE(covers(0x4E2D));
    EXPECT_FALSE(covers(0xE000)); // private use is left out
    EXPECT_TRUE(Fonts::coveredRanges("/nonexistent.ttf").empty());
    EXPECT_TRUE(Fonts::coveredRanges("/etc/hostname").empty());
}

} // namespace
} // namespace tessivane::platform::ui
