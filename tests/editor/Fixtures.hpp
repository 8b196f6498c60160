#pragma once
// Short builders for the stored rule shapes used across the editor tests.

#include "model/Rule.hpp"

#include <optional>
#include <vector>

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

// One stored rule of every shape that the editor's entry does not give back unchanged,
// each named after its shape.
inline std::vector<Rule> unrepresentableRules() {
    const RuleTriggerV2 noteOn =
        voiceTrigger(VoiceCategoryTriggerVariantsV2::NoteOn{anyValue}, anyValue);
    return {
        rule(justStatus(StatusV2::CC, v(7), v(100)), RuleTriggerV2::OnLoad{}, 5, "bare status"),
        rule(protocol(StatusV2::pitchWheel, ch(0), fromTrigger, v(64)), noteOn, 0,
             "pitch from the trigger"),
        rule(protocol(StatusV2::pitchWheel, ch(0), v(0), fromTrigger), noteOn, 0,
             "pitch high half from the trigger"),
        rule(protocol(StatusV2::pitchWheel, ch(0), v(200), v(64)), noteOn, 0, "pitch above 127"),
        rule(protocol(StatusV2::pitchWheel, ch(0), v(0), std::nullopt), noteOn, 0,
             "pitch without second byte"),
        rule(protocol(StatusV2::programChange, ch(2), v(7), std::nullopt), noteOn, 0,
             "program change without bank select"),
        rule(protocol(StatusV2::programChange, ch(2), v(7), v(1)), noteOn, 0,
             "program change with a second byte"),
        rule(protocol(StatusV2::noteOn, ch(0), v(60), std::nullopt), noteOn, 0,
             "note without velocity"),
        rule(protocol(StatusV2::CC, triggerChannel, v(1), std::nullopt), noteOn, 0,
             "controller without value"),
        rule(protocol(StatusV2::channelPressure, ch(0), fromTrigger, std::nullopt), noteOn, 0,
             "pressure from the trigger"),
        rule(protocol(StatusV2::channelPressure, ch(0), v(5), v(6)), noteOn, 0,
             "pressure with a second byte"),
    };
}

} // namespace tessivane::editor::fixtures
