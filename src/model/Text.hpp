#pragma once
// A Unicode text (UTF-8) whose equality is canonical equivalence: a precomposed and a
// decomposed accented letter are the same name. The text is kept exactly as given
// (it is written back unchanged); only comparison and hashing normalise (NFC).

#include "Hasher.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace tessivane::model {

class Text {
  public:
    Text() = default;
    Text(std::string utf8) : utf8_(std::move(utf8)) {}
    Text(const char* utf8) : utf8_(utf8) {}

    const std::string& str() const { return utf8_; }
    bool empty() const { return utf8_.empty(); }

    friend bool operator==(const Text& a, const Text& b);
    friend void hashAppend(Hasher& h, const Text& t);

  private:
    std::string utf8_;
};

// NFC form of a UTF-8 text; text that is not valid UTF-8 is returned unchanged.
std::string normalizedNFC(std::string_view utf8);

// How much of a piece of input a message quotes: enough to recognise it, short enough
// that a log line or an alert stays readable whatever the input holds.
inline constexpr std::size_t messageQuoteBytes = 40;

// How many bytes of `text` a message keeps: all when they fit in `maxBytes`, else at
// most `maxBytes`, cut before a UTF-8 character that would not fit whole.
std::size_t messageCut(std::string_view text, std::size_t maxBytes) noexcept;

// The start of `text` for a message: its first messageCut bytes, then "…" when cut.
std::string cutForMessage(std::string_view text, std::size_t maxBytes = messageQuoteBytes);

} // namespace tessivane::model
