// The output rows: kind and channel first, delay last, the kind's own fields between,
// laid out by the shared wrapping row sized to its content.

#include "editor/Formatters.hpp"
#include "editor/LayoutConstants.hpp"
#include "editor/OutputOptions.hpp"
#include "editor/OutputViews.hpp"
#include "editor/SharedOptions.hpp"
#include "editor/UIText.hpp"
#include "toolkit/MyPicker.hpp"
#include "toolkit/MyTextInput.hpp"
#include "toolkit/MyWrappingHStack.hpp"
#include "toolkit/Palette.hpp"

#include <string>

namespace tessivane::editor {

using toolkit::inputColor;
using toolkit::MyWrappingHStack;
using toolkit::palette;

namespace {

// Only the control-change row shows these two.
void ControlView(const OutputBinding& data, bool showTriggerValueOption) {
    // Draws the controller picker in the palette's midi2dByteInput colour. The flag goes to
    // sharedOptions, which builds the choice list, and the picker writes through to the entry's
    // controller field.
    inputColor(palette().midi2dByteInput, [&] {
        toolkit::MyPicker(
            std::string(UIText::controllerLabel),
            sharedOptions<model::GenericByteV2, controllerOptions>(showTriggerValueOption),
            data.field(&RuleOutputEntry::controller));
    });
}

void ControlValueView(const OutputBinding& data, bool showTriggerValueOption) {
    inputColor(palette().midi3dByteInput, [&] {
        // Unlike the controller, the value is typed as text through ContollerValueFormatter. The
        // same flag goes to sharedOptions for its option list, and midi3dByteInput sets the colour
        // around it.
        toolkit::MyTextInput(
            std::string(UIText::controllerValueLabel),
            data.field(&RuleOutputEntry::controllerValue),
            std::string(UIText::controllerValuePrompt),
            sharedOptions<model::GenericByteV2, controllerValueOptions>(showTriggerValueOption),
            ContollerValueFormatter{});
    });
}

} // namespace

// Note rows run type, channel, note, velocity, delay. One flag governs both note and velocity, so
// their trigger options show together or not at all.
void NoteOnOffView(const OutputBinding& data, bool showTriggerChannelOption,
                   bool showTriggerNoteAndVelocityOption) {
    MyWrappingHStack(
        wrappingHStackSpacing, true, [&] { TypeView(data); },
        [&] { ChannelView(data, showTriggerChannelOption); },
        [&] { NoteView(data, showTriggerNoteAndVelocityOption); },
        [&] { VelocityView(data, showTriggerNoteAndVelocityOption); }, [&] { DelayView(data); });
}

// Control-change rows place controller and controller value between channel and delay, and one
// flag drives the options of both.
void ControlChangeView(const OutputBinding& data, bool showTriggerChannelOption,
                       bool showTriggerControlAndValueOption) {
    MyWrappingHStack(
        wrappingHStackSpacing, true, [&] { TypeView(data); },
        [&] { ChannelView(data, showTriggerChannelOption); },
        [&] { ControlView(data, showTriggerControlAndValueOption); },
        [&] { ControlValueView(data, showTriggerControlAndValueOption); },
        [&] { DelayView(data); });
}

// BankView gets no flag, so only the program value can be offered the trigger option; channel
// still follows its own flag.
void BankAndProgramChangeView(const OutputBinding& data, bool showTriggerChannelOption,
                              bool showTriggerProgramOption) {
    MyWrappingHStack(
        wrappingHStackSpacing, true, [&] { TypeView(data); },
        [&] { ChannelView(data, showTriggerChannelOption); }, [&] { BankView(data); },
        [&] { ProgramValueView(data, showTriggerProgramOption); }, [&] { DelayView(data); });
}

// Channel pressure takes only the channel flag: PressureValueView gets no trigger option.
void ChannelPressureView(const OutputBinding& data, bool showTriggerChannelOption) {
    MyWrappingHStack(
        wrappingHStackSpacing, true, [&] { TypeView(data); },
        [&] { ChannelView(data, showTriggerChannelOption); }, [&] { PressureValueView(data); },
        [&] { DelayView(data); });
}

// Same shape as the channel-pressure row, with the pitch value in the middle and no flag for it.
void PitchWheelView(const OutputBinding& data, bool showTriggerChannelOption) {
    MyWrappingHStack(
        wrappingHStackSpacing, true, [&] { TypeView(data); },
        [&] { ChannelView(data, showTriggerChannelOption); }, [&] { PitchValueView(data); },
        [&] { DelayView(data); });
}

// System exclusive rows still show a channel field driven by the flag, with the byte input between
// it and the delay.
void SystemExclusiveView(const OutputBinding& data, bool showTriggerChannelOption) {
    MyWrappingHStack(
        wrappingHStackSpacing, true, [&] { TypeView(data); },
        [&] { ChannelView(data, showTriggerChannelOption); }, [&] { SysExInput(data); },
        [&] { DelayView(data); });
}

} // namespace tessivane::editor
