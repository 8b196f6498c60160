#pragma once
// The factory operation of the plug-in's principal class, on its own: it makes the unit
// and needs nothing that draws. The view controller adopts it (it keeps the unit, as the
// editor may use it, and adds its connection step); the Linux host's plug-in binary,
// which carries no editor, makes its unit through this same operation.
//
// Threads: createAudioUnitWithComponentDescription on any host thread.

#include "audio_unit/EditorAccess.hpp"
#include "audio_unit/MIDITessivaneAUAudioUnit.hpp"
#include "platform/au/AUError.hpp"
#include "platform/au/AudioComponentDescription.hpp"

#include <memory>

namespace tessivane::audio_unit {

class MIDITessivaneAUAudioUnitFactory {
  public:
    MIDITessivaneAUAudioUnitFactory() = default;
    virtual ~MIDITessivaneAUAudioUnitFactory() = default;
    MIDITessivaneAUAudioUnitFactory(const MIDITessivaneAUAudioUnitFactory&) = delete;
    MIDITessivaneAUAudioUnitFactory& operator=(const MIDITessivaneAUAudioUnitFactory&) = delete;

    // The new unit for the host, or null with the unit initializer's error in
    // `outError`; nothing is handed to audioUnitCreated then.
    std::shared_ptr<MIDITessivaneAUAudioUnit>
    createAudioUnitWithComponentDescription(const platform::AudioComponentDescription& description,
                                            platform::AUError* outError);

  protected:
    // On the creating thread, with the new unit as the editor may use it.
    virtual void audioUnitCreated(std::shared_ptr<EditorAccess> /*unit*/) {}
};

} // namespace tessivane::audio_unit
