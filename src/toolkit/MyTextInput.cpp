#include "toolkit/MyTextInput.hpp"

#include "platform/ui/Context.hpp"
#include "platform/ui/Drawing.hpp"
#include "platform/ui/Popover.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/Spacing.hpp"
#include "platform/ui/TextField.hpp"
#include "toolkit/HighlightStyle.hpp"
#include "toolkit/MyClickOverlay.hpp"
#include "toolkit/OptionColumn.hpp"
#include "toolkit/Padding.hpp"

#include <algorithm>

namespace tessivane::toolkit {

namespace {

constexpr float presetsMaxHeight = 300;
constexpr float caretRoom = 2;          // the caret after the last character
constexpr float minimumFieldWidth = 24; // a field squeezed to nothing still takes a click

int drawPresets(const std::vector<const std::string*>& labels) {
    return OptionColumn("##presets", labels, nullptr,
                        {textInputPresetPadding, platform::ui::defaultPadding, presetsMaxHeight});
}

// The width of the characters that the field takes in this frame. The field is laid out
// before it reads them, and must already be wide enough for them, or its text would
// scroll and hide its start.
float queuedTextWidth() {
    const ImVector<ImWchar>& queue = ImGui::GetIO().InputQueueCharacters;
    if (queue.empty()) return 0;
    return platform::ui::textSize(platform::ui::Context::current()->standIns().queuedText(queue)).x;
}

// Puts the caret at the start of the text, with all of it still selected, so that a
// field too narrow for its text opens showing its start.
int placeCaretAtStart(ImGuiInputTextCallbackData* data) {
    bool* pending = static_cast<bool*>(data->UserData);
    if (*pending) {
        data->SelectionStart = data->BufTextLen;
        data->SelectionEnd = 0;
        data->CursorPos = 0;
        *pending = false;
    }
    return 0;
}

} // namespace

MyTextInputEvent MyTextInputImpl(const std::optional<std::string>& label,
                                 MyTextInputFormatted& formattedValue, const std::string& prompt,
                                 const std::vector<const std::string*>& optionLabels) {
    const std::string& formatted = formattedValue.text;
    namespace ui = platform::ui;
    ImGuiID id = ui::nextViewId("MyTextInput");
    auto& state = ui::viewState<MyTextInputState>(id);
    ImGui::PushOverrideID(id);
    MyTextInputEvent event;
    ImGuiIO& io = ImGui::GetIO();
    platform::ui::StandInCharacters& standIns = ui::Context::current()->standIns();
    auto commit = [&] {
        return MyTextInputEvent{MyTextInputEvent::Kind::commit, standIns.fromField(state.text), -1};
    };

    // Escape leaves the field as it was: nothing is committed, the presets close.
    if (state.editable && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
        state.endEditing();
        state.showOptions = false;
    }

    // A click elsewhere in the editor ends editing and keeps what was typed.
    std::int64_t clickCount = clicks();
    if (state.editable && clickCount != state.clicksSeen) {
        state.clicksSeen = clickCount;
        ImRect field(state.fieldLeft, state.fieldTop, state.fieldRight, state.fieldBottom);
        if (!field.Contains(io.MousePos)) {
            if (state.changed()) event = commit();
            state.endEditing();
        }
    }

    std::string caption = label ? *label + ":" : std::string();
    ImVec2 captionSize = label ? ui::textSize(caption) : ImVec2(0, 0);
    float captionWidth = label ? captionSize.x + textInputSpacing : 0;
    const std::string& shown = state.editable ? (state.text.empty() ? prompt : state.text)
                                              : (formatted.empty() ? prompt : formatted);
    // The room the surroundings offer after the caption: the field grows up to it.
    const EdgeInsets insets = padding();
    const float room =
        std::max(minimumFieldWidth, ImGui::GetContentRegionAvail().x - insets.leading -
                                        insets.trailing - captionWidth);
    ImVec2 contentSize;
    if (&shown == &formatted) {
        if (formattedValue.width < 0 || formattedValue.font != ImGui::GetFont() ||
            formattedValue.fontSize != ImGui::GetFontSize()) {
            const ImVec2 size = ui::textSize(formatted);
            formattedValue.width = size.x;
            formattedValue.height = size.y;
            formattedValue.font = ImGui::GetFont();
            formattedValue.fontSize = ImGui::GetFontSize();
        }
        contentSize = ImVec2(formattedValue.width, formattedValue.height);
    } else {
        contentSize = ui::textSize(shown);
    }
    if (state.editable) contentSize.x += queuedTextWidth() + caretRoom;
    const bool fits = contentSize.x <= room;
    contentSize.x = std::min(contentSize.x, room);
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
            if (ImGui::ButtonBehavior(content, valueId, &hovered, &held)) {
                state.beginEditing(standIns.beginField(formatted), clickCount);
                state.caretAtStart = !fits;
            }
            MyRGB color = HighlightStyle(primaryColor()).color(ui::pointerOver(content));
            // A text wider than the room is cut there; its start stays in sight. Only the
            // width is cut: the underline lies below the text's own frame.
            if (!fits)
                ImGui::PushClipRect(ImVec2(content.Min.x, window->ClipRect.Min.y),
                                    ImVec2(content.Max.x, window->ClipRect.Max.y), true);
            ui::drawText(contentMin, shown, color.color(), true);
            if (!fits) ImGui::PopClipRect();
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
        // While the field can still grow it never scrolls; once the room is used up it
        // scrolls to keep the caret in sight.
        ImGuiInputTextFlags flags = ImGuiInputTextFlags_EnterReturnsTrue |
                                    ImGuiInputTextFlags_AutoSelectAll |
                                    ImGuiInputTextFlags_CallbackAlways;
        if (fits) flags |= ImGuiInputTextFlags_NoHorizontalScroll;
        bool submitted = ui::textField("##field", prompt.c_str(), state.text, flags,
                                       placeCaretAtStart, &state.caretAtStart);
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
            if (state.changed()) event = commit();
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
