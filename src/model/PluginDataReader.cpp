// Parsing of stored text and the reader of PluginData with its fallback to the
// legacy bare array.

#include "Decoder.hpp"
#include "RuleCoding.hpp"
#include "Text.hpp"

#include <array>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <new>

namespace tessivane::model {
namespace {

// The text as the parser reads it: a plain pointer, in a type of this file alone, so
// that the lexer reading it is this file's own and its error quote can be ours (below).
struct TextIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* at = nullptr;

    reference operator*() const { return *at; }
    TextIterator& operator++() {
        ++at;
        return *this;
    }
    TextIterator operator++(int) {
        TextIterator before = *this;
        ++at;
        return before;
    }
    bool operator==(const TextIterator&) const = default;
};

using TextAdapter = nlohmann::detail::iterator_input_adapter_factory<TextIterator>::adapter_type;

} // namespace
} // namespace tessivane::model

// Every parse error quotes the token the lexer was reading. The library quotes all of
// it, and for a string that never closes that is the rest of the document: megabytes
// copied five times over into the message, and a log line or an alert of that size.
// This lexer quotes the token's start instead, control characters escaped as the
// library does.
template <>
std::string nlohmann::detail::lexer<tessivane::model::coding::Json,
                                    tessivane::model::TextAdapter>::get_token_string() const {
    const std::string start =
        tessivane::model::cutForMessage(std::string_view(token_string.data(), token_string.size()));
    std::string result;
    for (const char c : start) {
        if (static_cast<unsigned char>(c) <= 0x1F) {
            std::array<char, 9> escaped{};
            std::snprintf(escaped.data(), escaped.size(), "<U+%.4X>",
                          static_cast<unsigned>(static_cast<unsigned char>(c)));
            result += escaped.data();
        } else {
            result.push_back(c);
        }
    }
    return result;
}

namespace tessivane::model {

namespace {

using coding::Json;

DecodingError corrupted(std::string description) {
    return DecodingError{DecodingErrorKind::dataCorrupted, {}, {}, std::move(description)};
}

// nlohmann's own tree builder, with a limit on nesting. Its parser and the tree's
// destructor work without recursion, so depth cannot overflow the stack; the limit is
// there to keep a hostile document from costing the host gigabytes of small nodes.
class DepthLimitedBuilder {
  public:
    explicit DepthLimitedBuilder(Json& root) : dom_(root, false) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) {
        return dom_.number_float(v, s);
    }
    bool string(Json::string_t& v) { return dom_.string(v); }
    bool binary(Json::binary_t& v) { return dom_.binary(v); }
    bool start_object(std::size_t n) { return enter() && dom_.start_object(n); }
    bool key(Json::string_t& k) { return dom_.key(k); }
    bool end_object() {
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t n) { return enter() && dom_.start_array(n); }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& ex) {
        // "[json.exception.parse_error.101] parse error at line 1, ...": keep what a user
        // reads, as a sentence (the library's ends without a full stop).
        std::string_view message = ex.what();
        if (message.starts_with("[json.exception.")) {
            if (const auto end = message.find("] "); end != std::string_view::npos)
                message.remove_prefix(end + 2);
        }
        message_ = message;
        if (!message_.ends_with('.')) message_ += '.';
        return dom_.parse_error(position, token, ex);
    }

    bool tooDeep() const { return tooDeep_; }
    const std::string& message() const { return message_; }

  private:
    bool enter() {
        if (++depth_ <= maxNestingDepth) return true;
        tooDeep_ = true;
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::size_t depth_ = 0;
    bool tooDeep_ = false;
    std::string message_;
};

// Frees a tree without allocating. The tree's own destructor first gathers all the
// children of an array or object into a new list, as large as the array; with the
// memory gone (a huge document) that throws from a destructor, which ends the host. So
// the tree is taken apart from its leaves, which needs no memory; recursion stays within
// the parser's nesting limit.
void dismantle(Json& value) noexcept {
    if (value.is_array()) {
        auto& array = value.get_ref<Json::array_t&>();
        while (!array.empty()) {
            dismantle(array.back());
            array.pop_back();
        }
    } else if (value.is_object()) {
        auto& object = value.get_ref<Json::object_t&>();
        for (auto& member : object)
            dismantle(member.second);
        object.clear();
    }
}

// Takes a parsed tree apart when it goes out of scope (declared after it).
struct Dismantled {
    Json& value;
    ~Dismantled() { dismantle(value); }
};

constexpr const char* outOfMemory = "There is not enough memory to read the given data.";

} // namespace

