// Readers of the current value types. Structures read their keys in the written order
// and stop at the first failure; unions accept exactly one case key.

#include "Decoder.hpp"

namespace tessivane::model::coding {

// Rules are read in order, each under its index in the coding path, and reading stops at the first
// rule that fails. One bad rule therefore fails the whole list instead of being skipped. An empty
// array yields an empty vector.
std::optional<std::vector<Rule>> decode(Decoder& d, const Json& j, Tag<std::vector<Rule>>) {
    return decodeArray<Rule>(d, j, "Rule");
}

// Only "rules" is looked up, so other keys in the document object are ignored. A missing "rules"
// is reported as keyNotFound with the path "rules".
std::optional<PluginDataV3> decode(Decoder& d, const Json& j, Tag<PluginDataV3>) {
    return decodeStruct<PluginDataV3>(d, j, "PluginDataV3", key<std::vector<Rule>>("rules"));
}

// The current document alone; readPluginData adds the legacy fallback.
std::optional<PluginData> decode(Decoder& d, const Json& j, Tag<PluginData>) {
    // On failure the decoder still holds the first error, for the caller to take.
    auto v3 = decode(d, j, Tag<PluginDataV3>{});
    if (!v3) return std::nullopt;
    return PluginData{std::move(v3->rules)};
}

// The keys are read in this order and their values build Rule in the same order, so the list must
// follow Rule's member order. When several keys are bad, the error reported is the one for
// "output", because it is read first.
std::optional<Rule> decode(Decoder& d, const Json& j, Tag<Rule>) {
    return decodeStruct<Rule>(d, j, "Rule", key<RuleOutputV2>("output"),
                              key<RuleTriggerV2>("trigger"), key<Text>("name"));
}

std::optional<RuleOutputV2> decode(Decoder& d, const Json& j, Tag<RuleOutputV2>) {
    return decodeStruct<RuleOutputV2>(d, j, "RuleOutputV2", key<RuleOutputVariantsV2>("message"),
                                      key<DelayV2>("delay"));
}

// Delay is read as Int64, so 250 and 250.0 both give 250, while 2.5 fails as dataCorrupted.
std::optional<DelayV2> decode(Decoder& d, const Json& j, Tag<DelayV2>) {
    return decodeStruct<DelayV2>(d, j, "DelayV2", key<std::int64_t>("ms"));
}

namespace {

// The one optional value of the format: "_2" missing or null both mean absent.
std::optional<RuleOutputVariantsV2> protocol(Decoder& d, const Json& p) {
    auto status = field<StatusByteV2>(d, p, "_0");
    if (!status) return std::nullopt;
    auto data1 = field<GenericByteV2>(d, p, "_1");
    if (!data1) return std::nullopt;
    std::optional<GenericByteV2> data2;
    // findCase has already checked that the payload is an object, so get_ref cannot throw here.
    const auto& members = p.get_ref<const Json::object_t&>();
    if (const auto it = members.find("_2"); it != members.end() && !it->second.is_null()) {
        // The named scope keeps "_2" on the path while data2 is read, so its errors end in "._2".
        // A discarded temporary would pop the entry before decode ran.
        auto key = d.at(std::string_view(it->first));
        data2 = decode(d, it->second, Tag<GenericByteV2>{});
        if (!data2) return std::nullopt;
    }
    // data2 stays empty when "_2" is absent or null.
    return RuleOutputVariantsV2::Protocol{std::move(*status), *data1, data2};
}

} // namespace

// Protocol has its own reader because of its optional third member. The other cases use positional
// payloads, e.g. {"SystemExclusive": {"_0": [1, 2, 3]}}.
std::optional<RuleOutputVariantsV2> decode(Decoder& d, const Json& j, Tag<RuleOutputVariantsV2>) {
    using M = RuleOutputVariantsV2;
    return decodeUnion<M>(
        d, j, "RuleOutputVariantsV2",
        {{"Protocol", protocol},
         {"ProgramChange", payload<M, M::ProgramChange, RuleOutputChannelV2, Byte, GenericByteV2>},
         {"SystemExclusive", payload<M, M::SystemExclusive, Bytes>}});
}

// Both cases store the status as "_0"; only WithChannel also needs a channel under "_1".
std::optional<StatusByteV2> decode(Decoder& d, const Json& j, Tag<StatusByteV2>) {
    using S = StatusByteV2;
    return decodeUnion<S>(
        d, j, "StatusByteV2",
        {{"JustStatus", payload<S, S::JustStatus, StatusV2>},
         {"WithChannel", payload<S, S::WithChannel, StatusV2, RuleOutputChannelV2>}});
}

std::optional<StatusV2> decode(Decoder& d, const Json& j, Tag<StatusV2>) {
    // The number is first range-checked as a byte but reported under the name StatusV2, so 300
    // gives "does not fit in StatusV2". statusV2FromNumber then rejects in-range bytes that have
    // no StatusV2 case.
    auto n = decodeInteger<Byte>(d, j, "StatusV2");
    if (!n) return std::nullopt;
    if (auto s = statusV2FromNumber(*n)) return s;
    return d.fail(DecodingErrorKind::dataCorrupted, "StatusV2",
                  "Cannot initialize StatusV2 from invalid UInt8 value " + std::to_string(*n) +
                      ".");
}

// A case without members still needs an object payload, e.g. {"RespectiveTriggerByte": {}}. A
// literal byte is stored as {"Value": {"_0": 7}}.
std::optional<GenericByteV2> decode(Decoder& d, const Json& j, Tag<GenericByteV2>) {
    using G = GenericByteV2;
    return decodeUnion<G>(d, j, "GenericByteV2",
                          {{"Value", payload<G, G::Value, Byte>},
                           {"RespectiveTriggerByte", payload<G, G::RespectiveTriggerByte>}});
}

// Same shape as GenericByteV2: either a literal channel byte or the trigger's own channel.
std::optional<RuleOutputChannelV2> decode(Decoder& d, const Json& j, Tag<RuleOutputChannelV2>) {
    using C = RuleOutputChannelV2;
    return decodeUnion<C>(
        d, j, "RuleOutputChannelV2",
        {{"Value", payload<C, C::Value, Byte>}, {"TriggerChannel", payload<C, C::TriggerChannel>}});
}

// AnyValue carries no members, so its payload is an empty object.
std::optional<TriggerValueV2> decode(Decoder& d, const Json& j, Tag<TriggerValueV2>) {
    using T = TriggerValueV2;
    return decodeUnion<T>(
        d, j, "TriggerValueV2",
        {{"Value", payload<T, T::Value, Byte>}, {"AnyValue", payload<T, T::AnyValue>}});
}

// OnLoad has no payload members; the other two cases hold their trigger structure under "_0".
std::optional<RuleTriggerV2> decode(Decoder& d, const Json& j, Tag<RuleTriggerV2>) {
    using T = RuleTriggerV2;
    return decodeUnion<T>(
        d, j, "RuleTriggerV2",
        {{"OnLoad", payload<T, T::OnLoad>},
         {"MessageBased", payload<T, T::MessageBased, MessageBasedTriggerV2>},
         {"HostTransport", payload<T, T::HostTransport, HostTransportTriggerV2>}});
}

std::optional<MessageBasedTriggerV2> decode(Decoder& d, const Json& j, Tag<MessageBasedTriggerV2>) {
    // Key names are matched exactly against the stored documents, so renaming one here makes
    // existing documents fail with keyNotFound.
    return decodeStruct<MessageBasedTriggerV2>(d, j, "MessageBasedTriggerV2",
                                               key<MessageBasedTriggerVariantsV2>("variants"),
                                               key<PassThroughV2>("passTrough"));
}

std::optional<MessageBasedTriggerVariantsV2> decode(Decoder& d, const Json& j,
                                                    Tag<MessageBasedTriggerVariantsV2>) {
    using V = MessageBasedTriggerVariantsV2;
    // Only VoiceCategory carries a payload; Start, Stop and Continue are empty objects.
    return decodeUnion<V>(d, j, "MessageBasedTriggerVariantsV2",
                          {{"VoiceCategory", payload<V, V::VoiceCategory, VoiceCategoryTriggerV2>},
                           {"Start", payload<V, V::Start>},
                           {"Stop", payload<V, V::Stop>},
                           {"Continue", payload<V, V::Continue>}});
}

std::optional<VoiceCategoryTriggerV2> decode(Decoder& d, const Json& j,
                                             Tag<VoiceCategoryTriggerV2>) {
    // "variants" is read before "channel", so a bad variant is the error reported even when the
    // channel is also bad.
    return decodeStruct<VoiceCategoryTriggerV2>(d, j, "VoiceCategoryTriggerV2",
                                                key<VoiceCategoryTriggerVariantsV2>("variants"),
                                                key<TriggerValueV2>("channel"));
}

std::optional<VoiceCategoryTriggerVariantsV2> decode(Decoder& d, const Json& j,
                                                     Tag<VoiceCategoryTriggerVariantsV2>) {
    using V = VoiceCategoryTriggerVariantsV2;
    // ControlChange reads a plain Byte as "_0" and a TriggerValueV2 as "_1"; the other cases have
    // a single TriggerValueV2 as "_0".
    return decodeUnion<V>(d, j, "VoiceCategoryTriggerVariantsV2",
                          {{"NoteOn", payload<V, V::NoteOn, TriggerValueV2>},
                           {"NoteOff", payload<V, V::NoteOff, TriggerValueV2>},
                           {"ControlChange", payload<V, V::ControlChange, Byte, TriggerValueV2>},
                           {"ProgramChange", payload<V, V::ProgramChange, TriggerValueV2>}});
}

std::optional<HostTransportTriggerV2> decode(Decoder& d, const Json& j,
                                             Tag<HostTransportTriggerV2>) {
    return decodeStruct<HostTransportTriggerV2>(d, j, "HostTransportTriggerV2",
                                                key<HostTransportTriggerVariantsV2>("variants"),
                                                key<PassThroughV2>("passThrough"));
}

std::optional<HostTransportTriggerVariantsV2> decode(Decoder& d, const Json& j,
                                                     Tag<HostTransportTriggerVariantsV2>) {
    using V = HostTransportTriggerVariantsV2;
    // Every case here is memberless, so any members inside the payload object are never read.
    return decodeUnion<V>(d, j, "HostTransportTriggerVariantsV2",
                          {{"Start", payload<V, V::Start>},
                           {"Continue", payload<V, V::Continue>},
                           {"Stop", payload<V, V::Stop>}});
}

std::optional<PassThroughV2> decode(Decoder& d, const Json& j, Tag<PassThroughV2>) {
    using P = PassThroughV2;
    // Every case is memberless; only the case key matters.
    return decodeUnion<P>(d, j, "PassThroughV2",
                          {{"PassThrough", payload<P, P::PassThrough>},
                           {"EatMatching", payload<P, P::EatMatching>},
                           {"EatNonMatching", payload<P, P::EatNonMatching>}});
}

} // namespace tessivane::model::coding
