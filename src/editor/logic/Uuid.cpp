/*
 * Makes random identities from a per-thread 64-bit generator and prints them as hyphenated
 * lower-case hex.
 */
#include "editor/logic/Uuid.hpp"

#include <cstdio>
#include <random>

namespace tessivane::editor {

Uuid Uuid::random() {
    // Seeded once per thread from eight random_device words; later calls on that thread continue
    // the same sequence.
    thread_local std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(),
                           device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    Uuid u;
    // Two draws fill the 16 bytes, each word spread low byte first over eight bytes, before the
    // version and variant bits are forced.
    for (std::size_t i = 0; i < 16; i += 8) {
        std::uint64_t word = generator();
        for (std::size_t j = 0; j < 8; ++j)
            u.bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
    }
    u.bytes[6] = static_cast<std::uint8_t>((u.bytes[6] & 0x0F) | 0x40); // version 4
    u.bytes[8] = static_cast<std::uint8_t>((u.bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return u;
}

std::string Uuid::string() const {
    std::string out;
    out.reserve(36);
    char hex[3];
    for (std::size_t i = 0; i < 16; ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 split the bytes 4-2-2-2-6, which gives 8-4-4-4-12
        // digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
        out.append(hex, 2);
    }
    return out;
}

} // namespace tessivane::editor
