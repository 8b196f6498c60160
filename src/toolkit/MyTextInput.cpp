#include "toolkit/MyTextInput.hpp"

#include "platform/ui/Context.hpp"
#include "platform/ui/Drawing.hpp"
#include "platform/ui/Popover.hpp"
#include "platform/ui/ScrollView.hpp"
#include "toolkit/HighlightStyle.hpp"
#include "toolkit/MyClickOverlay.hpp"
#include "toolkit/OptionColumn.hpp"
#include "toolkit/Padding.hpp"

#include <imgui_stdlib.h>

#include <algorithm>

namespace tessivane::toolkit {

namespace {

constexpr float popoverPadding = 16; // the platform's default padding of a scroll view
constexpr float presetsMaxHeight = 300;

int drawPresets(const std::vector<const std::string*>& labels) {
    return OptionColumn("##presets", labels, nullptr,
                        {textInputPresetPadding, popoverPadding, presetsMaxHeight});
}

} // namespace

MyTextInputEvent MyTextInputImpl(const std::optional<std::string>& label,
                                 const std::string& formatted, const std::string& prompt,
                                 const std::vector<const std::string*>& optionLabels) {
    namespace ui = platform::ui;
    ImGuiID id = ui::nextViewId("MyTextInput");
    auto& state = ui::viewState<MyTextInputState>(id);
    ImGui::PushOverrideID(id);
    MyTextInputEvent event;
    ImGuiIO& io = ImGui::GetIO();

    // A click elsewhere in the editor ends editing and keeps what was typed.
    std::int64_t clickCount = clicks();
    if (state.editable && clickCount != state.clicksSeen) {
        state.clicksSeen = clickCount;
        ImRect field(state.fieldLeft, state.fieldTop, state.fieldRight, state.fieldBottom);
        if (!field.Contains(io.MousePos)) {
            event = {MyTextInputEvent::Kind::commit, state.text, -1};
            state.endEditing();
        }
    }

    std::string caption = label ? *label + ":" : std::string();
    ImVec2 captionSize = label ? ui::textSize(caption) : ImVec2(0, 0);
    float captionWidth = label ? captionSize.x + textInputSpacing : 0;
    const std::string& shown = state.editable ? (state.text.empty() ? prompt : state.text)
                                              : (formatted.empty() ? prompt : formatted);
    ImVec2 contentSize = ui::textSize(shown);
    if (state.editable) contentSize.x += 2; // room for the caret at the end
    float rowHeight = std::max(captionSize.y, contentSize.y);
    PaddedFrame frame = paddedFrame(ImVec2(captionWidth + contentSize.x, rowHeight));
    ImGui::ItemSize(frame.outer);
    if (label)
        ui::drawText(frame.inner + ImVec2(0, (rowHeight - captionSize.y) * 0.5f), caption,
                     secondaryColor().color());
    ImVec2 contentMin = frame.inner + ImVec2(captionWidth, (rowHeight - contentSize.y) * 0.5f);
    ImRect content(contentMin, contentMin + contentSize);
    ImGuiWindow* window = ImGui::GetCurrentWindow();

    if (!state.editable) {
        ImGuiID valueId = ImGui::GetID("##value");
        if (ImGui::ItemAdd(content, valueId)) {
            bool hovered = false, held = false;
            if (ImGui::ButtonBehavior(content, valueId, &hovered, &held))
                state.beginEditing(formatted, clickCount);
            MyRGB color = HighlightStyle(primaryColor()).color(ui::pointerOver(content));
            ui::drawText(contentMin, shown, color.color(), true);
        }
    } else {
        // The field: borderless, as wide as its text, on the background colour.
        MyRGB background = backgroundColor();
        window->DrawList->AddRectFilled(content.Min, content.Max, background.color());
        ui::LayoutSnapshot layout;
        ImGui::SetCursorScreenPos(contentMin);
        ImGui::PushStyleColor(ImGuiCol_Text, primaryColor().colorVec());
        ImGui::PushStyleColor(ImGuiCol_TextDisabled, secondaryColor().colorVec()); // the prompt
        ImGui::PushStyleColor(ImGuiCol_FrameBg, background.colorVec());
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, 0));
        ImGui::PushItemWidth(contentSize.x);
        if (state.focus && !state.focusApplied) {
            ImGui::SetKeyboardFocusHere();
            state.focusApplied = true;
        }
        bool submitted = ImGui::InputTextWithHint("##field", prompt.c_str(), &state.text,
                                                  ImGuiInputTextFlags_EnterReturnsTrue |
                                                      ImGuiInputTextFlags_AutoSelectAll);
        ImGui::PopItemWidth();
        ImGui::PopStyleVar();
        ImGui::PopStyleColor(3);
        layout.restore();
        state.fieldLeft = content.Min.x;
        state.fieldTop = content.Min.y;
        state.fieldRight = content.Max.x;
        state.fieldBottom = content.Max.y;
        ui::recordElement("MyTextInput.field", content, primaryColor().color());
        if (submitted) {
            event = {MyTextInputEvent::Kind::commit, state.text, -1};
            state.endEditing(); // showOptions stays as it is
        }

        if (state.editable && state.showOptions && !optionLabels.empty()) {
            ui::PopoverStyle style;
            style.fill = backgroundColor().color();
            int chosen = -1;
            // A request to dismiss changes nothing: the list goes when editing ends.
            ui::Popover(id, content, ui::ArrowEdge::top, style,
                        [&] { chosen = drawPresets(optionLabels); }, {});
            if (chosen >= 0) {
                state.editable = false; // selectOption: end editing, set the value, close the list
                state.focus = false;
                event = {MyTextInputEvent::Kind::selectOption, {}, chosen};
                state.showOptions = false;
            }
        }
    }
    ImGui::PopID();
    return event;
}

} // namespace tessivane::toolkit
