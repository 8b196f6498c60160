/*
 * Links the editor to the unit's processor. Creation keeps the new unit, and each later rule read
 * or write runs as a block on the processor's dispatch queue, with writes run as barriers.
 */
#include "editor/AudioUnitViewController.hpp"

namespace tessivane::editor {

std::shared_ptr<audio_unit::MIDITessivaneAUAudioUnit>
AudioUnitViewController::createAudioUnitWithComponentDescription(
    const platform::AudioComponentDescription& description, platform::AUError* outError) {
    platform::AUError error;
    auto unit = platform::AUAudioUnit::instantiate<audio_unit::MIDITessivaneAUAudioUnit>(description, 0, &error);
    if (!unit) {
        if (outError != nullptr) {
            *outError = error;
        }
        return nullptr;
    }
    // Kept only on success, so audioUnit stays as it was when creation fails.
    audioUnit = unit;
    return unit;
}

void AudioUnitViewController::reloadRules() {
    if (!audioUnit) {
        return;
    }
    auto& processor = audioUnit->processor;
    // Copies the processor's rules out inside the block; the elements with fresh ids are built
    // afterwards, outside it.
    const auto rules = processor.dispatchQueue.sync([&] { return processor.rules(); });
    model.setRules(loadedList(rules));
}

void AudioUnitViewController::sendRulesToAudioUnit(const std::vector<model::Rule>& rules) {
    if (!audioUnit) {
        return;
    }
    auto& processor = audioUnit->processor;
    const bool changed = processor.dispatchQueue.syncBarrier([&] {
        // Compared before setRules, inside the same block, so the answer describes exactly the
        // rules that were replaced.
        const bool differs = processor.rules() != rules;
        processor.setRules(rules);
        return differs;
    });
    if (changed && rulesDidChange) {
        rulesDidChange();
    }
}

void AudioUnitViewController::sendInstantMessage(const model::RuleOutputVariantsV2& message) {
    if (!audioUnit) {
        return;
    }
    auto& processor = audioUnit->processor;
    processor.dispatchQueue.syncBarrier([&] { processor.addInstantMessage(message); });
}

} // namespace tessivane::editor
