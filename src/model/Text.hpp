#pragma once
// A Unicode text (UTF-8) whose equality is canonical equivalence: a precomposed and a
// decomposed accented letter are the same name. The text is kept exactly as given
// (it is written back unchanged); only comparison and hashing normalise (NFC).

#include "Hasher.hpp"

#include <cstddef>
#include <span>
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

// The UTF-8 sequence that starts at text[at] (at < text.size()): a whole character
// (valid), or else the longest start of one that the next byte breaks off (at least one
// byte), which Unicode recommends replacing as one.
struct UTF8Sequence {
    std::size_t length;
    bool valid;
};
UTF8Sequence utf8Sequence(std::string_view text, std::size_t at) noexcept;

// `text` as valid UTF-8: each ill-formed sequence (a stray byte, a character cut short)
// becomes U+FFFD, so that a host's log or a text field can take what a message quotes.
std::string validUTF8(std::string_view text);

// The start of `text` for a message, as validUTF8 makes it, copied into `out`: as much as
// fits in whole characters, and never part of an escape such as the JSON parser's
// "<U+000A>". `whole` tells whether all of `text` went in. Never allocates.
struct MessageStart {
    std::size_t size;
    bool whole;
};
MessageStart messageStart(std::string_view text, std::span<char> out) noexcept;

// The start of `text` for a message: valid UTF-8 of at most `maxBytes` bytes, cut as
// messageStart cuts, then "…" when cut.
std::string cutForMessage(std::string_view text, std::size_t maxBytes = messageQuoteBytes);

} // namespace tessivane::model
