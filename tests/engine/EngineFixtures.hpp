#pragma once
// Small builders of rules and events, and a send function that records what it is given.

#include "engine/RuleProcessor.hpp"
#include "model/Rule.hpp"

#include <cstdint>
#include <ostream>
#include <vector>

namespace tessivane::engine::testing {

using namespace tessivane::model;
using platform::AUMIDIEvent;
using platform::noErr;
using platform::OSStatus;
using Messages = std::vector<std::vector<Byte>>;

inline TriggerValueV2 any() {
    return TriggerValueV2::AnyValue{};
}
inline TriggerValueV2 is(Byte b) {
    return TriggerValueV2::Value{b};
}
inline GenericByteV2 byte(Byte b) {
    return GenericByteV2::Value{b};
}
inline GenericByteV2 fromTrigger() {
    return GenericByteV2::RespectiveTriggerByte{};
}
inline RuleOutputChannelV2 channel(Byte c) {
    return RuleOutputChannelV2::Value{c};
}
inline RuleOutputChannelV2 triggerChannel() {
    return RuleOutputChannelV2::TriggerChannel{};
}

inline PassThroughV2 passThrough() {
    return PassThroughV2::PassThrough{};
}
inline PassThroughV2 eatMatching() {
    return PassThroughV2::EatMatching{};
}
inline PassThroughV2 eatNonMatching() {
    return PassThroughV2::EatNonMatching{};
}

// ---- outputs ----
inline RuleOutputVariantsV2 protocol(StatusByteV2 status, GenericByteV2 d1,
                                     std::optional<GenericByteV2> d2) {
    return RuleOutputVariantsV2::Protocol{status, d1, d2};
}
inline RuleOutputVariantsV2 noteOnOut(RuleOutputChannelV2 ch, GenericByteV2 note,
                                      GenericByteV2 velocity) {
    return protocol(StatusByteV2::WithChannel{StatusV2::noteOn, ch}, note, velocity);
}
inline RuleOutputVariantsV2 noteOnOut(Byte ch, Byte note, Byte velocity) {
    return noteOnOut(channel(ch), byte(note), byte(velocity));
}
inline RuleOutputVariantsV2 programOut(RuleOutputChannelV2 ch, Byte bank, GenericByteV2 program) {
    return RuleOutputVariantsV2::ProgramChange{ch, bank, program};
}
inline RuleOutputVariantsV2 sysexOut(std::vector<Byte> bytes) {
    return RuleOutputVariantsV2::SystemExclusive{bytes};
}

// ---- triggers ----
inline RuleTriggerV2 onLoad() {
    return RuleTriggerV2::OnLoad{};
}
inline RuleTriggerV2 onMessage(MessageBasedTriggerVariantsV2 v, PassThroughV2 pt = passThrough()) {
    return RuleTriggerV2::MessageBased{{v, pt}};
}
inline MessageBasedTriggerVariantsV2 voice(VoiceCategoryTriggerVariantsV2 v,
                                           TriggerValueV2 ch = any()) {
    return MessageBasedTriggerVariantsV2::VoiceCategory{{v, ch}};
}
inline MessageBasedTriggerVariantsV2 noteOnIn(TriggerValueV2 note, TriggerValueV2 ch = any()) {
    return voice(VoiceCategoryTriggerVariantsV2::NoteOn{note}, ch);
}
inline MessageBasedTriggerVariantsV2 noteOffIn(TriggerValueV2 note, TriggerValueV2 ch = any()) {
    return voice(VoiceCategoryTriggerVariantsV2::NoteOff{note}, ch);
}
inline MessageBasedTriggerVariantsV2 ccIn(Byte controller, TriggerValueV2 value,
                                          TriggerValueV2 ch = any()) {
    return voice(VoiceCategoryTriggerVariantsV2::ControlChange{controller, value}, ch);
}
inline MessageBasedTriggerVariantsV2 programIn(TriggerValueV2 program, TriggerValueV2 ch = any()) {
    return voice(VoiceCategoryTriggerVariantsV2::ProgramChange{program}, ch);
}
inline RuleTriggerV2 onHost(HostTransportTriggerVariantsV2 kind, PassThroughV2 pt = passThrough()) {
    return RuleTriggerV2::HostTransport{{kind, pt}};
}
inline HostTransportTriggerVariantsV2 hostStart() {
    return HostTransportTriggerVariantsV2::Start{};
}
inline HostTransportTriggerVariantsV2 hostContinue() {
    return HostTransportTriggerVariantsV2::Continue{};
}
inline HostTransportTriggerVariantsV2 hostStop() {
    return HostTransportTriggerVariantsV2::Stop{};
}

inline Rule rule(RuleTriggerV2 trigger, RuleOutputVariantsV2 output, std::int64_t delayMs = 0) {
    return Rule{{output, {delayMs}}, trigger, "rule"};
}

inline AUMIDIEvent event(std::int64_t time, Byte s, Byte d1 = 0, Byte d2 = 0,
                         std::uint16_t length = 3, std::uint8_t cable = 0) {
    AUMIDIEvent e;
    e.eventSampleTime = time;
    e.length = length;
    e.cable = cable;
    e.data[0] = s;
    e.data[1] = d1;
    e.data[2] = d2;
    return e;
}

// ---- recording send function ----
struct Sent {
    std::int64_t time;
    std::uint8_t cable;
    Messages messages;
    bool operator==(const Sent&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Sent& s) {
        os << "{t=" << s.time << " cable=" << int(s.cable) << " [";
        for (const auto& m : s.messages) {
            os << "[";
            for (Byte b : m)
                os << int(b) << ",";
            os << "]";
        }
        return os << "]}";
    }
};

struct Recorder {
    std::vector<Sent> sent;
    int failAtCall = -1; // index of the call that fails, -1 for none
    OSStatus failure = -50;
    int calls = 0;

    OSStatus operator()(std::int64_t time, std::uint8_t cable, MessageList messages) {
        sent.push_back({time, cable, toVectors(messages)});
        return calls++ == failAtCall ? failure : noErr;
    }
};

} // namespace tessivane::engine::testing
