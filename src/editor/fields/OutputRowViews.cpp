// The output rows: kind and channel first, delay last, the kind's own fields between,
// laid out by the shared wrapping row sized to its content.

#include "editor/fields/OutputViews.hpp"
#include "editor/fields/SharedOptions.hpp"
#include "editor/logic/Formatters.hpp"
#include "editor/logic/LayoutConstants.hpp"
#include "editor/logic/OutputOptions.hpp"
#include "editor/logic/UIText.hpp"
#include "toolkit/MyPicker.hpp"
#include "toolkit/MyTextInput.hpp"
#include "toolkit/MyWrappingHStack.hpp"
#include "toolkit/Palette.hpp"

#include <imgui.h>

#include <string>
#include <utility>

namespace tessivane::editor {

using toolkit::inputColor;
using toolkit::MyWrappingHStack;
using toolkit::palette;

namespace {

// Only the control-change row shows these two.
void ControlView(const OutputBinding& data, bool showTriggerValueOption) {
    inputColor(palette().midi2dByteInput, [&] {
        toolkit::MyPicker(
            std::string(UIText::controllerLabel),
            sharedOptions<model::GenericByteV2, controllerOptions>(showTriggerValueOption),
            data.field(&RuleOutputEntry::controller));
    });
}

void ControlValueView(const OutputBinding& data, bool showTriggerValueOption) {
    inputColor(palette().midi3dByteInput, [&] {
        toolkit::MyTextInput(
            std::string(UIText::controllerValueLabel),
            data.field(&RuleOutputEntry::controllerValue),
            std::string(UIText::controllerValuePrompt),
            sharedOptions<model::GenericByteV2, controllerValueOptions>(showTriggerValueOption),
            ContollerValueFormatter{});
    });
}

// Every output row draws under one identity of its own, so that the state of its views
// (the wrapping row's measurements, an open list) does not depend on how many views the
// trigger row beside it drew, and survives a change of the output kind.
template <class... Views> void outputRow(Views&&... views) {
    ImGui::PushID("RuleOutputRow");
    MyWrappingHStack(wrappingHStackSpacing, true, std::forward<Views>(views)...);
    ImGui::PopID();
}

} // namespace

void NoteOnOffView(const OutputBinding& data, bool showTriggerChannelOption,
                   bool showTriggerNoteAndVelocityOption) {
    outputRow([&] { TypeView(data); }, [&] { ChannelView(data, showTriggerChannelOption); },
              [&] { NoteView(data, showTriggerNoteAndVelocityOption); },
              [&] { VelocityView(data, showTriggerNoteAndVelocityOption); },
              [&] { DelayView(data); });
}

void ControlChangeView(const OutputBinding& data, bool showTriggerChannelOption,
                       bool showTriggerControlAndValueOption) {
    outputRow([&] { TypeView(data); }, [&] { ChannelView(data, showTriggerChannelOption); },
              [&] { ControlView(data, showTriggerControlAndValueOption); },
              [&] { ControlValueView(data, showTriggerControlAndValueOption); },
              [&] { DelayView(data); });
}

void BankAndProgramChangeView(const OutputBinding& data, bool showTriggerChannelOption,
                              bool showTriggerProgramOption) {
    outputRow([&] { TypeView(data); }, [&] { ChannelView(data, showTriggerChannelOption); },
              [&] { BankView(data); }, [&] { ProgramValueView(data, showTriggerProgramOption); },
              [&] { DelayView(data); });
}

void ChannelPressureView(const OutputBinding& data, bool showTriggerChannelOption) {
    outputRow([&] { TypeView(data); }, [&] { ChannelView(data, showTriggerChannelOption); },
              [&] { PressureValueView(data); }, [&] { DelayView(data); });
}

void PitchWheelView(const OutputBinding& data, bool showTriggerChannelOption) {
    outputRow([&] { TypeView(data); }, [&] { ChannelView(data, showTriggerChannelOption); },
              [&] { PitchValueView(data); }, [&] { DelayView(data); });
}

void SystemExclusiveView(const OutputBinding& data, bool showTriggerChannelOption) {
    outputRow([&] { TypeView(data); }, [&] { ChannelView(data, showTriggerChannelOption); },
              [&] { SysExInput(data); }, [&] { DelayView(data); });
}

} // namespace tessivane::editor
