#pragma once
// The formatters of the editor's text inputs. Each is stateless (all instances equal),
// turns its value into the text shown, and reads any text back into a value: text it
// cannot read becomes its own fallback, so committing typed text never fails.
// Numbers are read by the rule of DecimalText.hpp.

#include "editor/logic/RuleEntry.hpp"
#include "toolkit/MyFormatter.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace tessivane::editor {

// A rule's name: any text, the empty one included, kept exactly as typed.
struct NameFormatter {
    using T = model::Text;
    std::string format(const T& name) const { return name.str(); }
    T parse(std::string_view text) const { return T(std::string(text)); }
    bool operator==(const NameFormatter&) const = default;
};

// Delay in milliseconds: unreadable or negative text gives 0; no upper limit.
struct DelayValueFormatter {
    using T = std::int64_t;
    std::string format(const T& ms) const;
    T parse(std::string_view text) const;
    bool operator==(const DelayValueFormatter&) const = default;
};

// Output velocity: empty or unreadable text gives Value(64), above 127 gives 127;
// typing never gives the trigger's byte.
struct VelocityFormatter {
    using T = model::GenericByteV2;
    std::string format(const T& velocity) const;
    T parse(std::string_view text) const;
    bool operator==(const VelocityFormatter&) const = default;
};

// Channel pressure: empty or unreadable text gives 64, above 127 gives 127.
struct PressureValueFormatter {
    using T = std::uint8_t;
    std::string format(const T& pressure) const;
    T parse(std::string_view text) const;
    bool operator==(const PressureValueFormatter&) const = default;
};

// Pitch wheel: empty or unreadable text gives 8192, above 16383 gives 16383.
struct PitchValueFormatter {
    using T = Pitch;
    std::string format(const T& pitch) const;
    T parse(std::string_view text) const;
    bool operator==(const PitchValueFormatter&) const = default;
};

// A trigger's controller value: empty or unreadable text means any value; 0 to 255
// are taken as typed (no limit at 127).
struct TriggerValueFormatter {
    using T = model::TriggerValueV2;
    std::string format(const T& value) const;
    T parse(std::string_view text) const;
    bool operator==(const TriggerValueFormatter&) const = default;
};

// An output controller value (so spelled): like VelocityFormatter.
struct ContollerValueFormatter {
    using T = model::GenericByteV2;
    std::string format(const T& value) const;
    T parse(std::string_view text) const;
    bool operator==(const ContollerValueFormatter&) const = default;
};

static_assert(toolkit::MyFormatter<NameFormatter>);
static_assert(toolkit::MyFormatter<DelayValueFormatter>);
static_assert(toolkit::MyFormatter<VelocityFormatter>);
static_assert(toolkit::MyFormatter<PressureValueFormatter>);
static_assert(toolkit::MyFormatter<PitchValueFormatter>);
static_assert(toolkit::MyFormatter<TriggerValueFormatter>);
static_assert(toolkit::MyFormatter<ContollerValueFormatter>);

} // namespace tessivane::editor
