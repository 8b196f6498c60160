#pragma once
// The editor's flat form of a rule. A stored Rule nests tagged unions, so changing a
// rule's kind would throw away every field that the new kind lacks; an entry keeps the
// fields of every kind side by side, plus a kind selector, so switching back brings the
// old values back. Plain values: safe on any thread.

#include "model/Rule.hpp"

#include <cstdint>
#include <string>
#include <tuple>
#include <variant>

namespace tessivane::editor {

using model::Byte;
using model::Bytes;

// The first six follow the order of StatusV2; the conversions rely on it.
enum class OutputEntryType : std::uint8_t {
    NoteOn,
    NoteOff,
    ControlChange,
    ProgramChange,
    ChannelPressure,
    PitchWheel,
    SystemExclusive,
};

enum class TriggerEntryType : std::uint8_t {
    OnLoad,
    NoteOn,
    NoteOff,
    ControlChange,
    ProgramChange,
    MIDIStart,
    MIDIContinue,
    MIDIStop,
    HostStart,
    HostContinue,
    HostStop,
};

inline void hashAppend(model::Hasher& h, OutputEntryType t) {
    h.u8(static_cast<std::uint8_t>(t));
}
inline void hashAppend(model::Hasher& h, TriggerEntryType t) {
    h.u8(static_cast<std::uint8_t>(t));
}

// Pitch-wheel position, 0 to 16383 with 8192 the centre (the field holds any 16 bits).
struct Pitch {
    std::uint16_t value;
    auto fields() const { return std::tie(value); }
    bool operator==(const Pitch&) const = default;
};

struct RuleOutputEntry {
    OutputEntryType type;
    model::RuleOutputChannelV2 channel;
    model::GenericByteV2 note;
    model::GenericByteV2 velocity;
    Pitch pitch;
    Byte bank;
    model::GenericByteV2 program;
    Byte pressure;
    model::GenericByteV2 controller;
    model::GenericByteV2 controllerValue;
    Bytes systemExclusive;
    model::DelayV2 delay;

    // Builds the message from the fields that `type` uses; never fails.
    model::RuleOutputV2 toV2() const;

    auto fields() const {
        return std::tie(type, channel, note, velocity, pitch, bank, program, pressure, controller,
                        controllerValue, systemExclusive, delay);
    }
    bool operator==(const RuleOutputEntry&) const = default;
};

struct RuleTriggerEntry {
    TriggerEntryType type;
    model::TriggerValueV2 channel;
    model::TriggerValueV2 note;
    Byte controller;
    model::TriggerValueV2 controllerValue;
    model::TriggerValueV2 program;
    model::PassThroughV2 passThrough;

    // Builds the trigger from the fields that `type` uses; never fails.
    model::RuleTriggerV2 toV2() const;

    auto fields() const {
        return std::tie(type, channel, note, controller, controllerValue, program, passThrough);
    }
    bool operator==(const RuleTriggerEntry&) const = default;
};

struct RuleEntry {
    RuleOutputEntry output;
    RuleTriggerEntry trigger;
    model::Text name;

    // A rule named "Message #n" with the chosen output kind, default values and an
    // on-load trigger.
    static RuleEntry newRule(OutputEntryType kind, std::int64_t number);

    model::Rule toRule() const;

    auto fields() const { return std::tie(output, trigger, name); }
    bool operator==(const RuleEntry&) const = default;
};

// ---- defaults ----------------------------------------------------------------------

extern const model::RuleOutputChannelV2 defaultOutputChannel; // Value(0), shown as channel 1
extern const model::GenericByteV2 defaultNote;                // Value(60)
extern const model::GenericByteV2 defaultVelocity;            // Value(64)
extern const model::GenericByteV2 defaultProgram;             // Value(0)
extern const model::GenericByteV2 defaultController;          // Value(0)
extern const model::GenericByteV2 defaultControllerValue;     // Value(0)
extern const Bytes defaultSystemExclusive;                    // empty
extern const RuleTriggerEntry defaultTrigger; // OnLoad, Any..., controller 0, PassThrough
inline constexpr std::uint16_t defaultPitch = 8192;
inline constexpr Byte defaultBank = 0;
inline constexpr Byte defaultPressure = 0;

// The output half of a new rule of that kind: every field at its default.
RuleOutputEntry defaultOutput(OutputEntryType kind);

// ---- stored rule to entry ----------------------------------------------------------

// Why a stored rule has no entry: the stored format admits a few shapes that the
// editor never writes (a status without channel, a missing second data byte, a
// pressure or pitch taken from the trigger).
struct UnrepresentableRule {
    std::string description;
    bool operator==(const UnrepresentableRule&) const = default;
};

class ToEntryResult {
  public:
    ToEntryResult(RuleEntry entry) : value_(std::move(entry)) {}
    ToEntryResult(UnrepresentableRule failure) : value_(std::move(failure)) {}

    bool hasEntry() const { return std::holds_alternative<RuleEntry>(value_); }
    explicit operator bool() const { return hasEntry(); }
    const RuleEntry& entry() const { return std::get<RuleEntry>(value_); }
    const UnrepresentableRule& failure() const { return std::get<UnrepresentableRule>(value_); }

  private:
    std::variant<RuleEntry, UnrepresentableRule> value_;
};

// The entry of a stored rule, or the reason why an entry cannot hold it.
ToEntryResult toEntry(const model::Rule& rule);

// Like toEntry, but never fails: an unrepresentable shape gives the closest entry the
// editor can show (missing or trigger-taken bytes become the defaults, a status
// without channel gets channel 1). Converting that entry back does not give the stored
// rule; RuleEntryIdentifiable keeps the stored rule beside it for that reason.
RuleEntry nearestEntry(const model::Rule& rule);

} // namespace tessivane::editor
