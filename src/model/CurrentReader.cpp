// Readers of the current value types. Structures read their keys in the written order
// and stop at the first failure; unions accept exactly one case key.

#include "Decoder.hpp"

namespace tessivane::model::coding {

namespace {

// The unions whose cases are Value(byte) and one case without payload.
template <class U, class Other>
std::optional<U> decodeValueOr(Decoder& d, const Json& j, std::string_view typeName,
                               std::string_view otherCase) {
    auto c = findCase(d, j, typeName, {"Value", otherCase});
    if (!c) return std::nullopt;
    if (c->index == 1) return U(Other{});
    auto scope = d.at(c->key);
    auto v = field<Byte>(d, *c->payload, "_0");
    if (!v) return std::nullopt;
    return U(typename U::Value{*v});
}

std::optional<std::vector<Rule>> decodeRules(Decoder& d, const Json& object) {
    const auto& members = object.get_ref<const Json::object_t&>();
    const auto it = members.find("rules");
    if (it == members.end()) return d.keyNotFound("rules");
    auto scope = d.at(std::string_view(it->first));
    const Json& list = it->second;
    if (!list.is_array()) {
        if (list.is_null())
            return d.fail(DecodingErrorKind::valueNotFound, "[Rule]",
                          "Expected [Rule] value but found null instead.");
        return d.fail(DecodingErrorKind::typeMismatch, "[Rule]",
                      std::string("Expected to decode an array of Rule but found ") +
                          describe(list) + " instead.");
    }
    const auto& elements = list.get_ref<const Json::array_t&>();
    std::vector<Rule> rules;
    rules.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        auto index = d.at(i);
        auto rule = decode(d, elements[i], Tag<Rule>{});
        if (!rule) return std::nullopt;
        rules.push_back(std::move(*rule));
    }
    return rules;
}

} // namespace

std::optional<PluginDataV3> decode(Decoder& d, const Json& j, Tag<PluginDataV3>) {
    if (!requireObject(d, j, "PluginDataV3")) return std::nullopt;
    auto rules = decodeRules(d, j);
    if (!rules) return std::nullopt;
    return PluginDataV3{std::move(*rules)};
}

// The current document alone; readPluginData adds the legacy fallback.
std::optional<PluginData> decode(Decoder& d, const Json& j, Tag<PluginData>) {
    auto v3 = decode(d, j, Tag<PluginDataV3>{});
    if (!v3) return std::nullopt;
    return PluginData{std::move(v3->rules)};
}

std::optional<Rule> decode(Decoder& d, const Json& j, Tag<Rule>) {
    if (!requireObject(d, j, "Rule")) return std::nullopt;
    auto output = field<RuleOutputV2>(d, j, "output");
    if (!output) return std::nullopt;
    auto trigger = field<RuleTriggerV2>(d, j, "trigger");
    if (!trigger) return std::nullopt;
    auto name = field<Text>(d, j, "name");
    if (!name) return std::nullopt;
    return Rule{std::move(*output), std::move(*trigger), std::move(*name)};
}

std::optional<RuleOutputV2> decode(Decoder& d, const Json& j, Tag<RuleOutputV2>) {
    if (!requireObject(d, j, "RuleOutputV2")) return std::nullopt;
    auto message = field<RuleOutputVariantsV2>(d, j, "message");
    if (!message) return std::nullopt;
    auto delay = field<DelayV2>(d, j, "delay");
    if (!delay) return std::nullopt;
    return RuleOutputV2{std::move(*message), *delay};
}

std::optional<DelayV2> decode(Decoder& d, const Json& j, Tag<DelayV2>) {
    if (!requireObject(d, j, "DelayV2")) return std::nullopt;
    auto ms = field<std::int64_t>(d, j, "ms");
    if (!ms) return std::nullopt;
    return DelayV2{*ms};
}

