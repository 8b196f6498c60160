#include "editor/views/RuleViews.hpp"

#include "editor/logic/StoredRuleText.hpp"

#include "editor/fields/OutputViews.hpp"
#include "editor/fields/TriggerViews.hpp"
#include "editor/logic/Formatters.hpp"
#include "editor/logic/KindBindings.hpp"
#include "editor/logic/LayoutConstants.hpp"
#include "editor/logic/UIText.hpp"
#include "editor/views/ViewHelpers.hpp"
#include "platform/ui/Drawing.hpp"
#include "platform/ui/Images.hpp"
#include "toolkit/HighlightStyle.hpp"
#include "toolkit/MyDragAndDropForEach.hpp"
#include "toolkit/MyTextInput.hpp"
#include "toolkit/Palette.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace tessivane::editor {

namespace ui = platform::ui;

namespace {

// The handle is drawn at the size of the title font.
float dragHandleScale() {
    return ui::Fonts::titleSize / ui::imageNaturalSize("icon-drag-handle").y;
}

} // namespace

void DragHandle() {
    ui::Image("icon-drag-handle", dragHandleScale());
}

void RuleHeaderView(const toolkit::Binding<model::Text>& name) {
    toolkit::inputColor(toolkit::palette().secondaryText, [&] {
        toolkit::MyTextInput<NameFormatter>(
            std::nullopt, name, std::string(UIText::messageNamePrompt), {}, NameFormatter{});
    });
}

void RuleOutputView(const toolkit::Binding<RuleOutputEntry>& data, TriggerEntryType triggerType) {
    const TriggerOffers offers = triggerOffers(triggerType);
    const OutputEntryType type = data.read([](const RuleOutputEntry& o) { return o.type; });
    switch (type) {
    case OutputEntryType::NoteOn:
    case OutputEntryType::NoteOff:
        NoteOnOffView(data, offers.channel, offers.noteAndVelocity);
        break;
    case OutputEntryType::ControlChange:
        ControlChangeView(data, offers.channel, offers.controlAndValue);
        break;
    case OutputEntryType::ProgramChange:
        BankAndProgramChangeView(data, offers.channel, offers.program);
        break;
    case OutputEntryType::ChannelPressure:
        ChannelPressureView(data, offers.channel);
        break;
    case OutputEntryType::PitchWheel:
        PitchWheelView(data, offers.channel);
        break;
    case OutputEntryType::SystemExclusive:
        SystemExclusiveView(data, offers.channel);
        break;
    }
}

namespace {

// The frame every row shares: handle, divider, the editors (drawn by `editors` in the
// room left of the buttons), then the buttons, centred beside them.
void ruleRow(const Action& onDuplicate, const Action& onDelete, const Action& onSend, bool sendable,
             const std::function<void()>& editors) {
    const toolkit::Palette palette = toolkit::palette();
    const ImGuiID rowId = ui::nextViewId("RuleView");
    ImGui::PushID(static_cast<int>(rowId));
    toolkit::withPadding(ruleRowPadding, [&] {
        toolkit::withBackgroundColor(palette.background, [&] {
            const ImVec2 spacing = ImGui::GetStyle().ItemSpacing;
            const ImVec2 top = ImGui::GetCursorScreenPos();
            const float right = top.x + ImGui::GetContentRegionAvail().x;
            const float handleHeight =
                ui::imageNaturalSize("icon-drag-handle").y * dragHandleScale();
            const float buttonsHeight = std::max(ImGui::GetTextLineHeight() + 2, 16.0f);
            // Centring uses the editors' height of the last frame.
            const float rowHeight = std::max({measuredHeight(rowId), handleHeight, buttonsHeight});
            // The background goes first, under everything of the row, at last frame's size.
            ImGui::GetWindowDrawList()->AddRectFilled(top, ImVec2(right, top.y + rowHeight),
                                                      palette.background.color());

            ImGui::SetCursorScreenPos(ImVec2(top.x, top.y + (rowHeight - handleHeight) / 2));
            toolkit::MyDragAndDropForEachDragHandle([&] {
                toolkit::highlight(toolkit::HighlightStyle(palette.borders), [] { DragHandle(); });
            });
            // Places are set explicitly from here on, so no item inherits the handle's line.
            const float dividerX = ImGui::GetItemRectMax().x + spacing.x;

            // The editors, with the room the buttons leave when "Send" is offered, whether
            // it is or not: a choice that takes a value from the trigger withdraws "Send",
            // and the fields must not re-wrap and move from under the pointer that made it.
            const float editorsLeft = dividerX + 1 + spacing.x;
            const float editorsRight = right - ruleButtonsWidth() - spacing.x;
            ImGui::SetCursorScreenPos(ImVec2(editorsLeft, top.y));
            ImGui::BeginGroup();
            {
                WidthLimit limit(std::max(editorsLeft + 1, editorsRight));
                ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing,
                                    ImVec2(spacing.x, ruleEditorsSpacing));
                editors();
                ImGui::PopStyleVar();
            }
            ImGui::EndGroup();
            const ImRect editorsRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
            storeMeasuredHeight(rowId, editorsRect.GetHeight());

            const float buttonsLeft = std::max(editorsRect.Max.x + spacing.x, editorsLeft);
            ImGui::SetCursorScreenPos(ImVec2(buttonsLeft, top.y + (rowHeight - buttonsHeight) / 2));
            RuleButtons(sendable, onDuplicate, onDelete, onSend);

            // The row's frame: the full width, as high as its tallest part.
            const float bottom = std::max(top.y + rowHeight, editorsRect.Max.y);
            ImGui::SetCursorScreenPos(top);
            ImGui::Dummy(ImVec2(right - top.x, bottom - top.y));
            divider(ImVec2(dividerX, top.y), ImVec2(dividerX, bottom), palette.borders.color());
        });
    });
    ImGui::PopID();
}

