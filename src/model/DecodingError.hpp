#pragma once
// The error every reader of stored rules reports, and the result type that carries
// either a decoded value or such an error. Callers rely on the kind and on the
// tagged-union description below; the other descriptions are ours and may change.

#include <cstddef>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tessivane::model {

enum class DecodingErrorKind { typeMismatch, keyNotFound, valueNotFound, dataCorrupted };

// One step from the top of the document down to a value: an object key or an array index.
using CodingKey = std::variant<std::string, std::size_t>;
using CodingPath = std::vector<CodingKey>;

// The one description that is part of the system's behaviour: a tagged-union object with
// no case key or with more than one.
inline constexpr const char* invalidNumberOfKeysDescription =
    "Invalid number of keys found, expected one.";

struct DecodingError {
    using Kind = DecodingErrorKind;

    Kind kind;
    // The type that was expected (for a type mismatch or a missing value); may be empty.
    std::string typeName;
    // From the top of the document to the failing value; for a missing key it ends with that key.
    CodingPath codingPath;
    std::string description;
    // Told to a person after the description when not empty: what the prescribed
    // description leaves out (for an unknown case of a tagged union, the kind found and
    // the kinds known). The description stays first, since readers of logs and alerts
    // search for it.
    std::string detail = {};

    // "rules[0].output.message", or "the top level" for an empty path.
    std::string codingPathString() const;
    // One short line for the user, e.g. for the import alert: kind, type, path, the
    // description, then the detail; it ends with a full stop.
    std::string what() const;

    bool operator==(const DecodingError&) const = default;
};

const char* toString(DecodingErrorKind kind);

// Either a value or the decoding error that prevented it.
template <class T> class DecodeResult {
  public:
    DecodeResult(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    DecodeResult(DecodingError error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool has_value() const { return v_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    // Precondition: has_value(). Throws std::bad_variant_access otherwise.
    const T& value() const& { return std::get<0>(v_); }
    T& value() & { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }

    // Precondition: !has_value().
    const DecodingError& error() const { return std::get<1>(v_); }

  private:
    std::variant<T, DecodingError> v_;
};

} // namespace tessivane::model
