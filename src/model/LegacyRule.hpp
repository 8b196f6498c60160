#pragma once
// Rules of the older stored forms, read only: a bare JSON array whose elements are
// unnamed rules, each either of the current value types (RuleV2) or of the first
// generation (the V1 types below). They are turned into current values on reading and
// never written, compared by the system or hashed; equality exists for tests only.

#include "Rule.hpp"

#include <cstdint>
#include <vector>

namespace tessivane::model {

// ---- the unnamed element of the current generation --------------------------------

struct RuleV2 {
    RuleOutputV2 output;
    RuleTriggerV2 trigger;
    bool operator==(const RuleV2&) const = default;
};

// Same fields as RuleV2; its reader is the plain reading of the current element form,
// while the reader of RuleV2 falls back to the V1 form.
struct RuleV2Helper {
    RuleOutputV2 output;
    RuleTriggerV2 trigger;
    bool operator==(const RuleV2Helper&) const = default;
};

// ---- single-value structures (stored as {"value": n}) ------------------------------

struct ChannelV1 {
    std::uint8_t value;
    bool operator==(const ChannelV1&) const = default;
};
struct NoteV1 {
    std::uint8_t value;
    bool operator==(const NoteV1&) const = default;
};
struct VelocityV1 {
    std::uint8_t value;
    bool operator==(const VelocityV1&) const = default;
};
struct ControllerV1 {
    std::uint8_t value;
    bool operator==(const ControllerV1&) const = default;
};
struct ControllerValueV1 {
    std::uint8_t value;
    bool operator==(const ControllerValueV1&) const = default;
};
struct ProgramV1 {
    std::uint8_t value;
    bool operator==(const ProgramV1&) const = default;
};
struct PressureV1 {
    std::uint8_t value;
    bool operator==(const PressureV1&) const = default;
};
struct BankV1 {
    std::uint8_t value;
    bool operator==(const BankV1&) const = default;
};
// The 14-bit pitch-bend value, held in 16 bits (the top two are never sent).
struct PitchV1 {
    std::uint16_t value;
    bool operator==(const PitchV1&) const = default;
};

// ---- output ------------------------------------------------------------------------

struct MIDIMessageV1Cases {
    struct NoteOff {
        ChannelV1 channel;
        NoteV1 note;
        VelocityV1 velocity;
        bool operator==(const NoteOff&) const = default;
    };
    struct NoteOn {
        ChannelV1 channel;
        NoteV1 note;
        VelocityV1 velocity;
        bool operator==(const NoteOn&) const = default;
    };
    struct ControlChange {
        ChannelV1 channel;
        ControllerV1 controller;
        ControllerValueV1 value;
        bool operator==(const ControlChange&) const = default;
    };
    struct ProgramChange {
        ChannelV1 channel;
        ProgramV1 program;
        bool operator==(const ProgramChange&) const = default;
    };
    struct ChannelPressure {
        ChannelV1 channel;
        PressureV1 pressure;
        bool operator==(const ChannelPressure&) const = default;
    };
    struct PitchWheel {
        ChannelV1 channel;
        PitchV1 pitch;
        bool operator==(const PitchWheel&) const = default;
    };
    struct SystemExclusive {
        Bytes bytes;
        bool operator==(const SystemExclusive&) const = default;
    };
};
struct MIDIMessageV1
    : MIDIMessageV1Cases,
      TaggedUnion<MIDIMessageV1Cases::NoteOff, MIDIMessageV1Cases::NoteOn,
                  MIDIMessageV1Cases::ControlChange, MIDIMessageV1Cases::ProgramChange,
                  MIDIMessageV1Cases::ChannelPressure, MIDIMessageV1Cases::PitchWheel,
                  MIDIMessageV1Cases::SystemExclusive> {
    using TaggedUnion::TaggedUnion;
};

struct ShortcutVariantsV1Cases {
    // A bank select followed by a program change.
    struct ProgramChange {
        ChannelV1 channel;
        BankV1 bank;
        ProgramV1 program;
        bool operator==(const ProgramChange&) const = default;
    };
};
struct ShortcutVariantsV1 : ShortcutVariantsV1Cases,
                            TaggedUnion<ShortcutVariantsV1Cases::ProgramChange> {
    using TaggedUnion::TaggedUnion;
};

struct RuleOutputVariantsV1Cases {
    struct Prime {
        MIDIMessageV1 message;
        bool operator==(const Prime&) const = default;
    };
    struct Shortcut {
        ShortcutVariantsV1 shortcut;
        bool operator==(const Shortcut&) const = default;
    };
};
struct RuleOutputVariantsV1
    : RuleOutputVariantsV1Cases,
      TaggedUnion<RuleOutputVariantsV1Cases::Prime, RuleOutputVariantsV1Cases::Shortcut> {
    using TaggedUnion::TaggedUnion;

    // Every V1 output has a current form; the numbers are copied unchanged except the
    // pitch, which is split into its two 7-bit halves.
    RuleOutputVariantsV2 toV2() const;
};

struct DelayV1 {
    std::int64_t ms;
    bool operator==(const DelayV1&) const = default;
};

struct RuleOutputV1 {
    RuleOutputVariantsV1 message;
    DelayV1 delay;
    bool operator==(const RuleOutputV1&) const = default;
};

// ---- trigger -----------------------------------------------------------------------

struct PassThroughV1Cases {
    struct PassThrough {
        bool operator==(const PassThrough&) const = default;
    };
    struct EatMatching {
        bool operator==(const EatMatching&) const = default;
    };
    struct EatNonMatching {
        bool operator==(const EatNonMatching&) const = default;
    };
};
struct PassThroughV1 : PassThroughV1Cases,
                       TaggedUnion<PassThroughV1Cases::PassThrough, PassThroughV1Cases::EatMatching,
                                   PassThroughV1Cases::EatNonMatching> {
    using TaggedUnion::TaggedUnion;
};

struct TriggerChannelV1Cases {
    // Stored as a bare number, not as a ChannelV1 object.
    struct Channel {
        std::uint8_t channel;
        bool operator==(const Channel&) const = default;
    };
    struct AnyChannel {
        bool operator==(const AnyChannel&) const = default;
    };
};
struct TriggerChannelV1
    : TriggerChannelV1Cases,
      TaggedUnion<TriggerChannelV1Cases::Channel, TriggerChannelV1Cases::AnyChannel> {
    using TaggedUnion::TaggedUnion;
};

struct TriggerNoteV1Cases {
    struct Note {
        NoteV1 note;
        bool operator==(const Note&) const = default;
    };
    struct AnyNote {
        bool operator==(const AnyNote&) const = default;
    };
};
struct TriggerNoteV1 : TriggerNoteV1Cases,
                       TaggedUnion<TriggerNoteV1Cases::Note, TriggerNoteV1Cases::AnyNote> {
    using TaggedUnion::TaggedUnion;
};

struct TriggerControllerValueV1Cases {
    struct Value {
        ControllerValueV1 value;
        bool operator==(const Value&) const = default;
    };
    struct AnyValue {
        bool operator==(const AnyValue&) const = default;
    };
};
struct TriggerControllerValueV1
    : TriggerControllerValueV1Cases,
      TaggedUnion<TriggerControllerValueV1Cases::Value, TriggerControllerValueV1Cases::AnyValue> {
    using TaggedUnion::TaggedUnion;
};

struct VoiceCategoryTriggerVariantsV1Cases {
    struct NoteOn {
        TriggerNoteV1 note;
        bool operator==(const NoteOn&) const = default;
    };
    struct NoteOff {
        TriggerNoteV1 note;
        bool operator==(const NoteOff&) const = default;
    };
    struct ControlChange {
        ControllerV1 controller;
        TriggerControllerValueV1 value;
        bool operator==(const ControlChange&) const = default;
    };
};
struct VoiceCategoryTriggerVariantsV1
    : VoiceCategoryTriggerVariantsV1Cases,
      TaggedUnion<VoiceCategoryTriggerVariantsV1Cases::NoteOn,
                  VoiceCategoryTriggerVariantsV1Cases::NoteOff,
                  VoiceCategoryTriggerVariantsV1Cases::ControlChange> {
    using TaggedUnion::TaggedUnion;
};

struct VoiceCategoryTriggerV1 {
    VoiceCategoryTriggerVariantsV1 variants;
    TriggerChannelV1 channel;
    bool operator==(const VoiceCategoryTriggerV1&) const = default;
};

struct MesageBasedTriggerVariantsV1Cases {
    struct VoiceCategory {
        VoiceCategoryTriggerV1 trigger;
        bool operator==(const VoiceCategory&) const = default;
    };
    struct Start {
        bool operator==(const Start&) const = default;
    };
    struct Stop {
        bool operator==(const Stop&) const = default;
    };
    struct Continue {
        bool operator==(const Continue&) const = default;
    };
};
// So spelled (one s): the name of the older model, kept.
struct MesageBasedTriggerVariantsV1
    : MesageBasedTriggerVariantsV1Cases,
      TaggedUnion<MesageBasedTriggerVariantsV1Cases::VoiceCategory,
                  MesageBasedTriggerVariantsV1Cases::Start, MesageBasedTriggerVariantsV1Cases::Stop,
                  MesageBasedTriggerVariantsV1Cases::Continue> {
    using TaggedUnion::TaggedUnion;
};

struct MessageBasedTriggerV1 {
    MesageBasedTriggerVariantsV1 variants;
    PassThroughV1 passTrough; // so spelled in the stored form
    bool operator==(const MessageBasedTriggerV1&) const = default;

