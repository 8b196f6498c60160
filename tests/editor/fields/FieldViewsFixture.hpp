#pragma once
// A headless rule row of trigger and output field editors over one RuleEntry, with the
// row choice of the rule row (offers from the trigger kind, one output row per kind),
// and helpers that reach a field by its caption.

#include "editor/fields/OutputViews.hpp"
#include "editor/fields/TriggerViews.hpp"
#include "editor/logic/KindBindings.hpp"
#include "editor/views/RuleViews.hpp"
#include "support/HeadlessFixture.hpp"
#include "support/TapAppeared.hpp"
#include "support/ui/Headless.hpp"
#include "toolkit/MyClickOverlay.hpp"
#include "toolkit/Palette.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessivane::editor::testing {

// The output row the rule row shows for the entry's kind, with the trigger's offers.
inline void outputRow(const OutputBinding& data, TriggerEntryType triggerType) {
    RuleOutputView(data, triggerType);
}

struct FieldRow : testsupport::HeadlessFixture {
    FieldRow() : HeadlessFixture(ImVec2(900, 400)) {}

    RuleEntry entry = RuleEntry::newRule(OutputEntryType::NoteOn, 1);
    std::vector<TriggerEntryType> kindChanges;
    std::vector<TriggerEntryType> kindSeenByHandler; // the entry's kind when the handler ran
    bool showTrigger = true;
    bool showOutput = true;
    std::vector<platform::ui::ElementRecord> beforeOpen;

    toolkit::Binding<RuleEntry> binding() { return toolkit::Binding<RuleEntry>::of(entry); }

    void SetUp() override {
        ui.setView([this] {
            toolkit::withClickOverlay([&] {
                toolkit::withBackgroundColor(toolkit::palette().background, [&] {
                    ImGui::SetCursorScreenPos(ImVec2(10, 10));
                    auto data = binding();
                    if (showTrigger)
                        RuleTriggerView(data.field(&RuleEntry::trigger),
                                        [this](TriggerEntryType t) {
                                            kindChanges.push_back(t);
                                            kindSeenByHandler.push_back(entry.trigger.type);
                                        });
                    ImGui::SetCursorScreenPos(ImVec2(10, 60));
                    if (showOutput) outputRow(data.field(&RuleEntry::output), entry.trigger.type);
                    // The rest of the editor, so that a click beside a field lands somewhere.
                    ImGui::SetCursorScreenPos(ImVec2(0, 0));
                    ImGui::Dummy(ImVec2(900, 400));
                });
            });
        });
        ui.settle();
    }

    void redraw() { ui.settle(); }

    // Opens the picker or text input that the caption names.
    bool open(const std::string& caption, int occurrence = 0) {
        const auto* value = valueAfter(caption, occurrence);
        if (!value) return false;
        const ImVec2 at = value->rect.GetCenter();
        beforeOpen = elements();
        ui.click(at);
        return true;
    }

    // Taps the element with this label that the last `open` brought up: a row of the
    // picker's list or a preset of the text input.
    bool choose(const std::string& label) {
        return testsupport::tapAppeared(ui, beforeOpen, label);
    }

    // Opens a text input, replaces its text and presses Return.
    void typeInto(const std::string& caption, const std::string& text, int occurrence = 0) {
        ASSERT_TRUE(open(caption, occurrence)) << caption;
        if (text.empty())
            ui.key(platform::ui::Key::backspace);
        else
            ui.type(text);
        ui.key(platform::ui::Key::enter);
    }

    // The captions drawn, in order (labels ending in a colon).
    std::vector<std::string> captions() const {
        std::vector<std::string> out;
        for (const auto& e : elements())
            if (!e.label.empty() && e.label.back() == ':') out.push_back(e.label);
        return out;
    }
};

} // namespace tessivane::editor::testing
