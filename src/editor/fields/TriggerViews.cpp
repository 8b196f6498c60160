// The trigger rows and their field views, all coloured as trigger fields except the
// pass-through mode, which reads as secondary text.

#include "editor/fields/TriggerViews.hpp"

#include "editor/logic/Formatters.hpp"
#include "editor/logic/KindBindings.hpp"
#include "editor/logic/LayoutConstants.hpp"
#include "editor/logic/TriggerOptions.hpp"
#include "editor/logic/UIText.hpp"
#include "toolkit/MyPicker.hpp"
#include "toolkit/MyTextInput.hpp"
#include "toolkit/MyWrappingHStack.hpp"
#include "toolkit/Palette.hpp"

#include <imgui.h>

#include <optional>
#include <string>

namespace tessivane::editor {

using model::PassThroughV2;
using model::TriggerValueV2;
using toolkit::Binding;
using toolkit::inputColor;
using toolkit::MyPicker;
using toolkit::MyWrappingHStack;
using toolkit::palette;

namespace {

// Only the note row shows it.
void TriggerNoteView(const Binding<TriggerValueV2>& note) {
    inputColor(palette().triggerInput,
               [&] { MyPicker(std::string(UIText::noteCaption), triggerNoteOptions(), note); });
}

} // namespace

// The picker writes through the binding's setter. When that binding comes from triggerTypeBinding,
// a pick stores the kind and then calls the rule row's callback.
void TriggerTypeView(const Binding<TriggerEntryType>& triggerType) {
    inputColor(palette().triggerInput, [&] {
        MyPicker(std::string(UIText::triggerLabel), triggerTypeOptions(), triggerType);
    });
}

void TriggerChannelView(const Binding<TriggerValueV2>& channel) {
    inputColor(palette().triggerInput, [&] {
        MyPicker(std::string(UIText::triggerChannelLabel), triggerChannelOptions(), channel);
    });
}

// With no caption, the picker draws only the mode. It is coloured as secondary text, not as a
// trigger input.
void PassthroughView(const Binding<PassThroughV2>& passthrough) {
    inputColor(palette().secondaryText,
               [&] { MyPicker(std::nullopt, passThroughOptions(), passthrough); });
}

void TriggerProgramView(const Binding<TriggerValueV2>& program) {
    inputColor(palette().triggerInput, [&] {
        MyPicker(std::string(UIText::programLabel), triggerProgramOptions(), program);
    });
}

// Bound to a plain Byte, not a TriggerValueV2, so a control-change trigger always names one
// controller number.
void TriggerControlChangeView(const Binding<Byte>& controller) {
    inputColor(palette().triggerInput, [&] {
        MyPicker(std::string(UIText::controllerLabel), controllerNameOptions(), controller);
    });
}

// Typed text is committed through TriggerValueFormatter. Text that is not a number from 0 to 255
// becomes AnyValue, and the presets come from triggerControllerValueOptions.
void TriggerControlChangeValueView(const Binding<TriggerValueV2>& controlValue) {
    inputColor(palette().triggerInput, [&] {
        toolkit::MyTextInput(std::string(UIText::controllerValueLabel), controlValue,
                             std::string(UIText::controllerValuePrompt),
                             triggerControllerValueOptions(), TriggerValueFormatter{});
    });
}

// Each row starts with the kind picker, so the kind can be changed from any row. The picker's
// binding is built anew each frame from the entry and the callback.
void OnTransportView(const TriggerBinding& data, const OnTriggerTypeChange& onTriggerTypeChange) {
    MyWrappingHStack(
        wrappingHStackSpacing, true,
        [&] { TriggerTypeView(triggerTypeBinding(data, onTriggerTypeChange)); },
        [&] { PassthroughView(data.field(&RuleTriggerEntry::passThrough)); });
}

// Each data.field binding points one view at a single member of the trigger entry, so an edit
// touches only that member.
void OnNoteOnOffView(const TriggerBinding& data, const OnTriggerTypeChange& onTriggerTypeChange) {
    MyWrappingHStack(
        wrappingHStackSpacing, true,
        [&] { TriggerTypeView(triggerTypeBinding(data, onTriggerTypeChange)); },
        [&] { TriggerChannelView(data.field(&RuleTriggerEntry::channel)); },
        [&] { TriggerNoteView(data.field(&RuleTriggerEntry::note)); },
        [&] { PassthroughView(data.field(&RuleTriggerEntry::passThrough)); });
}

void OnProgramChangeView(const TriggerBinding& data,
                         const OnTriggerTypeChange& onTriggerTypeChange) {
    MyWrappingHStack(
        wrappingHStackSpacing, true,
        [&] { TriggerTypeView(triggerTypeBinding(data, onTriggerTypeChange)); },
        [&] { TriggerChannelView(data.field(&RuleTriggerEntry::channel)); },
        [&] { TriggerProgramView(data.field(&RuleTriggerEntry::program)); },
        [&] { PassthroughView(data.field(&RuleTriggerEntry::passThrough)); });
}

void OnControlChangeView(const TriggerBinding& data,
                         const OnTriggerTypeChange& onTriggerTypeChange) {
    MyWrappingHStack(
        wrappingHStackSpacing, true,
        [&] { TriggerTypeView(triggerTypeBinding(data, onTriggerTypeChange)); },
        [&] { TriggerChannelView(data.field(&RuleTriggerEntry::channel)); },
        [&] { TriggerControlChangeView(data.field(&RuleTriggerEntry::controller)); },
        [&] { TriggerControlChangeValueView(data.field(&RuleTriggerEntry::controllerValue)); },
        [&] { PassthroughView(data.field(&RuleTriggerEntry::passThrough)); });
}

// The kind is read once, before anything is drawn. If the picker changes it during this frame, the
// rest of this frame still draws the old kind's row, and the new row appears on the next frame.
void RuleTriggerView(const TriggerBinding& data, const OnTriggerTypeChange& onTriggerTypeChange) {
    // One identity for whichever row is shown, so that the views drawn after it keep
    // theirs when the kind changes the number of views drawn here.
    ImGui::PushID("RuleTriggerView");
    const TriggerEntryType kind = data.read([](const RuleTriggerEntry& t) { return t.type; });
    // "On Load" has no fields of its own, so only the kind picker is drawn. A value that matches
    // no case draws nothing.
    switch (kind) {
    case TriggerEntryType::OnLoad:
        TriggerTypeView(triggerTypeBinding(data, onTriggerTypeChange));
        break;
    case TriggerEntryType::NoteOn:
    case TriggerEntryType::NoteOff:
        OnNoteOnOffView(data, onTriggerTypeChange);
        break;
    case TriggerEntryType::ControlChange:
        OnControlChangeView(data, onTriggerTypeChange);
        break;
    case TriggerEntryType::ProgramChange:
        OnProgramChangeView(data, onTriggerTypeChange);
        break;
    // The six transport kinds share one row, since they carry no channel or data bytes.
    case TriggerEntryType::MIDIStart:
    case TriggerEntryType::MIDIContinue:
    case TriggerEntryType::MIDIStop:
    case TriggerEntryType::HostStart:
    case TriggerEntryType::HostContinue:
    case TriggerEntryType::HostStop:
        OnTransportView(data, onTriggerTypeChange);
        break;
    }
    // No case returns early, so this pop always pairs with the push above, whichever row was
    // drawn.
    ImGui::PopID();
}

} // namespace tessivane::editor
