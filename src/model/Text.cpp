/*
 * Checks and repairs UTF-8 and compares texts by canonical equivalence. utf8Sequence classifies
 * one character at a time. validUTF8 and messageStart walk a text with it and replace each broken
 * sequence with U+FFFD; messageStart also keeps "<U+…>" escapes whole and stops at the first piece
 * that does not fit. cutForMessage sizes a buffer for messageStart and marks a cut with "…".
 * Equality and hashing both go through normalizedNFC but skip it for all-ASCII text, so texts that
 * compare equal also hash alike.
 */
#include "Text.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tessivane::model {

namespace {
bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

constexpr std::string_view replacementCharacter = "\uFFFD";

// The length of an escape such as "<U+000A>" at text[at] (the JSON parser writes control
// characters so in its messages), or 0.
std::size_t escapeLength(std::string_view text, std::size_t at) noexcept {
    // Accepts "<U+", then four to six hex digits, then ">": "<U+000A>" gives 8, while "<U+0A>"
    // gives 0 because it has only two digits.
    if (text.substr(at, 3) != "<U+") return 0;
    std::size_t end = at + 3;
    const auto isHexDigit = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    };
    while (end < text.size() && end - at < 3 + 6 && isHexDigit(text[end]))
        ++end;
    // The end >= size test keeps text[end] in bounds when the digits run to the end of the text.
    if (end - at < 3 + 4 || end >= text.size() || text[end] != '>') return 0;
    return end + 1 - at;
}
} // namespace

UTF8Sequence utf8Sequence(std::string_view text, std::size_t at) noexcept {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(at);
    if (lead < 0x80) return {1, true};
    std::size_t continuations = 0;
    // The second byte's range narrows for some leads: no overlong forms, no surrogates,
    // nothing above U+10FFFF.
    unsigned low = 0x80, high = 0xBF;
    // Leads C0, C1 and F5–FF, and bare continuation bytes 80–BF, start no valid sequence and fall
    // to the else as one bad byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {1, false};
    }
    std::size_t length = 1;
    for (; length <= continuations; ++length) {
        // A broken sequence keeps the lead and the valid continuations before the break:
        // "\xE2\x82" at the end of the text gives {2, false}, and "\xE2A" gives {1, false}.
        if (at + length >= text.size()) return {length, false};
        const unsigned c = byte(at + length);
        if (c < low || c > high) return {length, false};
        // Only the first continuation byte has a narrowed range; the later ones take any of 80–BF.
        low = 0x80;
        high = 0xBF;
    }
    return {length, true};
}

std::string normalizedNFC(std::string_view utf8) {
    utf8proc_uint8_t* out = nullptr;
    auto len = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
                            static_cast<utf8proc_ssize_t>(utf8.size()), &out,
                            static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    // A negative result is a utf8proc error code, which happens for invalid UTF-8; the buffer
    // utf8proc_map allocates is released with std::free.
    if (len < 0) return std::string(utf8);
    std::string result(reinterpret_cast<char*>(out), static_cast<std::size_t>(len));
    std::free(out);
    return result;
}

MessageStart messageStart(std::string_view text, std::span<char> out) noexcept {
    std::size_t read = 0;
    std::size_t size = 0;
    while (read < text.size()) {
        std::size_t length = escapeLength(text, read);
        std::string_view piece = text.substr(read, length);
        if (length == 0) {
            const UTF8Sequence s = utf8Sequence(text, read);
            length = s.length;
            piece = s.valid ? text.substr(read, length) : replacementCharacter;
        }
        // A piece that does not fit stops the copy, so a character or an escape is never split;
        // size never exceeds out.size(), so the subtraction cannot wrap.
        if (piece.size() > out.size() - size) return {size, false};
        std::memcpy(out.data() + size, piece.data(), piece.size());
        size += piece.size();
        read += length;
    }
    return {size, true};
}

std::string validUTF8(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t read = 0; read < text.size();) {
        const UTF8Sequence s = utf8Sequence(text, read);
        result += s.valid ? text.substr(read, s.length) : replacementCharacter;
        read += s.length;
    }
    return result;
}

std::string cutForMessage(std::string_view text, std::size_t maxBytes) {
    // Each input byte yields at most three output bytes (a stray byte becomes the three-byte
    // U+FFFD), so 3 × size always suffices. The "…" comes on top, so a cut result can reach
    // maxBytes + 3 bytes.
    std::string result(std::min(maxBytes, 3 * text.size()), '\0');
    const MessageStart start = messageStart(text, result);
    result.resize(start.size);
    if (!start.whole) result += "\u2026";
    return result;
}

bool operator==(const Text& a, const Text& b) {
    // Identical bytes are equal without normalising.
    if (a.utf8_ == b.utf8_) return true;
    // ASCII is its own normal form: only non-ASCII texts can be equal in another spelling.
    if (isAscii(a.utf8_) && isAscii(b.utf8_)) return false;
    return normalizedNFC(a.utf8_) == normalizedNFC(b.utf8_);
}

void hashAppend(Hasher& h, const Text& t) {
    // ASCII is already in NFC, so its raw bytes are hashed, length first, exactly as its
    // normalised form would be.
    if (isAscii(t.utf8_)) {
        h.u64(t.utf8_.size());
        h.bytes(t.utf8_);
        return;
    }
    std::string n = normalizedNFC(t.utf8_);
    h.u64(n.size());
    h.bytes(n);
}

} // namespace tessivane::model
