/*
 * Builds decoding errors and their readable messages, and keeps only the first failure a read
 * meets. Readers call fail at the decoder's current path, which is copied into an owned
 * DecodingError, and what() later formats kind, type name, path, description and detail. findCase
 * picks the single case key of a tagged-union object for decodeUnion. The leaf readers for
 * integers, strings and byte arrays wrap the header's decodeInteger and decodeArray.
 */
#include "Decoder.hpp"
#include "Text.hpp"

namespace tessivane::model {

const char* toString(DecodingErrorKind kind) {
    switch (kind) {
    case DecodingErrorKind::typeMismatch:
        return "Type mismatch";
    case DecodingErrorKind::keyNotFound:
        return "Key not found";
    case DecodingErrorKind::valueNotFound:
        return "Value not found";
    case DecodingErrorKind::dataCorrupted:
        return "Data corrupted";
    }
    // Reached only for a value outside the listed enumerators.
    return "Decoding error";
}

// Keys are joined with dots and indices are bracketed without one. For example, the path rules, 2,
// trigger gives "rules[2].trigger", and 0, output gives "[0].output".
std::string DecodingError::codingPathString() const {
    if (codingPath.empty()) return "the top level";
    std::string s;
    for (const auto& key : codingPath) {
        if (const auto* index = std::get_if<std::size_t>(&key)) {
            s += '[' + std::to_string(*index) + ']';
        } else {
            if (!s.empty()) s += '.';
            s += std::get<std::string>(key);
        }
    }
    return s;
}

std::string DecodingError::what() const {
    std::string s = toString(kind);
    // The type name is added only for these two kinds, e.g. "Type mismatch for Rule at rules[0]:
    // …".
    if (!typeName.empty() && (kind == Kind::typeMismatch || kind == Kind::valueNotFound))
        s += " for " + typeName;
    s += " at " + codingPathString() + ": " + description;
    // Descriptions may lack a closing period; the message always ends with one, as does the
    // detail.
    if (!s.ends_with('.')) s += '.';
    if (!detail.empty()) {
        s += ' ' + detail;
        if (!s.ends_with('.')) s += '.';
    }
    return s;
}

namespace coding {

std::nullopt_t Decoder::fail(DecodingErrorKind kind, std::string_view typeName,
                             std::string description, std::string detail) {
    // Readers propagate the nullopt outward, so an outer reader that also calls fail keeps the
    // inner, more precise error.
    if (error_) return std::nullopt; // the first failure is the one reported
    CodingPath path;
    path.reserve(path_.size());
    // path_ holds views into literals or the document; the error copies them into strings so it
    // can outlive both.
    for (const auto& e : path_) {
        if (e.isIndex)
            path.emplace_back(e.index);
        else
            path.emplace_back(std::string(e.key));
    }
    error_ = DecodingError{kind, std::string(typeName), std::move(path), std::move(description),
                           std::move(detail)};
    return std::nullopt;
}

std::nullopt_t Decoder::keyNotFound(std::string_view key) {
    // The scope pushes the missing key so the error path ends at it, e.g. "rules[0].output". It is
    // popped only after fail has copied the path.
    auto scope = at(key);
    return fail(DecodingErrorKind::keyNotFound, {},
                "No value associated with key \"" + std::string(key) + "\".");
}

const char* describe(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "a number";
    case Json::value_t::string:
        return "a string";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::object:
        return "an object";
    // Covers the library's binary and discarded values.
    default:
        return "an unknown value";
    }
}

std::nullopt_t foundNull(Decoder& d, std::string_view typeName) {
    return d.fail(DecodingErrorKind::valueNotFound, typeName,
                  "Expected " + std::string(typeName) + " value but found null instead.");
}

bool requireObject(Decoder& d, const Json& j, std::string_view typeName) {
    if (j.is_object()) return true;
    if (j.is_null()) {
        foundNull(d, typeName);
    } else {
        d.fail(DecodingErrorKind::typeMismatch, typeName,
               "Expected to decode an object for " + std::string(typeName) + " but found " +
                   describe(j) + " instead.");
    }
    // The error is already recorded; callers just return nullopt.
    return false;
}

std::optional<CaseObject> findCase(Decoder& d, const Json& j, std::string_view typeName,
                                   std::span<const std::string_view> caseNames) {
    if (!requireObject(d, j, typeName)) return std::nullopt;
    const auto& members = j.get_ref<const Json::object_t&>();
    std::optional<CaseObject> found;
    std::size_t count = 0;
    std::size_t index = 0;
    // Both branches count how many case names occur as keys. Keys that are not case names are
    // ignored either way.
    if (members.size() <= caseNames.size()) {
        // The usual case object holds just its case key: walk its keys.
        for (const auto& [key, value] : members) {
            // The position is reset for each key, so it ends as the matched name's position in
            // caseNames.
            index = 0;
            for (std::string_view name : caseNames) {
                if (key == name) {
                    ++count;
                    found = CaseObject{index, std::string_view(key), &value};
                    break;
                }
                ++index;
            }
        }
    } else {
        // With more keys than cases, looking up each case name costs less than scanning every key.
        for (std::string_view name : caseNames) {
            if (const auto it = members.find(name); it != members.end()) {
                ++count;
                found = CaseObject{index, std::string_view(it->first), &it->second};
            }
            ++index;
        }
    }
    // A non-empty object with no known case key names its first key. For cases Start, Continue and
    // Stop, {"Pause": {}} gives 'Unknown kind "Pause"; expected Start, Continue or Stop.'
    if (count == 0 && !members.empty()) {
        // The stored format prescribes the description; a person learns more from the
        // kind that was found (a newer version's, a misspelt one) and the known ones.
        std::string detail =
            "Unknown kind \"" + cutForMessage(members.begin()->first) + "\"; expected ";
        for (std::size_t i = 0; i < caseNames.size(); ++i) {
            // The last pair is joined with "or" and the earlier ones with commas.
            if (i > 0) detail += i + 1 == caseNames.size() ? " or " : ", ";
            detail += caseNames[i];
        }
        return d.fail(DecodingErrorKind::typeMismatch, typeName, invalidNumberOfKeysDescription,
                      detail + ".");
    }
    // An empty object, or one with two or more case keys, gets only the prescribed description.
    if (count != 1)
        return d.fail(DecodingErrorKind::typeMismatch, typeName, invalidNumberOfKeysDescription);
    // Also a case without payload needs an object here; null is no object either.
    if (!found->payload->is_object()) {
        // The path ends at the case key while the payload error is recorded.
        auto scope = d.at(found->key);
        return d.fail(DecodingErrorKind::typeMismatch, typeName,
                      "Expected to decode an object for case " + std::string(found->key) + " of " +
                          std::string(typeName) + " but found " + describe(*found->payload) +
                          " instead.");
    }
    return found;
}

std::optional<std::uint8_t> decode(Decoder& d, const Json& j, Tag<std::uint8_t>) {
    return decodeInteger<std::uint8_t>(d, j, "UInt8");
}
std::optional<std::uint16_t> decode(Decoder& d, const Json& j, Tag<std::uint16_t>) {
    return decodeInteger<std::uint16_t>(d, j, "UInt16");
}
std::optional<std::int64_t> decode(Decoder& d, const Json& j, Tag<std::int64_t>) {
    return decodeInteger<std::int64_t>(d, j, "Int64");
}

std::optional<Text> decode(Decoder& d, const Json& j, Tag<Text>) {
    // Errors name the type "String", as the stored format's messages do.
    if (j.is_string()) return Text(j.get_ref<const std::string&>());
    if (j.is_null()) return foundNull(d, "String");
    return d.fail(DecodingErrorKind::typeMismatch, "String",
                  std::string("Expected to decode String but found ") + describe(j) + " instead.");
}

std::optional<Bytes> decode(Decoder& d, const Json& j, Tag<Bytes>) {
    // Each element is range-checked as UInt8, so [1, 256] fails at path "[1]".
    return decodeArray<std::uint8_t>(d, j, "UInt8");
}

} // namespace coding
} // namespace tessivane::model