std::optional<RuleOutputVariantsV2> decode(Decoder& d, const Json& j, Tag<RuleOutputVariantsV2>) {
    using M = RuleOutputVariantsV2;
    auto c =
        findCase(d, j, "RuleOutputVariantsV2", {"Protocol", "ProgramChange", "SystemExclusive"});
    if (!c) return std::nullopt;
    auto scope = d.at(c->key);
    const Json& p = *c->payload;
    switch (c->index) {
    case 0: {
        auto status = field<StatusByteV2>(d, p, "_0");
        if (!status) return std::nullopt;
        auto data1 = field<GenericByteV2>(d, p, "_1");
        if (!data1) return std::nullopt;
        // The one optional value of the format: missing or null both mean absent.
        std::optional<GenericByteV2> data2;
        const auto& members = p.get_ref<const Json::object_t&>();
        if (const auto it = members.find("_2"); it != members.end() && !it->second.is_null()) {
            auto key = d.at(std::string_view(it->first));
            data2 = decode(d, it->second, Tag<GenericByteV2>{});
            if (!data2) return std::nullopt;
        }
        return M(M::Protocol{std::move(*status), *data1, data2});
    }
    case 1: {
        auto channel = field<RuleOutputChannelV2>(d, p, "_0");
        if (!channel) return std::nullopt;
        auto bank = field<Byte>(d, p, "_1");
        if (!bank) return std::nullopt;
        auto program = field<GenericByteV2>(d, p, "_2");
        if (!program) return std::nullopt;
        return M(M::ProgramChange{*channel, *bank, *program});
    }
    default: {
        auto bytes = field<Bytes>(d, p, "_0");
        if (!bytes) return std::nullopt;
        return M(M::SystemExclusive{std::move(*bytes)});
    }
    }
}

std::optional<StatusByteV2> decode(Decoder& d, const Json& j, Tag<StatusByteV2>) {
    auto c = findCase(d, j, "StatusByteV2", {"JustStatus", "WithChannel"});
    if (!c) return std::nullopt;
    auto scope = d.at(c->key);
    auto status = field<StatusV2>(d, *c->payload, "_0");
    if (!status) return std::nullopt;
    if (c->index == 0) return StatusByteV2(StatusByteV2::JustStatus{*status});
    auto channel = field<RuleOutputChannelV2>(d, *c->payload, "_1");
    if (!channel) return std::nullopt;
    return StatusByteV2(StatusByteV2::WithChannel{*status, *channel});
}

std::optional<StatusV2> decode(Decoder& d, const Json& j, Tag<StatusV2>) {
    auto n = decodeInteger<Byte>(d, j, "StatusV2");
    if (!n) return std::nullopt;
    if (auto s = statusV2FromNumber(*n)) return s;
    return d.fail(DecodingErrorKind::dataCorrupted, "StatusV2",
                  "Cannot initialize StatusV2 from invalid UInt8 value " + std::to_string(*n) +
                      ".");
}

std::optional<GenericByteV2> decode(Decoder& d, const Json& j, Tag<GenericByteV2>) {
    return decodeValueOr<GenericByteV2, GenericByteV2::RespectiveTriggerByte>(
        d, j, "GenericByteV2", "RespectiveTriggerByte");
}

std::optional<RuleOutputChannelV2> decode(Decoder& d, const Json& j, Tag<RuleOutputChannelV2>) {
    return decodeValueOr<RuleOutputChannelV2, RuleOutputChannelV2::TriggerChannel>(
        d, j, "RuleOutputChannelV2", "TriggerChannel");
}

std::optional<TriggerValueV2> decode(Decoder& d, const Json& j, Tag<TriggerValueV2>) {
    return decodeValueOr<TriggerValueV2, TriggerValueV2::AnyValue>(d, j, "TriggerValueV2",
                                                                   "AnyValue");
}

std::optional<RuleTriggerV2> decode(Decoder& d, const Json& j, Tag<RuleTriggerV2>) {
    auto c = findCase(d, j, "RuleTriggerV2", {"OnLoad", "MessageBased", "HostTransport"});
    if (!c) return std::nullopt;
    if (c->index == 0) return RuleTriggerV2(RuleTriggerV2::OnLoad{});
    auto scope = d.at(c->key);
    if (c->index == 1) {
        auto t = field<MessageBasedTriggerV2>(d, *c->payload, "_0");
        if (!t) return std::nullopt;
        return RuleTriggerV2(RuleTriggerV2::MessageBased{std::move(*t)});
    }
    auto t = field<HostTransportTriggerV2>(d, *c->payload, "_0");
    if (!t) return std::nullopt;
    return RuleTriggerV2(RuleTriggerV2::HostTransport{*t});
}

