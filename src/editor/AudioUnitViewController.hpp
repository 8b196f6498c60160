#pragma once
// The plug-in's principal class: the host's entry point makes one per instance. It
// creates the Audio Unit for the host (its factory operation), owns the editor model,
// and is where the editor's edits and send requests reach the unit's processor.
//
// This is the controller without its view: the view, the one-time connection of the
// unit to the model (logs, rule reloads on state changes) and its observers join it
// with the editor.
//
// Threads: createAudioUnitWithComponentDescription on any host thread; everything
// else on the main thread (the editor's).

#include "audio_unit/MIDITessivaneAUAudioUnit.hpp"
#include "editor/TessivaneModel.hpp"
#include "model/Rule.hpp"
#include "platform/au/AUError.hpp"
#include "platform/au/AUKeyValueObservation.hpp"
#include "platform/au/AUParameterTree.hpp"
#include "platform/au/AudioComponentDescription.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessivane::editor {

class AudioUnitViewController : public std::enable_shared_from_this<AudioUnitViewController> {
public:
    AudioUnitViewController() = default;
    AudioUnitViewController(const AudioUnitViewController&) = delete;
    AudioUnitViewController& operator=(const AudioUnitViewController&) = delete;

    TessivaneModel model;
    std::shared_ptr<audio_unit::MIDITessivaneAUAudioUnit> audioUnit;
    bool needsConnection = true;
    std::optional<platform::AUKeyValueObservation> observer;
    std::optional<platform::AUParameterObserverToken> parameterObserverToken;

    // Any host thread. The new unit (also kept as audioUnit), or null with the unit
    // initializer's error in `outError`; nothing is stored then.
    std::shared_ptr<audio_unit::MIDITessivaneAUAudioUnit>
    createAudioUnitWithComponentDescription(const platform::AudioComponentDescription& description,
                                            platform::AUError* outError);

    // Main thread: the model's rules become the processor's rules, each with a fresh
    // identity. Without a unit, nothing.
    void reloadRules();

    // Main thread, the editor's two callbacks. Each waits for a running render step
    // (barrier on the processor's queue). Without a unit, nothing.
    void sendRulesToAudioUnit(const std::vector<model::Rule>& rules);
    void sendInstantMessage(const model::RuleOutputVariantsV2& message);

    // Called (on the caller's thread) after sendRulesToAudioUnit replaced rules that
    // differ from the processor's; a reload echoed back unchanged calls nothing. The
    // Linux host uses it to tell the host that the project changed.
    std::function<void()> rulesDidChange;
};

} // namespace tessivane::editor
