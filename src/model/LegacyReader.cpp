// Readers of the legacy element forms: the unnamed V2 rule and the V1 model. Same rules
// as the current format: every structure key required, one case key per union.

#include "Decoder.hpp"

namespace tessivane::model::coding {

namespace {

// The single-value structures, stored as {"value": n}.
template <class T, class Int>
std::optional<T> decodeSingleValue(Decoder& d, const Json& j, std::string_view typeName) {
    if (!requireObject(d, j, typeName)) return std::nullopt;
    auto v = field<Int>(d, j, "value");
    if (!v) return std::nullopt;
    return T{*v};
}

} // namespace

#define TESSIVANE_SINGLE_VALUE(T, Int)                                                             \
    std::optional<T> decode(Decoder& d, const Json& j, Tag<T>) {                                   \
        return decodeSingleValue<T, Int>(d, j, #T);                                                \
    }
TESSIVANE_SINGLE_VALUE(ChannelV1, std::uint8_t)
TESSIVANE_SINGLE_VALUE(NoteV1, std::uint8_t)
TESSIVANE_SINGLE_VALUE(VelocityV1, std::uint8_t)
TESSIVANE_SINGLE_VALUE(ControllerV1, std::uint8_t)
TESSIVANE_SINGLE_VALUE(ControllerValueV1, std::uint8_t)
TESSIVANE_SINGLE_VALUE(ProgramV1, std::uint8_t)
TESSIVANE_SINGLE_VALUE(PressureV1, std::uint8_t)
TESSIVANE_SINGLE_VALUE(BankV1, std::uint8_t)
TESSIVANE_SINGLE_VALUE(PitchV1, std::uint16_t)
#undef TESSIVANE_SINGLE_VALUE

std::optional<RuleV2Helper> decode(Decoder& d, const Json& j, Tag<RuleV2Helper>) {
    if (!requireObject(d, j, "RuleV2Helper")) return std::nullopt;
    auto output = field<RuleOutputV2>(d, j, "output");
    if (!output) return std::nullopt;
    auto trigger = field<RuleTriggerV2>(d, j, "trigger");
    if (!trigger) return std::nullopt;
    return RuleV2Helper{std::move(*output), std::move(*trigger)};
}

// One element of a legacy bare array: the V2 form, else the V1 form converted. When
// both fail, the V1 attempt's error is the one reported.
std::optional<RuleV2> decode(Decoder& d, const Json& j, Tag<RuleV2>) {
    if (auto v2 = decode(d, j, Tag<RuleV2Helper>{}))
        return RuleV2{std::move(v2->output), std::move(v2->trigger)};
    d.clearError();
    auto v1 = decode(d, j, Tag<RuleV1>{});
    if (!v1) return std::nullopt;
    return toV2(*v1);
}

std::optional<RuleV1> decode(Decoder& d, const Json& j, Tag<RuleV1>) {
    if (!requireObject(d, j, "RuleV1")) return std::nullopt;
    auto output = field<RuleOutputV1>(d, j, "output");
    if (!output) return std::nullopt;
    auto trigger = field<RuleTriggerV1>(d, j, "trigger");
    if (!trigger) return std::nullopt;
    return RuleV1{std::move(*output), std::move(*trigger)};
}

std::optional<RuleOutputV1> decode(Decoder& d, const Json& j, Tag<RuleOutputV1>) {
    if (!requireObject(d, j, "RuleOutputV1")) return std::nullopt;
    auto message = field<RuleOutputVariantsV1>(d, j, "message");
    if (!message) return std::nullopt;
    auto delay = field<DelayV1>(d, j, "delay");
    if (!delay) return std::nullopt;
    return RuleOutputV1{std::move(*message), *delay};
}

std::optional<DelayV1> decode(Decoder& d, const Json& j, Tag<DelayV1>) {
    if (!requireObject(d, j, "DelayV1")) return std::nullopt;
    auto ms = field<std::int64_t>(d, j, "ms");
    if (!ms) return std::nullopt;
    return DelayV1{*ms};
}

std::optional<RuleOutputVariantsV1> decode(Decoder& d, const Json& j, Tag<RuleOutputVariantsV1>) {
    using V = RuleOutputVariantsV1;
    auto c = findCase(d, j, "RuleOutputVariantsV1", {"Prime", "Shortcut"});
    if (!c) return std::nullopt;
    auto scope = d.at(c->key);
    if (c->index == 0) {
        auto message = field<MIDIMessageV1>(d, *c->payload, "_0");
        if (!message) return std::nullopt;
        return V(V::Prime{std::move(*message)});
    }
    auto shortcut = field<ShortcutVariantsV1>(d, *c->payload, "_0");
    if (!shortcut) return std::nullopt;
    return V(V::Shortcut{*shortcut});
}

namespace {

// The three-item messages: channel, then two single-value structures.
template <class Case, class A, class B>
std::optional<MIDIMessageV1> decodeThree(Decoder& d, const Json& p) {
    auto channel = field<ChannelV1>(d, p, "_0");
    if (!channel) return std::nullopt;
    auto a = field<A>(d, p, "_1");
    if (!a) return std::nullopt;
    auto b = field<B>(d, p, "_2");
    if (!b) return std::nullopt;
    return MIDIMessageV1(Case{*channel, *a, *b});
}

template <class Case, class A> std::optional<MIDIMessageV1> decodeTwo(Decoder& d, const Json& p) {
    auto channel = field<ChannelV1>(d, p, "_0");
    if (!channel) return std::nullopt;
    auto a = field<A>(d, p, "_1");
    if (!a) return std::nullopt;
    return MIDIMessageV1(Case{*channel, *a});
}

} // namespace

std::optional<MIDIMessageV1> decode(Decoder& d, const Json& j, Tag<MIDIMessageV1>) {
    using M = MIDIMessageV1;
    auto c = findCase(d, j, "MIDIMessageV1",
                      {"NoteOff", "NoteOn", "ControlChange", "ProgramChange", "ChannelPressure",
                       "PitchWheel", "SystemExclusive"});
    if (!c) return std::nullopt;
    auto scope = d.at(c->key);
    const Json& p = *c->payload;
    switch (c->index) {
    case 0:
        return decodeThree<M::NoteOff, NoteV1, VelocityV1>(d, p);
    case 1:
        return decodeThree<M::NoteOn, NoteV1, VelocityV1>(d, p);
    case 2:
        return decodeThree<M::ControlChange, ControllerV1, ControllerValueV1>(d, p);
    case 3:
        return decodeTwo<M::ProgramChange, ProgramV1>(d, p);
    case 4:
        return decodeTwo<M::ChannelPressure, PressureV1>(d, p);
    case 5:
        return decodeTwo<M::PitchWheel, PitchV1>(d, p);
    default: {
        auto bytes = field<Bytes>(d, p, "_0");
        if (!bytes) return std::nullopt;
        return M(M::SystemExclusive{std::move(*bytes)});
    }
    }
}

std::optional<ShortcutVariantsV1> decode(Decoder& d, const Json& j, Tag<ShortcutVariantsV1>) {
    auto c = findCase(d, j, "ShortcutVariantsV1", {"ProgramChange"});
    if (!c) return std::nullopt;
    auto scope = d.at(c->key);
    auto channel = field<ChannelV1>(d, *c->payload, "_0");
    if (!channel) return std::nullopt;
    auto bank = field<BankV1>(d, *c->payload, "_1");
    if (!bank) return std::nullopt;
    auto program = field<ProgramV1>(d, *c->payload, "_2");
    if (!program) return std::nullopt;
    return ShortcutVariantsV1(ShortcutVariantsV1::ProgramChange{*channel, *bank, *program});
}

std::optional<RuleTriggerV1> decode(Decoder& d, const Json& j, Tag<RuleTriggerV1>) {
    auto c = findCase(d, j, "RuleTriggerV1", {"OnLoad", "MessageBased"});
    if (!c) return std::nullopt;
    if (c->index == 0) return RuleTriggerV1(RuleTriggerV1::OnLoad{});
    auto scope = d.at(c->key);
    auto t = field<MessageBasedTriggerV1>(d, *c->payload, "_0");
    if (!t) return std::nullopt;
    return RuleTriggerV1(RuleTriggerV1::MessageBased{std::move(*t)});
}

std::optional<MessageBasedTriggerV1> decode(Decoder& d, const Json& j, Tag<MessageBasedTriggerV1>) {
    if (!requireObject(d, j, "MessageBasedTriggerV1")) return std::nullopt;
    auto variants = field<MesageBasedTriggerVariantsV1>(d, j, "variants");
    if (!variants) return std::nullopt;
    auto pass = field<PassThroughV1>(d, j, "passTrough");
    if (!pass) return std::nullopt;
    return MessageBasedTriggerV1{std::move(*variants), *pass};
}

std::optional<MesageBasedTriggerVariantsV1> decode(Decoder& d, const Json& j,
                                                   Tag<MesageBasedTriggerVariantsV1>) {
    using V = MesageBasedTriggerVariantsV1;
    auto c = findCase(d, j, "MesageBasedTriggerVariantsV1",
                      {"VoiceCategory", "Start", "Stop", "Continue"});
    if (!c) return std::nullopt;
    switch (c->index) {
    case 1:
        return V(V::Start{});
    case 2:
        return V(V::Stop{});
    case 3:
        return V(V::Continue{});
    default:
        break;
    }
    auto scope = d.at(c->key);
    auto t = field<VoiceCategoryTriggerV1>(d, *c->payload, "_0");
    if (!t) return std::nullopt;
    return V(V::VoiceCategory{std::move(*t)});
}

std::optional<VoiceCategoryTriggerV1> decode(Decoder& d, const Json& j,
                                             Tag<VoiceCategoryTriggerV1>) {
    if (!requireObject(d, j, "VoiceCategoryTriggerV1")) return std::nullopt;
    auto variants = field<VoiceCategoryTriggerVariantsV1>(d, j, "variants");
    if (!variants) return std::nullopt;
    auto channel = field<TriggerChannelV1>(d, j, "channel");
    if (!channel) return std::nullopt;
    return VoiceCategoryTriggerV1{*variants, *channel};
}

std::optional<VoiceCategoryTriggerVariantsV1> decode(Decoder& d, const Json& j,
                                                     Tag<VoiceCategoryTriggerVariantsV1>) {
    using V = VoiceCategoryTriggerVariantsV1;
    auto c =
        findCase(d, j, "VoiceCategoryTriggerVariantsV1", {"NoteOn", "NoteOff", "ControlChange"});
    if (!c) return std::nullopt;
    auto scope = d.at(c->key);
    if (c->index == 2) {
        auto controller = field<ControllerV1>(d, *c->payload, "_0");
        if (!controller) return std::nullopt;
        auto value = field<TriggerControllerValueV1>(d, *c->payload, "_1");
        if (!value) return std::nullopt;
        return V(V::ControlChange{*controller, *value});
    }
    auto note = field<TriggerNoteV1>(d, *c->payload, "_0");
    if (!note) return std::nullopt;
    if (c->index == 0) return V(V::NoteOn{*note});
    return V(V::NoteOff{*note});
}

std::optional<TriggerChannelV1> decode(Decoder& d, const Json& j, Tag<TriggerChannelV1>) {
    auto c = findCase(d, j, "TriggerChannelV1", {"Channel", "AnyChannel"});
    if (!c) return std::nullopt;
    if (c->index == 1) return TriggerChannelV1(TriggerChannelV1::AnyChannel{});
    auto scope = d.at(c->key);
    // A bare number here, unlike every other channel of the V1 form.
    auto channel = field<std::uint8_t>(d, *c->payload, "_0");
    if (!channel) return std::nullopt;
    return TriggerChannelV1(TriggerChannelV1::Channel{*channel});
}

std::optional<TriggerNoteV1> decode(Decoder& d, const Json& j, Tag<TriggerNoteV1>) {
    auto c = findCase(d, j, "TriggerNoteV1", {"Note", "AnyNote"});
    if (!c) return std::nullopt;
    if (c->index == 1) return TriggerNoteV1(TriggerNoteV1::AnyNote{});
    auto scope = d.at(c->key);
    auto note = field<NoteV1>(d, *c->payload, "_0");
    if (!note) return std::nullopt;
    return TriggerNoteV1(TriggerNoteV1::Note{*note});
}

std::optional<TriggerControllerValueV1> decode(Decoder& d, const Json& j,
                                               Tag<TriggerControllerValueV1>) {
    auto c = findCase(d, j, "TriggerControllerValueV1", {"Value", "AnyValue"});
    if (!c) return std::nullopt;
    if (c->index == 1) return TriggerControllerValueV1(TriggerControllerValueV1::AnyValue{});
    auto scope = d.at(c->key);
    auto value = field<ControllerValueV1>(d, *c->payload, "_0");
    if (!value) return std::nullopt;
    return TriggerControllerValueV1(TriggerControllerValueV1::Value{*value});
}

std::optional<PassThroughV1> decode(Decoder& d, const Json& j, Tag<PassThroughV1>) {
    using P = PassThroughV1;
    auto c = findCase(d, j, "PassThroughV1", {"PassThrough", "EatMatching", "EatNonMatching"});
    if (!c) return std::nullopt;
    switch (c->index) {
    case 0:
        return P(P::PassThrough{});
    case 1:
        return P(P::EatMatching{});
    default:
        return P(P::EatNonMatching{});
    }
}

} // namespace tessivane::model::coding
