/*
 * Implements the editor's formatters on top of the DecimalText readers. Each parse maps text it
 * cannot read to a fixed fallback instead of failing. The data-byte fields share readDataByte. The
 * two GenericByteV2 formatters also share formatGenericByte, so velocity and controller value read
 * and show alike.
 */
#include "editor/logic/Formatters.hpp"

#include "editor/logic/DecimalText.hpp"
#include "editor/logic/UIText.hpp"

#include <algorithm>

namespace tessivane::editor {

using model::GenericByteV2;
using model::TriggerValueV2;

namespace {

// Empty or unreadable as 0..255 gives 64; the result is at most 127.
std::uint8_t readDataByte(std::string_view text) {
    auto n = readDecimalUInt8(text);
    if (!n) return 64;
    // "200" clamps to 127. "300" does not fit a uint8 and gives 64, not 127.
    return std::min<std::uint8_t>(*n, 127);
}

std::string formatGenericByte(const GenericByteV2& b) {
    // Any alternative other than Value is shown as the from-trigger label.
    if (const auto* v = b.getIf<GenericByteV2::Value>()) return std::to_string(v->value);
    return std::string(UIText::fromTrigger);
}

} // namespace

std::string DelayValueFormatter::format(const T& ms) const {
    return std::to_string(ms);
}

DelayValueFormatter::T DelayValueFormatter::parse(std::string_view text) const {
    auto n = readDecimalInt64(text);
    // "-5" and "abc" both give 0.
    if (!n || *n < 0) return 0;
    return *n;
}

std::string VelocityFormatter::format(const T& velocity) const {
    return formatGenericByte(velocity);
}

VelocityFormatter::T VelocityFormatter::parse(std::string_view text) const {
    return GenericByteV2::Value{readDataByte(text)};
}

std::string PressureValueFormatter::format(const T& pressure) const {
    return std::to_string(pressure);
}

PressureValueFormatter::T PressureValueFormatter::parse(std::string_view text) const {
    return readDataByte(text);
}

std::string PitchValueFormatter::format(const T& pitch) const {
    return std::to_string(pitch.value);
}

PitchValueFormatter::T PitchValueFormatter::parse(std::string_view text) const {
    auto n = readDecimalUInt16(text);
    if (!n) return Pitch{defaultPitch};
    // "20000" clamps to 16383. "70000" fails the uint16 read and gives defaultPitch.
    return Pitch{std::min<std::uint16_t>(*n, 16383)};
}

std::string TriggerValueFormatter::format(const T& value) const {
    if (const auto* v = value.getIf<TriggerValueV2::Value>()) return std::to_string(v->value);
    return std::string(UIText::any);
}

TriggerValueFormatter::T TriggerValueFormatter::parse(std::string_view text) const {
    // "200" becomes Value 200. "300" or empty text becomes AnyValue.
    if (auto n = readDecimalUInt8(text)) return TriggerValueV2::Value{*n};
    return TriggerValueV2::AnyValue{};
}

std::string ContollerValueFormatter::format(const T& value) const {
    return formatGenericByte(value);
}

ContollerValueFormatter::T ContollerValueFormatter::parse(std::string_view text) const {
    return GenericByteV2::Value{readDataByte(text)};
}

} // namespace tessivane::editor
