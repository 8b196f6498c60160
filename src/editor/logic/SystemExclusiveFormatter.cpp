#include "editor/logic/SystemExclusiveFormatter.hpp"

#include "editor/logic/Graphemes.hpp"

#include <utf8proc.h>

#include <cstdio>
#include <vector>

namespace tessivane::editor {

namespace {

// The value of one character as a hexadecimal digit, after lower-casing it; any other
// character, and any character of more than one code point, is 0.
std::uint8_t digitValue(std::string_view character) {
    utf8proc_int32_t cp = -1;
    auto len = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(character.data()),
                                static_cast<utf8proc_ssize_t>(character.size()), &cp);
    if (len <= 0 || static_cast<std::size_t>(len) != character.size()) return 0;
    cp = utf8proc_tolower(cp);
    if (cp >= '0' && cp <= '9') return static_cast<std::uint8_t>(cp - '0');
    if (cp >= 'a' && cp <= 'f') return static_cast<std::uint8_t>(cp - 'a' + 10);
    return 0;
}

} // namespace

std::string SystemExclusiveFormatter::format(const T& bytes) const {
    std::string text;
    text.reserve(bytes.size() * 3);
    char hex[3];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) text.push_back(' ');
        std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
        text.append(hex, 2);
    }
    return text;
}

SystemExclusiveFormatter::T SystemExclusiveFormatter::parse(std::string_view text) const {
    // Only a space character (U+0020 standing alone) separates, and the pieces are
    // read as one sequence, so spaces simply vanish; a space carrying a combining mark
    // is an ordinary character.
    std::vector<std::string_view> characters;
    for (auto c : graphemeClusters(text))
        if (c != " ") characters.push_back(c);

    T bytes;
    bytes.reserve(characters.size() / 2);
    for (std::size_t i = 0; i + 1 < characters.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(16 * digitValue(characters[i]) +
                                                  digitValue(characters[i + 1])));
    return bytes;
}

} // namespace tessivane::editor
