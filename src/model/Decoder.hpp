#pragma once
// Internals of the readers: a decoding context that tracks the coding path and keeps
// the first error, the helpers that read structures, tagged unions and numbers by the
// stored format's rules, and one decode overload per type (selected by Tag<T>).
// Not part of the model's public interface; use RuleCoding.hpp.

#include "DecodingError.hpp"
#include "LegacyRule.hpp"
#include "Rule.hpp"
#include "RuleCoding.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace tessivane::model::coding {

using Json = nlohmann::json;

template <class T> struct Tag {};

class Decoder {
  public:
    Decoder() { path_.reserve(32); }

    // Keeps the path entry for the lifetime of the scope. Keys must outlive the decoder
    // (they are literals or keys of the document being read).
    class Scope {
      public:
        explicit Scope(Decoder& d) : d_(d) {}
        ~Scope() { d_.path_.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        Decoder& d_;
    };
    [[nodiscard]] Scope at(std::string_view key) {
        path_.push_back({key, 0, false});
        return Scope(*this);
    }
    [[nodiscard]] Scope at(std::size_t index) {
        path_.push_back({{}, index, true});
        return Scope(*this);
    }

    // Records the error at the current path; returns nullopt for `return d.fail(...)`.
    std::nullopt_t fail(DecodingErrorKind kind, std::string_view typeName, std::string description,
                        std::string detail = {});
    // The missing key is appended to the path.
    std::nullopt_t keyNotFound(std::string_view key);

    DecodingError takeError() { return std::move(*error_); }
    void clearError() { error_.reset(); }

  private:
    struct PathEntry {
        std::string_view key;
        std::size_t index;
        bool isIndex;
    };
    std::vector<PathEntry> path_;
    std::optional<DecodingError> error_;
};

// "a string", "null", ... for descriptions.
const char* describe(const Json& j);

// The error for null where a value of typeName was required.
std::nullopt_t foundNull(Decoder& d, std::string_view typeName);

// A structure or a case payload: an object (null: value not found; else type mismatch).
bool requireObject(Decoder& d, const Json& j, std::string_view typeName);

// Reads `key` of an object with the decoder of T; a missing key is keyNotFound.
template <class T> std::optional<T> field(Decoder& d, const Json& object, std::string_view key) {
    const auto& members = object.get_ref<const Json::object_t&>();
    const auto it = members.find(key);
    if (it == members.end()) return d.keyNotFound(key);
    auto scope = d.at(std::string_view(it->first));
    return decode(d, it->second, Tag<T>{});
}

// One stored key of a structure, read with the decoder of T.
template <class T> struct Key { std::string_view name; };
template <class T> constexpr Key<T> key(std::string_view name) {
    return {name};
}

// Reads the keys in the order given, stopping at the first failure, and builds S from
// the values in that order.
template <class S, class... Ts>
std::optional<S> decodeMembers(Decoder& d, const Json& object, Key<Ts>... keys) {
    std::tuple<std::optional<Ts>...> values;
    const bool complete = std::apply(
        [&](auto&... v) { return (... && (v = field<Ts>(d, object, keys.name)).has_value()); },
        values);
    if (!complete) return std::nullopt;
    return std::apply([](auto&... v) { return S{std::move(*v)...}; }, values);
}

// A structure: decodeStruct<Rule>(d, j, "Rule", key<RuleOutputV2>("output"), ...).
template <class S, class... Ts>
std::optional<S> decodeStruct(Decoder& d, const Json& j, std::string_view typeName,
                              Key<Ts>... keys) {
    if (!requireObject(d, j, typeName)) return std::nullopt;
    return decodeMembers<S>(d, j, keys...);
}

// An array of T; elementName is T's name in descriptions ("UInt8", "Rule").
template <class T>
std::optional<std::vector<T>> decodeArray(Decoder& d, const Json& j, std::string_view elementName) {
    if (!j.is_array()) {
        if (j.is_null()) return foundNull(d, "[" + std::string(elementName) + "]");
        return d.fail(DecodingErrorKind::typeMismatch, "[" + std::string(elementName) + "]",
                      "Expected to decode an array of " + std::string(elementName) + " but found " +
                          describe(j) + " instead.");
    }
    const auto& elements = j.get_ref<const Json::array_t&>();
    std::vector<T> items;
    items.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        auto scope = d.at(i);
        auto item = decode(d, elements[i], Tag<T>{});
        if (!item) return std::nullopt;
        items.push_back(std::move(*item));
    }
    return items;
}

// The case of a tagged-union object: exactly one of `caseNames` must be a key (others
// are ignored), and its value must be an object. Returns the case's position in
// caseNames; the payload object and the case key are handed back for reading "_0".
struct CaseObject {
    std::size_t index;
    std::string_view key;
    const Json* payload;
};
std::optional<CaseObject> findCase(Decoder& d, const Json& j, std::string_view typeName,
                                   std::span<const std::string_view> caseNames);

