// Readers of the legacy element forms: the unnamed V2 rule and the V1 model. Same rules
// as the current format: every structure key required, one case key per union.

#include "Decoder.hpp"

namespace tessivane::model::coding {

// The single-value structures, stored as {"value": n}.
#define TESSIVANE_SINGLE_VALUE(T, Int)                                                             \
    std::optional<T> decode(Decoder& d, const Json& j, Tag<T>) {                                   \
        return decodeStruct<T>(d, j, #T, key<Int>("value"));                                       \
    }
// Each expansion defines the decode overload for one of these structures: an object whose one
// required key "value" is read as the given integer type, 16 bits for PitchV1 and 8 for the rest.
// #T stringifies the first argument, so an error names the structure itself, such as "ChannelV1".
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
    // The plain reading of a current-form element, with the required keys "output" and "trigger"
    // and the current types' decoders. It has no fallback, so the RuleV2 reader can try it first
    // without calling itself.
    return decodeStruct<RuleV2Helper>(d, j, "RuleV2Helper", key<RuleOutputV2>("output"),
                                      key<RuleTriggerV2>("trigger"));
}

// One element of a legacy bare array: the V2 form, else the V1 form converted. When
// both fail, the V1 attempt's error is the one reported.
std::optional<RuleV2> decode(Decoder& d, const Json& j, Tag<RuleV2>) {
    // The current form first: on success its two fields are moved into a RuleV2.
    if (auto v2 = decode(d, j, Tag<RuleV2Helper>{}))
        return RuleV2{std::move(v2->output), std::move(v2->trigger)};
    // Drops the error the failed V2 attempt left in the decoder, so that what the decoder holds
    // afterwards comes from the V1 attempt alone.
    d.clearError();
    auto v1 = decode(d, j, Tag<RuleV1>{});
    // The V1 attempt's error stays in the decoder for the caller.
    if (!v1) return std::nullopt;
    // A V1 rule that was read is converted to current values.
    return toV2(*v1);
}

// Same two keys as the current element but with V1 types, so a legacy element's keys alone do not
// tell the forms apart; the values under them decide which attempt succeeds.
std::optional<RuleV1> decode(Decoder& d, const Json& j, Tag<RuleV1>) {
    return decodeStruct<RuleV1>(d, j, "RuleV1", key<RuleOutputV1>("output"),
                                key<RuleTriggerV1>("trigger"));
}

std::optional<RuleOutputV1> decode(Decoder& d, const Json& j, Tag<RuleOutputV1>) {
    return decodeStruct<RuleOutputV1>(d, j, "RuleOutputV1", key<RuleOutputVariantsV1>("message"),
                                      key<DelayV1>("delay"));
}

// A signed 64-bit count of milliseconds under "ms", copied unchanged when the rule is converted.
std::optional<DelayV1> decode(Decoder& d, const Json& j, Tag<DelayV1>) {
    return decodeStruct<DelayV1>(d, j, "DelayV1", key<std::int64_t>("ms"));
}

// A union object is read by its one case key, here "Prime" or "Shortcut"; the types given to
// payload are the case structure's fields in declaration order, here the single message or
// shortcut.
std::optional<RuleOutputVariantsV1> decode(Decoder& d, const Json& j, Tag<RuleOutputVariantsV1>) {
    using V = RuleOutputVariantsV1;
    return decodeUnion<V>(d, j, "RuleOutputVariantsV1",
                          {{"Prime", payload<V, V::Prime, MIDIMessageV1>},
                           {"Shortcut", payload<V, V::Shortcut, ShortcutVariantsV1>}});
}

// Seven cases, and each channel here is a ChannelV1 object. The payload types follow each case
// structure's fields, for example NoteOff's channel, note and velocity.
std::optional<MIDIMessageV1> decode(Decoder& d, const Json& j, Tag<MIDIMessageV1>) {
    using M = MIDIMessageV1;
    return decodeUnion<M>(
        d, j, "MIDIMessageV1",
        {{"NoteOff", payload<M, M::NoteOff, ChannelV1, NoteV1, VelocityV1>},
         {"NoteOn", payload<M, M::NoteOn, ChannelV1, NoteV1, VelocityV1>},
         {"ControlChange",
          payload<M, M::ControlChange, ChannelV1, ControllerV1, ControllerValueV1>},
         {"ProgramChange", payload<M, M::ProgramChange, ChannelV1, ProgramV1>},
         {"ChannelPressure", payload<M, M::ChannelPressure, ChannelV1, PressureV1>},
         {"PitchWheel", payload<M, M::PitchWheel, ChannelV1, PitchV1>},
         {"SystemExclusive", payload<M, M::SystemExclusive, Bytes>}});
}

// Its one case shares the name "ProgramChange" with a MIDI message case but also carries a bank;
// conversion makes it the current ProgramChange output.
std::optional<ShortcutVariantsV1> decode(Decoder& d, const Json& j, Tag<ShortcutVariantsV1>) {
    using S = ShortcutVariantsV1;
    return decodeUnion<S>(
        d, j, "ShortcutVariantsV1",
        {{"ProgramChange", payload<S, S::ProgramChange, ChannelV1, BankV1, ProgramV1>}});
}

// OnLoad takes no payload types, as its case holds no fields.
std::optional<RuleTriggerV1> decode(Decoder& d, const Json& j, Tag<RuleTriggerV1>) {
    using T = RuleTriggerV1;
    return decodeUnion<T>(d, j, "RuleTriggerV1",
                          {{"OnLoad", payload<T, T::OnLoad>},
                           {"MessageBased", payload<T, T::MessageBased, MessageBasedTriggerV1>}});
}

std::optional<MessageBasedTriggerV1> decode(Decoder& d, const Json& j, Tag<MessageBasedTriggerV1>) {
    return decodeStruct<MessageBasedTriggerV1>(d, j, "MessageBasedTriggerV1",
                                               key<MesageBasedTriggerVariantsV1>("variants"),
                                               key<PassThroughV1>("passTrough"));
}

// Only VoiceCategory carries a payload; Start, Stop and Continue are bare cases.
std::optional<MesageBasedTriggerVariantsV1> decode(Decoder& d, const Json& j,
                                                   Tag<MesageBasedTriggerVariantsV1>) {
    using V = MesageBasedTriggerVariantsV1;
    return decodeUnion<V>(d, j, "MesageBasedTriggerVariantsV1",
                          {{"VoiceCategory", payload<V, V::VoiceCategory, VoiceCategoryTriggerV1>},
                           {"Start", payload<V, V::Start>},
                           {"Stop", payload<V, V::Stop>},
                           {"Continue", payload<V, V::Continue>}});
}

std::optional<VoiceCategoryTriggerV1> decode(Decoder& d, const Json& j,
                                             Tag<VoiceCategoryTriggerV1>) {
    return decodeStruct<VoiceCategoryTriggerV1>(d, j, "VoiceCategoryTriggerV1",
                                                key<VoiceCategoryTriggerVariantsV1>("variants"),
                                                key<TriggerChannelV1>("channel"));
}

std::optional<VoiceCategoryTriggerVariantsV1> decode(Decoder& d, const Json& j,
                                                     Tag<VoiceCategoryTriggerVariantsV1>) {
    using V = VoiceCategoryTriggerVariantsV1;
    // The ControlChange case fixes the controller number, while its value may be a given one or
    // any.
    return decodeUnion<V>(
        d, j, "VoiceCategoryTriggerVariantsV1",
        {{"NoteOn", payload<V, V::NoteOn, TriggerNoteV1>},
         {"NoteOff", payload<V, V::NoteOff, TriggerNoteV1>},
         {"ControlChange", payload<V, V::ControlChange, ControllerV1, TriggerControllerValueV1>}});
}

std::optional<TriggerChannelV1> decode(Decoder& d, const Json& j, Tag<TriggerChannelV1>) {
    using C = TriggerChannelV1;
    // A bare number here, unlike every other channel of the V1 form.
    return decodeUnion<C>(d, j, "TriggerChannelV1",
                          {{"Channel", payload<C, C::Channel, std::uint8_t>},
                           {"AnyChannel", payload<C, C::AnyChannel>}});
}

// AnyNote has no payload and becomes AnyValue on conversion.
std::optional<TriggerNoteV1> decode(Decoder& d, const Json& j, Tag<TriggerNoteV1>) {
    using N = TriggerNoteV1;
    return decodeUnion<N>(
        d, j, "TriggerNoteV1",
        {{"Note", payload<N, N::Note, NoteV1>}, {"AnyNote", payload<N, N::AnyNote>}});
}

std::optional<TriggerControllerValueV1> decode(Decoder& d, const Json& j,
                                               Tag<TriggerControllerValueV1>) {
    using V = TriggerControllerValueV1;
    return decodeUnion<V>(d, j, "TriggerControllerValueV1",
                          {{"Value", payload<V, V::Value, ControllerValueV1>},
                           {"AnyValue", payload<V, V::AnyValue>}});
}

// Three bare cases; the chosen one is mapped to the PassThroughV2 case of the same name.
std::optional<PassThroughV1> decode(Decoder& d, const Json& j, Tag<PassThroughV1>) {
    using P = PassThroughV1;
    return decodeUnion<P>(d, j, "PassThroughV1",
                          {{"PassThrough", payload<P, P::PassThrough>},
                           {"EatMatching", payload<P, P::EatMatching>},
                           {"EatNonMatching", payload<P, P::EatNonMatching>}});
}

} // namespace tessivane::model::coding
