#pragma once
// Hashing of the rule values. Every value feeds its parts into a Hasher in a fixed
// order (structure fields in declaration order, a union's case ordinal then its
// payload, an optional's presence flag, a list's length), so that equal values feed
// equal words. Hash values never leave the process.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

namespace tessivane::model {

class Hasher {
  public:
    void u8(std::uint8_t v) { mix(v); }
    void u64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i)
            mix(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void bytes(std::string_view s) {
        for (char c : s)
            mix(static_cast<std::uint8_t>(c));
    }
    std::uint64_t value() const { return state_; }

  private:
    // FNV-1a: simple, and good enough for the small tables the editor keeps.
    void mix(std::uint8_t b) { state_ = (state_ ^ b) * 0x100000001b3ULL; }
    std::uint64_t state_ = 0xcbf29ce484222325ULL;
};

inline void hashAppend(Hasher& h, std::uint8_t v) {
    h.u8(v);
}
inline void hashAppend(Hasher& h, std::uint16_t v) {
    h.u64(v);
}
inline void hashAppend(Hasher& h, std::int64_t v) {
    h.u64(static_cast<std::uint64_t>(v));
}
inline void hashAppend(Hasher& h, std::uint64_t v) {
    h.u64(v);
}

// A structure opts in by returning its fields, in declaration order, from fields().
template <class T>
concept HasFields = requires(const T& t) {
    t.fields();
};

template <HasFields T> void hashAppend(Hasher& h, const T& t) {
    std::apply([&h](const auto&... f) { (hashAppend(h, f), ...); }, t.fields());
}

template <class T> void hashAppend(Hasher& h, const std::optional<T>& o) {
    if (!o) {
        h.u8(0);
    } else {
        h.u8(1);
        hashAppend(h, *o);
    }
}

template <class T> void hashAppend(Hasher& h, const std::vector<T>& list) {
    h.u64(list.size());
    for (const auto& e : list)
        hashAppend(h, e);
}

template <class... Cases> void hashAppend(Hasher& h, const std::variant<Cases...>& v) {
    h.u64(v.index());
    std::visit([&h](const auto& c) { hashAppend(h, c); }, v);
}

template <class T> std::uint64_t hashOf(const T& value) {
    Hasher h;
    hashAppend(h, value);
    return h.value();
}

// For unordered containers: std::unordered_set<Rule, model::Hash<Rule>>.
template <class T> struct Hash {
    std::size_t operator()(const T& value) const { return static_cast<std::size_t>(hashOf(value)); }
};

} // namespace tessivane::model
