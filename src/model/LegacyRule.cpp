/*
 * Turns first-generation rule values into current ones and names the elements of a legacy array.
 * The file-local convert overloads each map one V1 union to its V2 counterpart case by case,
 * checking all but one case and taking the remaining one as the fallback. The two toV2 members are
 * built from them, and toV2(RuleV1) joins output, trigger and delay. convertLegacyRules then names
 * each element by its position.
 */
#include "LegacyRule.hpp"

#include <string>
#include <type_traits>

namespace tessivane::model {

namespace {

// Wraps a byte as the Value case of GenericByteV2, the form the converted data bytes take.
GenericByteV2 value(std::uint8_t b) {
    return GenericByteV2::Value{b};
}

// Builds a Protocol output: a status with the V1 channel as a fixed channel, then one or two data
// bytes. An empty data2 leaves the second byte out, as program change and channel pressure carry
// only one.
RuleOutputVariantsV2 withChannel(StatusV2 status, ChannelV1 channel, std::uint8_t data1,
                                 std::optional<std::uint8_t> data2) {
    std::optional<GenericByteV2> second;
    if (data2) second = value(*data2);
    return RuleOutputVariantsV2::Protocol{
        StatusByteV2::WithChannel{status, RuleOutputChannelV2::Value{channel.value}}, value(data1),
        second};
}

RuleOutputVariantsV2 convert(const MIDIMessageV1& message) {
    using M = MIDIMessageV1;
    // The if constexpr chain picks a branch per case type at compile time; the final else takes
    // SystemExclusive, the only case left, and copies its bytes.
    return message.visit([](const auto& m) -> RuleOutputVariantsV2 {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, M::NoteOff>) {
            return withChannel(StatusV2::noteOff, m.channel, m.note.value, m.velocity.value);
        } else if constexpr (std::is_same_v<T, M::NoteOn>) {
            return withChannel(StatusV2::noteOn, m.channel, m.note.value, m.velocity.value);
        } else if constexpr (std::is_same_v<T, M::ControlChange>) {
            return withChannel(StatusV2::CC, m.channel, m.controller.value, m.value.value);
        } else if constexpr (std::is_same_v<T, M::ProgramChange>) {
            return withChannel(StatusV2::programChange, m.channel, m.program.value, std::nullopt);
        } else if constexpr (std::is_same_v<T, M::ChannelPressure>) {
            return withChannel(StatusV2::channelPressure, m.channel, m.pressure.value,
                               std::nullopt);
        } else if constexpr (std::is_same_v<T, M::PitchWheel>) {
            // Least significant 7 bits first, as a pitch-bend message sends them; the two
            // highest bits of the 16 are not part of a 14-bit value and are dropped.
            const auto w = m.pitch.value;
            // For a pitch of 8192 (0x2000): data1 = 0x2000 & 0x7F = 0 and data2 = (8192 >> 7) &
            // 0x7F = 64.
            return withChannel(StatusV2::pitchWheel, m.channel, static_cast<std::uint8_t>(w & 0x7F),
                               static_cast<std::uint8_t>((w >> 7) & 0x7F));
        } else {
            return RuleOutputVariantsV2::SystemExclusive{m.bytes};
        }
    });
}

// PassThrough is the case left after the two checks, so it is the fallback.
PassThroughV2 convert(const PassThroughV1& p) {
    if (p.is<PassThroughV1::EatMatching>()) return PassThroughV2::EatMatching{};
    if (p.is<PassThroughV1::EatNonMatching>()) return PassThroughV2::EatNonMatching{};
    return PassThroughV2::PassThrough{};
}

// The channel, note and controller-value unions all map onto the one TriggerValueV2: a concrete
// number becomes Value, and the Any case becomes AnyValue.
TriggerValueV2 convert(const TriggerChannelV1& c) {
    if (const auto* ch = c.getIf<TriggerChannelV1::Channel>())
        return TriggerValueV2::Value{ch->channel};
    return TriggerValueV2::AnyValue{};
}

TriggerValueV2 convert(const TriggerNoteV1& n) {
    if (const auto* note = n.getIf<TriggerNoteV1::Note>())
        return TriggerValueV2::Value{note->note.value};
    return TriggerValueV2::AnyValue{};
}

TriggerValueV2 convert(const TriggerControllerValueV1& v) {
    if (const auto* x = v.getIf<TriggerControllerValueV1::Value>())
        return TriggerValueV2::Value{x->value.value};
    return TriggerValueV2::AnyValue{};
}

VoiceCategoryTriggerVariantsV2 convert(const VoiceCategoryTriggerVariantsV1& v) {
    using V1 = VoiceCategoryTriggerVariantsV1;
    using V2 = VoiceCategoryTriggerVariantsV2;
    if (const auto* on = v.getIf<V1::NoteOn>()) return V2::NoteOn{convert(on->note)};
    if (const auto* off = v.getIf<V1::NoteOff>()) return V2::NoteOff{convert(off->note)};
    // ControlChange is the one case left after NoteOn and NoteOff; its controller number is copied
    // bare.
    const auto& cc = v.get<V1::ControlChange>();
    return V2::ControlChange{cc.controller.value, convert(cc.value)};
}

MessageBasedTriggerVariantsV2 convert(const MesageBasedTriggerVariantsV1& v) {
    using V1 = MesageBasedTriggerVariantsV1;
    using V2 = MessageBasedTriggerVariantsV2;
    // Converts both halves of the voice trigger: its variants and its channel filter.
    if (const auto* voice = v.getIf<V1::VoiceCategory>())
        return V2::VoiceCategory{VoiceCategoryTriggerV2{convert(voice->trigger.variants),
                                                        convert(voice->trigger.channel)}};
    if (v.is<V1::Start>()) return V2::Start{};
    if (v.is<V1::Stop>()) return V2::Stop{};
    return V2::Continue{};
}

} // namespace

RuleOutputVariantsV2 RuleOutputVariantsV1::toV2() const {
    if (const auto* prime = getIf<Prime>()) return convert(prime->message);
    // Shortcut is the only other output case, and ProgramChange is its only case. The bank is
    // copied as a plain byte, while the program is wrapped as a GenericByteV2 value.
    const auto& pc = get<Shortcut>().shortcut.get<ShortcutVariantsV1::ProgramChange>();
    return RuleOutputVariantsV2::ProgramChange{RuleOutputChannelV2::Value{pc.channel.value},
                                               pc.bank.value, value(pc.program.value)};
}

MessageBasedTriggerV2 MessageBasedTriggerV1::toV2() const {
    return MessageBasedTriggerV2{convert(variants), convert(passTrough)};
}

RuleV2 toV2(const RuleV1& rule) {
    // Starts as OnLoad and is replaced only for a message-based trigger.
    RuleTriggerV2 trigger = RuleTriggerV2::OnLoad{};
    if (const auto* mb = rule.trigger.getIf<RuleTriggerV1::MessageBased>())
        trigger = RuleTriggerV2::MessageBased{mb->trigger.toV2()};
    return RuleV2{RuleOutputV2{rule.output.message.toV2(), DelayV2{rule.output.delay.ms}},
                  std::move(trigger)};
}

std::vector<Rule> convertLegacyRules(const std::vector<RuleV2>& rules) {
    std::vector<Rule> result;
    result.reserve(rules.size());
    // Names count from one: element 0 becomes "Message #1", and element 9 becomes "Message #10".
    for (std::size_t i = 0; i < rules.size(); ++i)
        result.push_back(Rule{rules[i].output, rules[i].trigger,
                              std::string(ruleNamePrefix) + std::to_string(i + 1)});
    return result;
}

} // namespace tessivane::model
