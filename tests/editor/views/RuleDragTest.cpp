// Moving a rule past the rows in sight: in the host's default 500 × 250 editor, a row
// dragged by its handle to an edge of the list and held there scrolls the list, and the
// row travels with it; the dragged row is marked while it moves.

#include "EditorViewFixture.hpp"
#include "editor/Fixtures.hpp"

namespace tessivane::editor::testing {
namespace {

using platform::ui::InputEvent;

struct RuleDrag : EditorFixture {
    void SetUp() override {
        EditorFixture::SetUp();
        ui.setSize(ImVec2(500, 250));
        std::vector<RuleEntry> rules;
        for (int i = 1; i <= 10; ++i)
            rules.push_back(RuleEntry::newRule(OutputEntryType::NoteOn, i));
        setRules(rules);
    }
    ImGuiWindow* list() const {
        for (ImGuiWindow* w : ui.context().imgui()->Windows)
            if (std::string(w->Name).find("##rules") != std::string::npos) return w;
        return nullptr;
    }
    long position(const char* name) const {
        const auto& rules = model.rules();
        for (size_t i = 0; i < rules.size(); ++i)
            if (rules[i].rule.name == model::Text(name)) return static_cast<long>(i);
        return -1;
    }
    // A person's drag: press, a few frames, a move in steps of a frame each, then the
    // pointer rests at `to` for `heldFrames` frames before the release.
    void dragAndHold(ImVec2 from, ImVec2 to, int heldFrames, bool* markedWhileHeld) {
        auto& input = ui.context().input();
        input.push(InputEvent::move(from));
        input.push(InputEvent::mouse(0, true));
        ui.step(3);
        for (int i = 1; i <= 10; ++i) {
            input.push(InputEvent::move(from + (to - from) * (static_cast<float>(i) / 10)));
            ui.step(1);
        }
        ui.step(heldFrames);
        *markedWhileHeld = shown("MyDragAndDropForEach.dragged");
        input.push(InputEvent::mouse(0, false));
        ui.settle();
    }
};

TEST_F(RuleDrag, HeldAtTheBottomEdgeTheListScrollsAndTheRowMovesPastTheRowsInSight) {
    ImGuiWindow* view = list();
    ASSERT_TRUE(view);
    const ImRect edges = view->InnerRect;
    ASSERT_LT(edges.GetHeight(), 200); // a row or two in sight
    const ImVec2 handle = ui.context().elementsNamed("icon-drag-handle")[0]->rect.GetCenter();
    EXPECT_FALSE(shown("MyDragAndDropForEach.dragged"));
    bool marked = false;
    dragAndHold(handle, ImVec2(handle.x, edges.Max.y - 4), 120, &marked);
    EXPECT_TRUE(marked);
    EXPECT_FALSE(shown("MyDragAndDropForEach.dragged")); // only while dragging
    EXPECT_GT(list()->Scroll.y, 0);
    EXPECT_GE(position("Message #1"), 5);
    ASSERT_EQ(model.rules().size(), 10u);
    EXPECT_EQ(rulesSent.back(), toRules(model.rules()));
}

TEST_F(RuleDrag, HeldAtTheTopEdgeTheRowMovesUpToTheTop) {
    for (int i = 0; i < 20; ++i) { // to the end of the list
        ui.context().input().push(InputEvent::move(ImVec2(250, 120)));
        ui.context().input().push(InputEvent::scroll(ImVec2(0, -5)));
        ui.settle();
    }
    ImGuiWindow* view = list();
    ASSERT_TRUE(view);
    ASSERT_GT(view->Scroll.y, 0);
    const ImRect edges = view->InnerRect;
    const ImVec2 handle = ui.context().elementsNamed("icon-drag-handle").back()->rect.GetCenter();
    bool marked = false;
    dragAndHold(handle, ImVec2(handle.x, edges.Min.y + 4), 200, &marked);
    EXPECT_TRUE(marked);
    EXPECT_EQ(list()->Scroll.y, 0);
    EXPECT_LE(position("Message #10"), 1);
}

} // namespace
} // namespace tessivane::editor::testing
