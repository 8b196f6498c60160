#pragma once
// Short builders for the stored rule shapes used across the editor tests.

#include "model/Rule.hpp"

#include <optional>

namespace tessivane::editor::fixtures {

using namespace model;

inline GenericByteV2 v(Byte b) {
    return GenericByteV2::Value{b};
}
inline const GenericByteV2 fromTrigger = GenericByteV2::RespectiveTriggerByte{};
inline RuleOutputChannelV2 ch(Byte c) {
    return RuleOutputChannelV2::Value{c};
}
inline const RuleOutputChannelV2 triggerChannel = RuleOutputChannelV2::TriggerChannel{};
inline TriggerValueV2 tv(Byte b) {
    return TriggerValueV2::Value{b};
}
inline const TriggerValueV2 anyValue = TriggerValueV2::AnyValue{};

inline RuleOutputVariantsV2 protocol(StatusV2 s, RuleOutputChannelV2 c, GenericByteV2 d1,
                                     std::optional<GenericByteV2> d2) {
    return RuleOutputVariantsV2::Protocol{StatusByteV2::WithChannel{s, c}, d1, d2};
}
inline RuleOutputVariantsV2 justStatus(StatusV2 s, GenericByteV2 d1,
                                       std::optional<GenericByteV2> d2) {
    return RuleOutputVariantsV2::Protocol{StatusByteV2::JustStatus{s}, d1, d2};
}

inline Rule rule(RuleOutputVariantsV2 message, RuleTriggerV2 trigger = RuleTriggerV2::OnLoad{},
                 std::int64_t delay = 0, Text name = "r") {
    return Rule{RuleOutputV2{std::move(message), DelayV2{delay}}, std::move(trigger),
                std::move(name)};
}

inline RuleTriggerV2 voiceTrigger(VoiceCategoryTriggerVariantsV2 variant, TriggerValueV2 channel,
                                  PassThroughV2 p = PassThroughV2::PassThrough{}) {
    return RuleTriggerV2::MessageBased{
        MessageBasedTriggerV2{MessageBasedTriggerVariantsV2::VoiceCategory{
                                  VoiceCategoryTriggerV2{std::move(variant), channel}},
                              p}};
}

} // namespace tessivane::editor::fixtures
