#include "engine/RuleInternal.hpp"

namespace tessivane::engine {

namespace {

using Trigger = model::MessageBasedTriggerVariantsV2;
using Voice = model::VoiceCategoryTriggerVariantsV2;
using TriggerValue = model::TriggerValueV2;

// Pattern bits of a single condition "byte at `shift` equals the value, unless any".
void requireByte(MessagePattern& p, const TriggerValue& condition, int shift) {
    if (const auto* v = condition.getIf<TriggerValue::Value>()) {
        p.mask |= 0xFFu << shift;
        p.value |= std::uint32_t{v->value} << shift;
    }
}

bool holds(const TriggerValue& condition, Byte b) {
    const auto* v = condition.getIf<TriggerValue::Value>();
    return v == nullptr || v->value == b;
}

} // namespace

MessagePattern MessagePattern::of(const Trigger& variants) {
    if (variants.is<Trigger::Start>()) return {0xFF, 0xFA};
    if (variants.is<Trigger::Continue>()) return {0xFF, 0xFB};
    if (variants.is<Trigger::Stop>()) return {0xFF, 0xFC};

    const model::VoiceCategoryTriggerV2& voice = variants.get<Trigger::VoiceCategory>().trigger;
    MessagePattern p{0xF0, 0};
    if (const auto* c = voice.channel.getIf<TriggerValue::Value>()) {
        // The channel nibble of a status byte never exceeds 15.
        if (c->value > 0x0F) return never();
        p.mask |= 0x0F;
        p.value |= c->value;
    }
    voice.variants.visit([&](const auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, Voice::NoteOn>) {
            p.value |= 0x90;
            requireByte(p, kind.note, 8);
        } else if constexpr (std::is_same_v<K, Voice::NoteOff>) {
            p.value |= 0x80;
            requireByte(p, kind.note, 8);
        } else if constexpr (std::is_same_v<K, Voice::ControlChange>) {
            p.value |= 0xB0;
            requireByte(p, TriggerValue(TriggerValue::Value{kind.controller}), 8);
            requireByte(p, kind.value, 16);
        } else {
            p.value |= 0xC0;
            requireByte(p, kind.program, 8);
        }
    });
    return p;
}

bool matchesMessage(const Trigger& variants, Byte s, Byte d1, Byte d2) {
    if (variants.is<Trigger::Start>()) return s == 0xFA;
    if (variants.is<Trigger::Continue>()) return s == 0xFB;
    if (variants.is<Trigger::Stop>()) return s == 0xFC;

    const model::VoiceCategoryTriggerV2& voice = variants.get<Trigger::VoiceCategory>().trigger;
    if (!holds(voice.channel, static_cast<Byte>(s & 0x0F))) return false;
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