// One case of the tagged union U: its stored key and the reader of its payload object.
template <class U> struct Case {
    std::string_view name;
    std::optional<U> (*read)(Decoder&, const Json& payload);
};

// The usual payload reader: case C of U with its members stored as "_0", "_1", ...
template <class U, class C, class... Ts> std::optional<U> payload(Decoder& d, const Json& p) {
    static constexpr std::string_view positional[] = {"_0", "_1", "_2"};
    static_assert(sizeof...(Ts) <= std::size(positional));
    auto read = [&]<std::size_t... I>(std::index_sequence<I...>) {
        return decodeMembers<C>(d, p, Key<Ts>{positional[I]}...);
    };
    auto c = read(std::index_sequence_for<Ts...>{});
    if (!c) return std::nullopt;
    return U(std::move(*c));
}

// A tagged union: decodeUnion<U>(d, j, "U", {{"A", payload<U, U::A, Byte>}, ...}), one
// entry per stored case name.
template <class U, std::size_t N>
std::optional<U> decodeUnion(Decoder& d, const Json& j, std::string_view typeName,
                             const Case<U> (&cases)[N]) {
    std::array<std::string_view, N> names;
    for (std::size_t i = 0; i < N; ++i)
        names[i] = cases[i].name;
    auto c = findCase(d, j, typeName, names);
    if (!c) return std::nullopt;
    auto scope = d.at(c->key);
    return cases[c->index].read(d, *c->payload);
}

// An integer of the given width (see RuleCoding.hpp for fractions and exponents).
template <class Int>
std::optional<Int> decodeInteger(Decoder& d, const Json& j, std::string_view typeName) {
    using Limits = std::numeric_limits<Int>;
    auto outOfRange = [&]() {
        return d.fail(DecodingErrorKind::dataCorrupted, typeName,
                      "Parsed JSON number <" + j.dump() + "> does not fit in " +
                          std::string(typeName) + ".");
    };
    switch (j.type()) {
    case Json::value_t::number_unsigned: {
        const auto u = j.get_ref<const Json::number_unsigned_t&>();
        if (u > static_cast<std::uint64_t>(Limits::max())) return outOfRange();
        return static_cast<Int>(u);
    }
    case Json::value_t::number_integer: {
        const auto i = j.get_ref<const Json::number_integer_t&>();
        if constexpr (Limits::is_signed) {
            if (i < static_cast<std::int64_t>(Limits::min()) ||
                i > static_cast<std::int64_t>(Limits::max()))
                return outOfRange();
        } else {
            if (i < 0 || static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(Limits::max()))
                return outOfRange();
        }
        return static_cast<Int>(i);
    }
    case Json::value_t::number_float: {
        const double f = j.get_ref<const Json::number_float_t&>();
        if (!std::isfinite(f) || f != std::trunc(f))
            return d.fail(DecodingErrorKind::dataCorrupted, typeName,
                          "Parsed JSON number <" + j.dump() + "> is not an integer.");
        // Past 2^53 a double no longer tells which integer was written (the parser also
        // hands over integers too long for 64 bits as doubles): such numbers fit no field.
        // max + 1 is exact as a double (a power of two) for every width used here.
        constexpr double exactLimit = 9007199254740992.0; // 2^53
        if (std::fabs(f) > exactLimit || f < static_cast<double>(Limits::min()) ||
            f >= static_cast<double>(Limits::max()) + 1.0)
            return outOfRange();
        return static_cast<Int>(f);
    }
    case Json::value_t::null:
        return foundNull(d, typeName);
    default:
        return d.fail(DecodingErrorKind::typeMismatch, typeName,
                      "Expected to decode " + std::string(typeName) + " but found " + describe(j) +
                          " instead.");
    }
}

// ---- the decoders, one per type -------------------------------------------------

std::optional<std::uint8_t> decode(Decoder&, const Json&, Tag<std::uint8_t>);
std::optional<std::uint16_t> decode(Decoder&, const Json&, Tag<std::uint16_t>);
std::optional<std::int64_t> decode(Decoder&, const Json&, Tag<std::int64_t>);
std::optional<Text> decode(Decoder&, const Json&, Tag<Text>);
std::optional<Bytes> decode(Decoder&, const Json&, Tag<Bytes>);
std::optional<std::vector<Rule>> decode(Decoder&, const Json&, Tag<std::vector<Rule>>);

#define TESSIVANE_DECLARE_DECODE(T) std::optional<T> decode(Decoder&, const Json&, Tag<T>);
TESSIVANE_CURRENT_TYPES(TESSIVANE_DECLARE_DECODE)
TESSIVANE_LEGACY_TYPES(TESSIVANE_DECLARE_DECODE)
#undef TESSIVANE_DECLARE_DECODE

} // namespace tessivane::model::coding
