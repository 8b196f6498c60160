/*
 * Reads whole decimal strings as signed 64-bit, unsigned 16-bit and unsigned 8-bit integers.
 * readMagnitude splits off the sign, collects the digits into an unsigned 64-bit magnitude and
 * flags overflow. Each public reader then checks that magnitude against its own target range, so
 * all three readers accept the same text.
 */
#include "editor/logic/DecimalText.hpp"

#include <limits>

namespace tessivane::editor {

namespace {

// The sign is kept apart from the value so that the magnitude of the int64 minimum, 2^63, still
// fits.
struct Magnitude {
    bool negative;
    std::uint64_t value; // exact unless the reader reports it too large
};

// Sign and digits; the magnitude is kept exactly up to 2^64 - 1 and marked too large
// beyond that.
std::optional<Magnitude> readMagnitude(std::string_view text, bool& tooLarge) {
    tooLarge = false;
    std::size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        i = 1;
    }
    // Empty text, or a sign with no digits after it, is not a number.
    if (i == text.size()) return std::nullopt;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        auto digit = static_cast<std::uint64_t>(c - '0');
        // Overflow test done before multiplying. With value 1844674407370955161: digit 5 gives
        // (max-5)/10 = 1844674407370955161, which is not exceeded, so the result is 2^64-1
        // exactly. Digit 6 gives 1844674407370955160, so the text is marked too large. Scanning
        // continues after that, so a later non-digit still returns nullopt.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            tooLarge = true;
        else
            value = value * 10 + digit;
    }
    return Magnitude{negative, value};
}

template <class U> std::optional<U> readUnsigned(std::string_view text) {
    bool tooLarge = false;
    auto m = readMagnitude(text, tooLarge);
    if (!m || tooLarge) return std::nullopt;
    // "-0" is read as 0, while "-1" is refused.
    if (m->negative && m->value != 0) return std::nullopt;
    if (m->value > std::numeric_limits<U>::max()) return std::nullopt;
    return static_cast<U>(m->value);
}

} // namespace

std::optional<std::int64_t> readDecimalInt64(std::string_view text) {
    bool tooLarge = false;
    auto m = readMagnitude(text, tooLarge);
    if (!m || tooLarge) return std::nullopt;
    constexpr auto maxPositive =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (!m->negative) {
        if (m->value > maxPositive) return std::nullopt;
        return static_cast<std::int64_t>(m->value);
    }
    if (m->value > maxPositive + 1) return std::nullopt;
    // "-9223372036854775808" is returned directly, because negating 2^63 as an int64 would
    // overflow.
    if (m->value == maxPositive + 1) return std::numeric_limits<std::int64_t>::min();
    return -static_cast<std::int64_t>(m->value);
}

std::optional<std::uint16_t> readDecimalUInt16(std::string_view text) {
    return readUnsigned<std::uint16_t>(text);
}

std::optional<std::uint8_t> readDecimalUInt8(std::string_view text) {
    return readUnsigned<std::uint8_t>(text);
}

} // namespace tessivane::editor
