#pragma once
// A random (version 4) UUID: the identity of one row of the rule list. Made on the main
// thread; the generator is per thread, so any thread may make one.

#include "model/Hasher.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace tessivane::editor {

struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    static Uuid random();
    // The canonical lower-case form, 8-4-4-4-12 hexadecimal digits.
    std::string string() const;

    bool operator==(const Uuid&) const = default;
    friend void hashAppend(model::Hasher& h, const Uuid& u) {
        for (auto b : u.bytes)
            h.u8(b);
    }
};

} // namespace tessivane::editor

// Rows of lists are keyed by their identity.
template <> struct std::hash<tessivane::editor::Uuid> {
    std::size_t operator()(const tessivane::editor::Uuid& u) const noexcept {
        std::size_t h = 0;
        for (auto b : u.bytes)
            h = h * 131 + b;
        return h;
    }
};