    // Keeps the case at every level; real-time Start/Stop/Continue stay message-based.
    MessageBasedTriggerV2 toV2() const;
};

struct RuleTriggerV1Cases {
    struct OnLoad {
        bool operator==(const OnLoad&) const = default;
    };
    struct MessageBased {
        MessageBasedTriggerV1 trigger;
        bool operator==(const MessageBased&) const = default;
    };
};
struct RuleTriggerV1 : RuleTriggerV1Cases,
                       TaggedUnion<RuleTriggerV1Cases::OnLoad, RuleTriggerV1Cases::MessageBased> {
    using TaggedUnion::TaggedUnion;
};

struct RuleV1 {
    RuleOutputV1 output;
    RuleTriggerV1 trigger;
    bool operator==(const RuleV1&) const = default;
};

// ---- conversion ----------------------------------------------------------------------

// The prefix of the names given to legacy rules and to the editor's new rules.
inline constexpr const char* ruleNamePrefix = "Message #";

// A V1 rule in current values: message and trigger converted, the delay copied as it is.
RuleV2 toV2(const RuleV1& rule);

// Names the elements of a legacy bare array "Message #1", "Message #2", ... in order.
std::vector<Rule> convertLegacyRules(const std::vector<RuleV2>& rules);

} // namespace tessivane::model