std::optional<MessageBasedTriggerV2> decode(Decoder& d, const Json& j, Tag<MessageBasedTriggerV2>) {
    if (!requireObject(d, j, "MessageBasedTriggerV2")) return std::nullopt;
    auto variants = field<MessageBasedTriggerVariantsV2>(d, j, "variants");
    if (!variants) return std::nullopt;
    auto pass = field<PassThroughV2>(d, j, "passTrough");
    if (!pass) return std::nullopt;
    return MessageBasedTriggerV2{std::move(*variants), *pass};
}

std::optional<MessageBasedTriggerVariantsV2> decode(Decoder& d, const Json& j,
                                                    Tag<MessageBasedTriggerVariantsV2>) {
    using V = MessageBasedTriggerVariantsV2;
    auto c = findCase(d, j, "MessageBasedTriggerVariantsV2",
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
    auto t = field<VoiceCategoryTriggerV2>(d, *c->payload, "_0");
    if (!t) return std::nullopt;
    return V(V::VoiceCategory{std::move(*t)});
}

std::optional<VoiceCategoryTriggerV2> decode(Decoder& d, const Json& j,
                                             Tag<VoiceCategoryTriggerV2>) {
    if (!requireObject(d, j, "VoiceCategoryTriggerV2")) return std::nullopt;
    auto variants = field<VoiceCategoryTriggerVariantsV2>(d, j, "variants");
    if (!variants) return std::nullopt;
    auto channel = field<TriggerValueV2>(d, j, "channel");
    if (!channel) return std::nullopt;
    return VoiceCategoryTriggerV2{std::move(*variants), *channel};
}

std::optional<VoiceCategoryTriggerVariantsV2> decode(Decoder& d, const Json& j,
                                                     Tag<VoiceCategoryTriggerVariantsV2>) {
    using V = VoiceCategoryTriggerVariantsV2;
    auto c = findCase(d, j, "VoiceCategoryTriggerVariantsV2",
                      {"NoteOn", "NoteOff", "ControlChange", "ProgramChange"});
    if (!c) return std::nullopt;
    auto scope = d.at(c->key);
    if (c->index == 2) {
        auto controller = field<Byte>(d, *c->payload, "_0");
        if (!controller) return std::nullopt;
        auto value = field<TriggerValueV2>(d, *c->payload, "_1");
        if (!value) return std::nullopt;
        return V(V::ControlChange{*controller, *value});
    }
    auto value = field<TriggerValueV2>(d, *c->payload, "_0");
    if (!value) return std::nullopt;
    switch (c->index) {
    case 0:
        return V(V::NoteOn{*value});
    case 1:
        return V(V::NoteOff{*value});
    default:
        return V(V::ProgramChange{*value});
    }
}

std::optional<HostTransportTriggerV2> decode(Decoder& d, const Json& j,
                                             Tag<HostTransportTriggerV2>) {
    if (!requireObject(d, j, "HostTransportTriggerV2")) return std::nullopt;
    auto variants = field<HostTransportTriggerVariantsV2>(d, j, "variants");
    if (!variants) return std::nullopt;
    auto pass = field<PassThroughV2>(d, j, "passThrough");
    if (!pass) return std::nullopt;
    return HostTransportTriggerV2{*variants, *pass};
}

std::optional<HostTransportTriggerVariantsV2> decode(Decoder& d, const Json& j,
                                                     Tag<HostTransportTriggerVariantsV2>) {
    using V = HostTransportTriggerVariantsV2;
    auto c = findCase(d, j, "HostTransportTriggerVariantsV2", {"Start", "Continue", "Stop"});
    if (!c) return std::nullopt;
    switch (c->index) {
    case 0:
        return V(V::Start{});
    case 1:
        return V(V::Continue{});
    default:
        return V(V::Stop{});
    }
}

std::optional<PassThroughV2> decode(Decoder& d, const Json& j, Tag<PassThroughV2>) {
    using P = PassThroughV2;
    auto c = findCase(d, j, "PassThroughV2", {"PassThrough", "EatMatching", "EatNonMatching"});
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
