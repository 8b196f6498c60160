#include "Text.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>

namespace tessivane::model {

namespace {
bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
} // namespace

std::string normalizedNFC(std::string_view utf8) {
    utf8proc_uint8_t* out = nullptr;
    auto len = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
                            static_cast<utf8proc_ssize_t>(utf8.size()), &out,
                            static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    if (len < 0) return std::string(utf8);
    std::string result(reinterpret_cast<char*>(out), static_cast<std::size_t>(len));
    std::free(out);
    return result;
}

std::size_t messageCut(std::string_view text, std::size_t maxBytes) noexcept {
    if (text.size() <= maxBytes) return text.size();
    std::size_t end = maxBytes;
    // Back to the start of the character that the cut splits: over at most three
    // continuation bytes, as many as one character has (more is no UTF-8 anyway).
    for (int back = 0;
         back < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++back)
        --end;
    return end;
}

std::string cutForMessage(std::string_view text, std::size_t maxBytes) {
    const std::size_t kept = messageCut(text, maxBytes);
    if (kept == text.size()) return std::string(text);
    return std::string(text.substr(0, kept)) + "\u2026";
}

bool operator==(const Text& a, const Text& b) {
    if (a.utf8_ == b.utf8_) return true;
    // ASCII is its own normal form: only non-ASCII texts can be equal in another spelling.
    if (isAscii(a.utf8_) && isAscii(b.utf8_)) return false;
    return normalizedNFC(a.utf8_) == normalizedNFC(b.utf8_);
}

void hashAppend(Hasher& h, const Text& t) {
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
