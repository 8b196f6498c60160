#pragma once
// The rule value types: what a rule waits for (RuleTriggerV2), what it sends
// (RuleOutputV2) and its name. All are immutable values compared and hashed by
// content; no type here checks, clamps or masks a byte, and none has defaults.
// Their JSON form is in RuleCoding.hpp.

#include "Hasher.hpp"
#include "TaggedUnion.hpp"
#include "Text.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <tuple>
#include <vector>

namespace tessivane::model {

using Byte = std::uint8_t;
using Bytes = std::vector<Byte>;

// The kind of a channel message, stored as its status number with channel nibble 0.
// Declaration order (note on before note off) is the ordinal order.
enum class StatusV2 : Byte {
    noteOn = 144,
    noteOff = 128,
    CC = 176,
    programChange = 192,
    channelPressure = 208,
    pitchWheel = 224,
};
inline constexpr StatusV2 allStatusV2[] = {
    StatusV2::noteOn,        StatusV2::noteOff,         StatusV2::CC,
    StatusV2::programChange, StatusV2::channelPressure, StatusV2::pitchWheel};
constexpr Byte number(StatusV2 s) {
    return static_cast<Byte>(s);
}
// Only the six numbers above give a StatusV2; every other byte gives none.
constexpr std::optional<StatusV2> statusV2FromNumber(Byte n) {
    for (StatusV2 s : allStatusV2)
        if (number(s) == n) return s;
    return std::nullopt;
}
inline void hashAppend(Hasher& h, StatusV2 s) {
    h.u8(number(s));
}

// ---- small unions -----------------------------------------------------------------

struct TriggerValueV2Cases {
    struct Value {
        Byte value;
        auto fields() const { return std::tie(value); }
        bool operator==(const Value&) const = default;
    };
    struct AnyValue {
        auto fields() const { return std::tie(); }
        bool operator==(const AnyValue&) const = default;
    };
};
// A match condition on one byte.
struct TriggerValueV2 : TriggerValueV2Cases,
                        TaggedUnion<TriggerValueV2Cases::Value, TriggerValueV2Cases::AnyValue> {
    using TaggedUnion::TaggedUnion;
};

struct GenericByteV2Cases {
    struct Value {
        Byte value;
        auto fields() const { return std::tie(value); }
        bool operator==(const Value&) const = default;
    };
    struct RespectiveTriggerByte {
        auto fields() const { return std::tie(); }
        bool operator==(const RespectiveTriggerByte&) const = default;
    };
};
// An output data byte: fixed, or the byte in the same position of the triggering message.
struct GenericByteV2
    : GenericByteV2Cases,
      TaggedUnion<GenericByteV2Cases::Value, GenericByteV2Cases::RespectiveTriggerByte> {
    using TaggedUnion::TaggedUnion;
};

struct RuleOutputChannelV2Cases {
    struct Value {
        Byte value;
        auto fields() const { return std::tie(value); }
        bool operator==(const Value&) const = default;
    };
    struct TriggerChannel {
        auto fields() const { return std::tie(); }
        bool operator==(const TriggerChannel&) const = default;
    };
};
// An output channel: a channel number, or the channel of the triggering message.
struct RuleOutputChannelV2
    : RuleOutputChannelV2Cases,
      TaggedUnion<RuleOutputChannelV2Cases::Value, RuleOutputChannelV2Cases::TriggerChannel> {
    using TaggedUnion::TaggedUnion;
};

struct PassThroughV2Cases {
    struct PassThrough {
        auto fields() const { return std::tie(); }
        bool operator==(const PassThrough&) const = default;
    };
    struct EatMatching {
        auto fields() const { return std::tie(); }
        bool operator==(const EatMatching&) const = default;
    };
    struct EatNonMatching {
        auto fields() const { return std::tie(); }
        bool operator==(const EatNonMatching&) const = default;
    };
};
// What the outcome of a message- or host-triggered rule does.
struct PassThroughV2 : PassThroughV2Cases,
                       TaggedUnion<PassThroughV2Cases::PassThrough, PassThroughV2Cases::EatMatching,
                                   PassThroughV2Cases::EatNonMatching> {
    using TaggedUnion::TaggedUnion;
};

// ---- output ------------------------------------------------------------------------

struct StatusByteV2Cases {
    struct JustStatus {
        StatusV2 status;
        auto fields() const { return std::tie(status); }
        bool operator==(const JustStatus&) const = default;
    };
    struct WithChannel {
        StatusV2 status;
        RuleOutputChannelV2 channel;
        auto fields() const { return std::tie(status, channel); }
        bool operator==(const WithChannel&) const = default;
    };
};
// The status byte of a Protocol output.
struct StatusByteV2 : StatusByteV2Cases,
                      TaggedUnion<StatusByteV2Cases::JustStatus, StatusByteV2Cases::WithChannel> {
    using TaggedUnion::TaggedUnion;
};

struct RuleOutputVariantsV2Cases {
    // One channel message: status, data 1 and, when present, data 2.
    struct Protocol {
        StatusByteV2 status;
        GenericByteV2 data1;
        std::optional<GenericByteV2> data2;
        auto fields() const { return std::tie(status, data1, data2); }
        bool operator==(const Protocol&) const = default;
    };
    // A bank select (CC 0) followed by a program change.
    struct ProgramChange {
        RuleOutputChannelV2 channel;
        Byte bank;
        GenericByteV2 program;
        auto fields() const { return std::tie(channel, bank, program); }
        bool operator==(const ProgramChange&) const = default;
    };
    // The body of one system-exclusive message, without 0xF0 and 0xF7.
    struct SystemExclusive {
        Bytes bytes;
        auto fields() const { return std::tie(bytes); }
        bool operator==(const SystemExclusive&) const = default;
    };
};
struct RuleOutputVariantsV2
    : RuleOutputVariantsV2Cases,
      TaggedUnion<RuleOutputVariantsV2Cases::Protocol, RuleOutputVariantsV2Cases::ProgramChange,
                  RuleOutputVariantsV2Cases::SystemExclusive> {
    using TaggedUnion::TaggedUnion;
};

struct DelayV2 {
    std::int64_t ms;
    auto fields() const { return std::tie(ms); }
    bool operator==(const DelayV2&) const = default;
};

struct RuleOutputV2 {
    RuleOutputVariantsV2 message;
    DelayV2 delay;
    auto fields() const { return std::tie(message, delay); }
    bool operator==(const RuleOutputV2&) const = default;
};

// ---- trigger -----------------------------------------------------------------------

struct VoiceCategoryTriggerVariantsV2Cases {
    struct NoteOn {
        TriggerValueV2 note;
        auto fields() const { return std::tie(note); }
        bool operator==(const NoteOn&) const = default;
    };
    struct NoteOff {
        TriggerValueV2 note;
        auto fields() const { return std::tie(note); }
        bool operator==(const NoteOff&) const = default;
    };
    struct ControlChange {
        Byte controller;
        TriggerValueV2 value;
        auto fields() const { return std::tie(controller, value); }
        bool operator==(const ControlChange&) const = default;
    };
    struct ProgramChange {
        TriggerValueV2 program;
        auto fields() const { return std::tie(program); }
        bool operator==(const ProgramChange&) const = default;
    };
};
struct VoiceCategoryTriggerVariantsV2
    : VoiceCategoryTriggerVariantsV2Cases,
      TaggedUnion<VoiceCategoryTriggerVariantsV2Cases::NoteOn,
                  VoiceCategoryTriggerVariantsV2Cases::NoteOff,
                  VoiceCategoryTriggerVariantsV2Cases::ControlChange,
                  VoiceCategoryTriggerVariantsV2Cases::ProgramChange> {
    using TaggedUnion::TaggedUnion;
};

struct VoiceCategoryTriggerV2 {
    VoiceCategoryTriggerVariantsV2 variants;
    TriggerValueV2 channel;
    auto fields() const { return std::tie(variants, channel); }
    bool operator==(const VoiceCategoryTriggerV2&) const = default;
};

struct MessageBasedTriggerVariantsV2Cases {
    struct VoiceCategory {
        VoiceCategoryTriggerV2 trigger;
        auto fields() const { return std::tie(trigger); }
        bool operator==(const VoiceCategory&) const = default;
    };
    struct Start {
        auto fields() const { return std::tie(); }
        bool operator==(const Start&) const = default;
    };
    struct Stop {
        auto fields() const { return std::tie(); }
        bool operator==(const Stop&) const = default;
    };
    struct Continue {
        auto fields() const { return std::tie(); }
        bool operator==(const Continue&) const = default;
    };
};
// Note the order Start, Stop, Continue (unlike the host-transport variants).
struct MessageBasedTriggerVariantsV2
    : MessageBasedTriggerVariantsV2Cases,
      TaggedUnion<MessageBasedTriggerVariantsV2Cases::VoiceCategory,
                  MessageBasedTriggerVariantsV2Cases::Start,
                  MessageBasedTriggerVariantsV2Cases::Stop,
                  MessageBasedTriggerVariantsV2Cases::Continue> {
    using TaggedUnion::TaggedUnion;
};

struct MessageBasedTriggerV2 {
    MessageBasedTriggerVariantsV2 variants;
    PassThroughV2 passTrough; // so spelled in the stored form
    auto fields() const { return std::tie(variants, passTrough); }
    bool operator==(const MessageBasedTriggerV2&) const = default;
};

struct HostTransportTriggerVariantsV2Cases {
    struct Start {
        auto fields() const { return std::tie(); }
        bool operator==(const Start&) const = default;
    };
    struct Continue {
        auto fields() const { return std::tie(); }
        bool operator==(const Continue&) const = default;
    };
    struct Stop {
        auto fields() const { return std::tie(); }
        bool operator==(const Stop&) const = default;
    };
};
// Note the order Start, Continue, Stop (unlike the message-based variants).
struct HostTransportTriggerVariantsV2 : HostTransportTriggerVariantsV2Cases,
                                        TaggedUnion<HostTransportTriggerVariantsV2Cases::Start,
                                                    HostTransportTriggerVariantsV2Cases::Continue,
                                                    HostTransportTriggerVariantsV2Cases::Stop> {
    using TaggedUnion::TaggedUnion;
};

struct HostTransportTriggerV2 {
    HostTransportTriggerVariantsV2 variants;
    PassThroughV2 passThrough;
    auto fields() const { return std::tie(variants, passThrough); }
    bool operator==(const HostTransportTriggerV2&) const = default;
};

struct RuleTriggerV2Cases {
    struct OnLoad {
        auto fields() const { return std::tie(); }
        bool operator==(const OnLoad&) const = default;
    };
    struct MessageBased {
        MessageBasedTriggerV2 trigger;
        auto fields() const { return std::tie(trigger); }
        bool operator==(const MessageBased&) const = default;
    };
    struct HostTransport {
        HostTransportTriggerV2 trigger;
        auto fields() const { return std::tie(trigger); }
        bool operator==(const HostTransport&) const = default;
    };
};
struct RuleTriggerV2 : RuleTriggerV2Cases,
                       TaggedUnion<RuleTriggerV2Cases::OnLoad, RuleTriggerV2Cases::MessageBased,
                                   RuleTriggerV2Cases::HostTransport> {
    using TaggedUnion::TaggedUnion;
};

// ---- rule and rule list ------------------------------------------------------------

// Equality compares output.message, output.delay, trigger, then name (field order).
struct Rule {
    RuleOutputV2 output;
    RuleTriggerV2 trigger;
    Text name;
    auto fields() const { return std::tie(output, trigger, name); }
    bool operator==(const Rule&) const = default;
};

// Whether the output takes a data byte or its channel from the triggering message.
inline bool takesFromTrigger(const RuleOutputVariantsV2& message) {
    const auto fromTrigger = [](const GenericByteV2& b) {
        return b.is<GenericByteV2::RespectiveTriggerByte>();
    };
    const auto channelFromTrigger = [](const RuleOutputChannelV2& c) {
        return c.is<RuleOutputChannelV2::TriggerChannel>();
    };
    if (const auto* p = message.getIf<RuleOutputVariantsV2::Protocol>()) {
        const auto* wc = p->status.getIf<StatusByteV2::WithChannel>();
        return (wc && channelFromTrigger(wc->channel)) || fromTrigger(p->data1) ||
               (p->data2 && fromTrigger(*p->data2));
    }
    if (const auto* pc = message.getIf<RuleOutputVariantsV2::ProgramChange>())
        return channelFromTrigger(pc->channel) || fromTrigger(pc->program);
    return false;
}

// Only a MIDI trigger has bytes to lend: an on-load or host-transport rule whose output
// takes from the trigger can never fire. The stored format admits such a rule (the
// editor never makes one); the engine leaves it out, pass-through mode and all.
inline bool neverFires(const Rule& rule) {
    return !rule.trigger.is<RuleTriggerV2::MessageBased>() && takesFromTrigger(rule.output.message);
}

struct PluginData {
    std::vector<Rule> rules;
    auto fields() const { return std::tie(rules); }
    bool operator==(const PluginData&) const = default;
};

// Same shape as PluginData; exists only as the first decoding attempt of a stored document.
struct PluginDataV3 {
    std::vector<Rule> rules;
    auto fields() const { return std::tie(rules); }
    bool operator==(const PluginDataV3&) const = default;
};

} // namespace tessivane::model
