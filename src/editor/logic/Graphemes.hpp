#pragma once
// User-perceived characters (extended grapheme clusters) of a UTF-8 text: a letter with
// its combining marks, or a carriage return with its line feed, is one character.
// Bytes that are not valid UTF-8 count as one character each.

#include <string_view>
#include <vector>

namespace tessivane::editor {

std::vector<std::string_view> graphemeClusters(std::string_view utf8);

} // namespace tessivane::editor
