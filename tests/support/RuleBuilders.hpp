#pragma once
// Short builders for rule values, one vocabulary for every test and benchmark.
//
// Arguments come in the order of the fields they fill: a rule is its output (message,
// then delay), then its trigger, then its name; a trigger is its variant, then its
// channel, then its pass-through mode. Builders of what a rule waits for end in `In`,
// builders of what it sends in `Out`, where the name alone would not say which side.

#include "model/Rule.hpp"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tessivane::testsupport {

using model::Byte;
using model::Rule;

// ---- values ----------------------------------------------------------------------

// A trigger's match condition on one byte.
inline model::TriggerValueV2 triggerValue(Byte b) {
    return model::TriggerValueV2::Value{b};
}
inline model::TriggerValueV2 anyValue() {
    return model::TriggerValueV2::AnyValue{};
}

// An output data byte.
inline model::GenericByteV2 byteValue(Byte b) {
    return model::GenericByteV2::Value{b};
}
inline model::GenericByteV2 fromTrigger() {
    return model::GenericByteV2::RespectiveTriggerByte{};
}

// An output channel.
inline model::RuleOutputChannelV2 channelValue(Byte c) {
    return model::RuleOutputChannelV2::Value{c};
}
inline model::RuleOutputChannelV2 triggerChannel() {
    return model::RuleOutputChannelV2::TriggerChannel{};
}

inline model::PassThroughV2 passThrough() {
    return model::PassThroughV2::PassThrough{};
}
inline model::PassThroughV2 eatMatching() {
    return model::PassThroughV2::EatMatching{};
}
inline model::PassThroughV2 eatNonMatching() {
    return model::PassThroughV2::EatNonMatching{};
}

// ---- what a rule sends -------------------------------------------------------------

inline model::StatusByteV2 justStatus(model::StatusV2 status) {
    return model::StatusByteV2::JustStatus{status};
}
inline model::StatusByteV2 withChannel(model::StatusV2 status, model::RuleOutputChannelV2 channel) {
    return model::StatusByteV2::WithChannel{status, channel};
}

inline model::RuleOutputVariantsV2 protocol(model::StatusByteV2 status, model::GenericByteV2 data1,
                                            std::optional<model::GenericByteV2> data2) {
    return model::RuleOutputVariantsV2::Protocol{std::move(status), data1, data2};
}
// The same with the status byte's two fields written out.
inline model::RuleOutputVariantsV2 protocol(model::StatusV2 status,
                                            model::RuleOutputChannelV2 channel,
                                            model::GenericByteV2 data1,
                                            std::optional<model::GenericByteV2> data2) {
    return protocol(withChannel(status, channel), data1, data2);
}
inline model::RuleOutputVariantsV2 noteOnOut(model::RuleOutputChannelV2 channel,
                                             model::GenericByteV2 note,
                                             model::GenericByteV2 velocity) {
    return protocol(model::StatusV2::noteOn, channel, note, velocity);
}
inline model::RuleOutputVariantsV2 noteOnOut(Byte channel, Byte note, Byte velocity) {
    return noteOnOut(channelValue(channel), byteValue(note), byteValue(velocity));
}
inline model::RuleOutputVariantsV2 programOut(model::RuleOutputChannelV2 channel, Byte bank,
                                              model::GenericByteV2 program) {
    return model::RuleOutputVariantsV2::ProgramChange{channel, bank, program};
}
inline model::RuleOutputVariantsV2 sysexOut(model::Bytes bytes) {
    return model::RuleOutputVariantsV2::SystemExclusive{std::move(bytes)};
}

// An output sent `ms` after its trigger; rule() given a bare message sends it at once.
inline model::RuleOutputV2 delayed(model::RuleOutputVariantsV2 message, std::int64_t ms) {
    return model::RuleOutputV2{std::move(message), model::DelayV2{ms}};
}

// ---- what a rule waits for ---------------------------------------------------------

inline model::RuleTriggerV2 onLoad() {
    return model::RuleTriggerV2::OnLoad{};
}

inline model::RuleTriggerV2 onMessage(model::MessageBasedTriggerVariantsV2 variants,
                                      model::PassThroughV2 pass = passThrough()) {
    return model::RuleTriggerV2::MessageBased{
        model::MessageBasedTriggerV2{std::move(variants), pass}};
}
inline model::MessageBasedTriggerVariantsV2 voice(model::VoiceCategoryTriggerVariantsV2 variants,
                                                  model::TriggerValueV2 channel = anyValue()) {
    return model::MessageBasedTriggerVariantsV2::VoiceCategory{
        model::VoiceCategoryTriggerV2{std::move(variants), channel}};
}
inline model::MessageBasedTriggerVariantsV2 noteOnIn(model::TriggerValueV2 note,
                                                     model::TriggerValueV2 channel = anyValue()) {
    return voice(model::VoiceCategoryTriggerVariantsV2::NoteOn{note}, channel);
}
inline model::MessageBasedTriggerVariantsV2 noteOffIn(model::TriggerValueV2 note,
                                                      model::TriggerValueV2 channel = anyValue()) {
    return voice(model::VoiceCategoryTriggerVariantsV2::NoteOff{note}, channel);
}
inline model::MessageBasedTriggerVariantsV2 ccIn(Byte controller, model::TriggerValueV2 value,
                                                 model::TriggerValueV2 channel = anyValue()) {
    return voice(model::VoiceCategoryTriggerVariantsV2::ControlChange{controller, value}, channel);
}
inline model::MessageBasedTriggerVariantsV2 programIn(model::TriggerValueV2 program,
                                                      model::TriggerValueV2 channel = anyValue()) {
    return voice(model::VoiceCategoryTriggerVariantsV2::ProgramChange{program}, channel);
}
// The real-time Start, Stop and Continue messages.
inline model::MessageBasedTriggerVariantsV2 startIn() {
    return model::MessageBasedTriggerVariantsV2::Start{};
}
inline model::MessageBasedTriggerVariantsV2 stopIn() {
    return model::MessageBasedTriggerVariantsV2::Stop{};
}
inline model::MessageBasedTriggerVariantsV2 continueIn() {
    return model::MessageBasedTriggerVariantsV2::Continue{};
}

inline model::RuleTriggerV2 onHost(model::HostTransportTriggerVariantsV2 variants,
                                   model::PassThroughV2 pass = passThrough()) {
    return model::RuleTriggerV2::HostTransport{
        model::HostTransportTriggerV2{std::move(variants), pass}};
}
inline model::HostTransportTriggerVariantsV2 hostStart() {
    return model::HostTransportTriggerVariantsV2::Start{};
}
inline model::HostTransportTriggerVariantsV2 hostContinue() {
    return model::HostTransportTriggerVariantsV2::Continue{};
}
inline model::HostTransportTriggerVariantsV2 hostStop() {
    return model::HostTransportTriggerVariantsV2::Stop{};
}

// ---- rules -------------------------------------------------------------------------

inline Rule rule(model::RuleOutputV2 output, model::RuleTriggerV2 trigger = onLoad(),
                 model::Text name = "rule") {
    return Rule{std::move(output), std::move(trigger), std::move(name)};
}
inline Rule rule(model::RuleOutputVariantsV2 message, model::RuleTriggerV2 trigger = onLoad(),
                 model::Text name = "rule") {
    return rule(delayed(std::move(message), 0), std::move(trigger), std::move(name));
}

} // namespace tessivane::testsupport
