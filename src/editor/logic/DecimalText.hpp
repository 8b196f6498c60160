#pragma once
// The one rule by which every numeric formatter reads decimal text: the whole text is
// an optional single sign (+ or -) and one or more ASCII digits, nothing else (no
// blanks, no separators); leading zeros are fine; the value must fit the target type.
// For an unsigned target a minus sign is accepted only before zero.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessivane::editor {

std::optional<std::int64_t> readDecimalInt64(std::string_view text);
std::optional<std::uint16_t> readDecimalUInt16(std::string_view text);
std::optional<std::uint8_t> readDecimalUInt8(std::string_view text);

} // namespace tessivane::editor