DecodeResult<Json> parseJson(std::string_view utf8) {
    // Text handed over as a C string may carry its terminating NUL: drop it. Any other NUL
    // is no JSON, but the parser would take it for the end of the input and ignore the rest.
    while (!utf8.empty() && utf8.back() == '\0')
        utf8.remove_suffix(1);
    if (const auto nul = utf8.find('\0'); nul != std::string_view::npos)
        return corrupted("The given data was not valid JSON: a NUL byte at offset " +
                         std::to_string(nul) + ".");
    // Outside the try: a tree half built when memory ran out is taken apart in the
    // handler, not by its destructor while the exception unwinds.
    Json root;
    Dismantled dismantled{root};
    try {
        DepthLimitedBuilder builder(root);
        // The parser checks UTF-8 in strings and rejects anything after the value.
        const TextIterator first{utf8.data()};
        const TextIterator last{utf8.data() + utf8.size()};
        if (Json::sax_parse(first, last, &builder)) return root;
        if (builder.tooDeep())
            return corrupted("The given data was not valid JSON: nested deeper than " +
                             std::to_string(maxNestingDepth) + " levels.");
        return corrupted("The given data was not valid JSON: " + builder.message());
    } catch (const std::bad_alloc&) {
        // A host must survive an absurd file; the caller keeps what it had.
        dismantle(root);
        return corrupted(outOfMemory);
    }
}

template <class T> DecodeResult<T> decodeJson(const Json& value) {
    coding::Decoder d;
    if (auto v = decode(d, value, coding::Tag<T>{})) return std::move(*v);
    return d.takeError();
}

template <class T> DecodeResult<T> readJson(std::string_view utf8) {
    auto parsed = parseJson(utf8);
    if (!parsed) return parsed.error();
    Dismantled dismantled{*parsed};
    try {
        return decodeJson<T>(*parsed);
    } catch (const std::bad_alloc&) {
        return corrupted(outOfMemory);
    }
}

#define TESSIVANE_INSTANTIATE(T)                                                                   \
    template DecodeResult<T> decodeJson<T>(const Json&);                                           \
    template DecodeResult<T> readJson<T>(std::string_view);
TESSIVANE_CURRENT_TYPES(TESSIVANE_INSTANTIATE)
TESSIVANE_LEGACY_TYPES(TESSIVANE_INSTANTIATE)
TESSIVANE_INSTANTIATE(Text)
TESSIVANE_INSTANTIATE(Bytes)
#undef TESSIVANE_INSTANTIATE

DecodeResult<PluginData> readCurrentDocument(std::string_view utf8) {
    return readJson<PluginData>(utf8);
}

namespace {

// readPluginData; `currentFormError`, when given, receives the first attempt's error.
DecodeResult<PluginData> readPluginData(std::string_view utf8, DecodingError* currentFormError) {
    // Both attempts read the same text; parsing it once gives the same outcome, and a
    // text that does not parse fails both with the same error.
    auto parsed = parseJson(utf8);
    if (!parsed) {
        if (currentFormError) *currentFormError = parsed.error();
        return parsed.error();
    }
    Dismantled dismantled{*parsed};
    try {
        coding::Decoder d;
        if (auto current = decode(d, *parsed, coding::Tag<PluginData>{}))
            return std::move(*current);
        // The first attempt's error is dropped: the caller sees the bare-array attempt's.
        if (currentFormError) *currentFormError = d.takeError();
        d.clearError();
        // The older forms: a bare array of unnamed elements, each V2 or V1.
        auto legacy = coding::decodeArray<RuleV2>(d, *parsed, "RuleV2");
        if (!legacy) return d.takeError();
        return PluginData{convertLegacyRules(*legacy)};
    } catch (const std::bad_alloc&) {
        if (currentFormError) *currentFormError = corrupted(outOfMemory);
        return corrupted(outOfMemory);
    }
}

} // namespace

DecodeResult<PluginData> readPluginData(std::string_view utf8) {
    return readPluginData(utf8, nullptr);
}

DecodeResult<PluginData> readPluginDataExplained(std::string_view utf8) {
    DecodingError currentFormError{};
    auto read = readPluginData(utf8, &currentFormError);
    if (read) return read;
    const auto start = utf8.find_first_not_of(" \t\r\n");
    if (start != std::string_view::npos && utf8[start] == '{') return currentFormError;
    return read;
}

} // namespace tessivane::model
