#pragma once
// The factory operation of the plug-in's principal class, on its own: it makes the unit
// and keeps it, and needs nothing that draws. The view controller adopts it (and adds
// its connection step); the Linux host's plug-in binary, which carries no editor, makes
// its unit through this same operation.
//
// Threads: createAudioUnitWithComponentDescription on any host thread.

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

    std::shared_ptr<MIDITessivaneAUAudioUnit> audioUnit;

    // The new unit (also kept as audioUnit, replacing any earlier one), or null with the
    // unit initializer's error in `outError`; nothing is stored then.
    std::shared_ptr<MIDITessivaneAUAudioUnit>
    createAudioUnitWithComponentDescription(const platform::AudioComponentDescription& description,
                                            platform::AUError* outError);

  protected:
    // On the creating thread, once audioUnit holds the new unit.
    virtual void audioUnitCreated() {}
};

} // namespace tessivane::audio_unit
