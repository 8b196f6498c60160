/*
 * Decides from a stored trigger alone whether a MIDI event with status s and data bytes d1, d2
 * fires it, as a reference for the processor's tables. Transport triggers compare the whole status
 * byte; voice triggers split it into channel and kind and then test the data bytes, where a
 * condition with no concrete value accepts any byte.
 */
#include "support/engine/ReferenceMatching.hpp"

#include <type_traits>

namespace tessivane::engine {

namespace {

using Trigger = model::MessageBasedTriggerVariantsV2;
using Voice = model::VoiceCategoryTriggerVariantsV2;
using TriggerValue = model::TriggerValueV2;

bool holds(const TriggerValue& condition, Byte b) {
    const auto* v = condition.getIf<TriggerValue::Value>();
    return v == nullptr || v->value == b;
}

} // namespace

bool matchesMessage(const Trigger& variants, Byte s, Byte d1, Byte d2) {
    if (variants.is<Trigger::Start>()) return s == 0xFA;
    if (variants.is<Trigger::Continue>()) return s == 0xFB;
    if (variants.is<Trigger::Stop>()) return s == 0xFC;

    // Anything that is not Start, Continue or Stop is read here as the voice-category alternative.
    const model::VoiceCategoryTriggerV2& voice = variants.get<Trigger::VoiceCategory>().trigger;
    if (!holds(voice.channel, static_cast<Byte>(s & 0x0F))) return false;
    // For s = 0x93 the channel is 3 and the kind 0x90, a note-on.
    const Byte kind = s & 0xF0;
    return voice.variants.visit([&](const auto& v) {
        using K = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<K, Voice::NoteOn>) {
            // Velocity is never looked at: a note-on with velocity 0 is a note-on here.
            return kind == 0x90 && holds(v.note, d1);
        } else if constexpr (std::is_same_v<K, Voice::NoteOff>) {
            return kind == 0x80 && holds(v.note, d1);
        } else if constexpr (std::is_same_v<K, Voice::ControlChange>) {
            return kind == 0xB0 && v.controller == d1 && holds(v.value, d2);
        } else {
            return kind == 0xC0 && holds(v.program, d1);
        }
    });
}

} // namespace tessivane::engine
