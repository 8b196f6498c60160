#pragma once
// The bytes of a system-exclusive message as hexadecimal text ("F0 7E 09"). Reading is
// forgiving: spaces are dropped (they never end a byte), every other character is one
// hexadecimal digit or counts as 0, digits pair up from the start, and an odd last
// digit is dropped. Any byte value can be typed, F0 and F7 included.

#include "model/Rule.hpp"
#include "toolkit/MyFormatter.hpp"

#include <string>
#include <string_view>

namespace tessivane::editor {

struct SystemExclusiveFormatter {
    using T = model::Bytes;
    std::string format(const T& bytes) const;
    T parse(std::string_view text) const;
    bool operator==(const SystemExclusiveFormatter&) const = default;
};

static_assert(toolkit::MyFormatter<SystemExclusiveFormatter>);

} // namespace tessivane::editor