// The texts of a stored row, made again only when its rule changes.
struct StoredRuleTexts {
    std::optional<model::Rule> rule;
    std::string trigger;
    std::string sends;
};

} // namespace

void RuleView(const toolkit::Binding<RuleEntry>& data, const Action& onDuplicate,
              const Action& onDelete, const Action& onSend, bool sendable) {
    ruleRow(onDuplicate, onDelete, onSend, sendable, [&] {
        RuleHeaderView(data.field(&RuleEntry::name));
        RuleTriggerView(data.field(&RuleEntry::trigger), [data](TriggerEntryType newKind) {
            handleTriggerTypeChange(data, newKind);
        });
        const TriggerEntryType triggerType =
            data.read([](const RuleEntry& e) { return e.trigger.type; });
        RuleOutputView(data.field(&RuleEntry::output), triggerType);
        // A rule read from a file may take from a trigger that has nothing to lend (the
        // editor's own choices never make one): the engine leaves it out, and its fields
        // alone would not say so.
        if (const auto notice = data.read([](const RuleEntry& e) { return neverFiresText(e); }))
            wrappedTextLines(*notice, toolkit::palette().primaryText.color(),
                             ImGui::GetContentRegionAvail().x);
    });
}

void StoredRuleView(const toolkit::Binding<RuleEntryIdentifiable>& row, const Action& onDuplicate,
                    const Action& onDelete, const Action& onSend, bool sendable) {
    ruleRow(onDuplicate, onDelete, onSend, sendable, [&] {
        // Only the name is edited; the rest of the stored rule stays as it is.
        toolkit::Binding<model::Text> name(
            [row] { return row.read([](const RuleEntryIdentifiable& e) { return e.name(); }); },
            [row](model::Text text) {
                row.update([&](RuleEntryIdentifiable& e) { e.rename(std::move(text)); });
            });
        RuleHeaderView(name);
        auto& texts = ui::viewState<StoredRuleTexts>(ui::nextViewId("StoredRuleTexts"));
        row.read([&](const RuleEntryIdentifiable& e) {
            if (e.stored && texts.rule != e.stored) {
                texts.rule = e.stored;
                texts.trigger = triggerText(e.rule.trigger);
                texts.sends = sendsText(*e.stored);
            }
            return 0;
        });
        const toolkit::Palette palette = toolkit::palette();
        const float width = ImGui::GetContentRegionAvail().x;
        textLine(UIText::storedRuleNotice, palette.secondaryText.color(), width);
        textLine(texts.trigger, palette.primaryText.color(), width);
        // Whole, so that "Never fires, nor consumes: ..." keeps its point in a narrow row.
        wrappedTextLines(texts.sends, palette.primaryText.color(), width);
    });
}

} // namespace tessivane::editor
