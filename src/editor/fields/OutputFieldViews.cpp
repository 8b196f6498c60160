// The output field views: each is one picker or text input, coloured by its role.

#include "editor/fields/OutputViews.hpp"
#include "editor/fields/SharedOptions.hpp"
#include "editor/logic/Formatters.hpp"
#include "editor/logic/KindBindings.hpp"
#include "editor/logic/OutputOptions.hpp"
#include "editor/logic/SystemExclusiveFormatter.hpp"
#include "editor/logic/UIText.hpp"
#include "toolkit/MyPicker.hpp"
#include "toolkit/MyTextInput.hpp"
#include "toolkit/Palette.hpp"

#include <optional>
#include <string>

namespace tessivane::editor {

using toolkit::inputColor;
using toolkit::MyPicker;
using toolkit::MyTextInput;
using toolkit::palette;

namespace {
// Copies a UIText string view into an owned std::string for a label or a prompt.
std::string text(std::string_view t) {
    return std::string(t);
}
} // namespace

// The type picker has no label and binds through outputKindBinding, so a chosen type goes through
// that binding rather than through one field of the entry.
void TypeView(const OutputBinding& data) {
    inputColor(palette().typeInput, [&] {
        MyPicker<MIDIRuleType>(std::nullopt, ruleTypeOptions(), outputKindBinding(data));
    });
}

// showTriggerValueOption is passed to sharedOptions, which builds the list from channelOptions;
// the same flag drives the note, velocity and program lists.
void ChannelView(const OutputBinding& data, bool showTriggerValueOption) {
    inputColor(palette().channelInput, [&] {
        MyPicker(text(UIText::channelLabel),
                 sharedOptions<model::RuleOutputChannelV2, channelOptions>(showTriggerValueOption),
                 data.field(&RuleOutputEntry::channel));
    });
}

// Binds the ms member inside the entry's delay by chaining field, so the text edits only the
// milliseconds.
void DelayView(const OutputBinding& data) {
    inputColor(palette().delayInput, [&] {
        MyTextInput(text(UIText::delayLabel),
                    data.field(&RuleOutputEntry::delay).field(&model::DelayV2::ms),
                    text(UIText::delayPrompt), delayOptions(), DelayValueFormatter{});
    });
}

void NoteView(const OutputBinding& data, bool showTriggerValueOption) {
    inputColor(palette().midi2dByteInput, [&] {
        MyPicker(text(UIText::noteCaption),
                 sharedOptions<model::GenericByteV2, noteOptions>(showTriggerValueOption),
                 data.field(&RuleOutputEntry::note));
    });
}

// Velocity is a text input with a preset list and is coloured midi3dByteInput, like SysExInput;
// the note, pressure, pitch, bank and program views use midi2dByteInput.
void VelocityView(const OutputBinding& data, bool showTriggerValueOption) {
    inputColor(palette().midi3dByteInput, [&] {
        MyTextInput(text(UIText::velocityLabel), data.field(&RuleOutputEntry::velocity),
                    text(UIText::velocityPrompt),
                    sharedOptions<model::GenericByteV2, velocityOptions>(showTriggerValueOption),
                    VelocityFormatter{});
    });
}

// Pressure and pitch take fixed option lists, with no trigger-value flag.
void PressureValueView(const OutputBinding& data) {
    inputColor(palette().midi2dByteInput, [&] {
        MyTextInput(text(UIText::pressureLabel), data.field(&RuleOutputEntry::pressure),
                    text(UIText::pressurePrompt), pressureOptions(), PressureValueFormatter{});
    });
}

void PitchValueView(const OutputBinding& data) {
    inputColor(palette().midi2dByteInput, [&] {
        MyTextInput(text(UIText::pitchLabel), data.field(&RuleOutputEntry::pitch),
                    text(UIText::pitchPrompt), pitchOptions(), PitchValueFormatter{});
    });
}

// Bank is a plain picker with a fixed list; it takes no trigger-value flag.
void BankView(const OutputBinding& data) {
    inputColor(palette().midi2dByteInput, [&] {
        MyPicker(text(UIText::bankLabel), bankOptions(), data.field(&RuleOutputEntry::bank));
    });
}

// Program shares the note picker's colour and its trigger-value handling.
void ProgramValueView(const OutputBinding& data, bool showTriggerValueOption) {
    inputColor(palette().midi2dByteInput, [&] {
        MyPicker(text(UIText::programLabel),
                 sharedOptions<model::GenericByteV2, programOptions>(showTriggerValueOption),
                 data.field(&RuleOutputEntry::program));
    });
}

// The empty list is static, so it is built once and outlives each call's widget.
void SysExInput(const OutputBinding& data) {
    // No presets, so editing opens no preset list.
    static const toolkit::OptionList<model::Bytes> noPresets;
    inputColor(palette().midi3dByteInput, [&] {
        MyTextInput(text(UIText::sysExLabel), data.field(&RuleOutputEntry::systemExclusive),
                    text(UIText::sysExPrompt), noPresets, SystemExclusiveFormatter{});
    });
}

} // namespace tessivane::editor
