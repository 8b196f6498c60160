/*
 * Instantiates the unit with options 0. On failure it returns null, copying the error out only
 * when outError is non-null. On success it hands the unit to audioUnitCreated before returning it.
 */
#include "audio_unit/MIDITessivaneAUAudioUnitFactory.hpp"

namespace tessivane::audio_unit {

std::shared_ptr<MIDITessivaneAUAudioUnit>
MIDITessivaneAUAudioUnitFactory::createAudioUnitWithComponentDescription(
    const platform::AudioComponentDescription& description, platform::AUError* outError) {
    platform::AUError error;
    auto unit =
        platform::AUAudioUnit::instantiate<MIDITessivaneAUAudioUnit>(description, 0, &error);
    if (!unit) {
        if (outError != nullptr) {
            *outError = error;
        }
        return nullptr;
    }
    audioUnitCreated(unit);
    return unit;
}

} // namespace tessivane::audio_unit
