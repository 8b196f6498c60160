// Parsing of stored text and the reader of PluginData with its fallback to the
// legacy bare array.
//
// The reader decodes as the parser goes: only one rule at a time is held as a tree,
// handed to the decoders of Decoder.hpp and dropped, so that a document of thousands of
// rules never exists as a whole tree beside the rules read from it.

#include "Decoder.hpp"
#include "RuleCoding.hpp"
#include "Text.hpp"

#include <cstddef>
#include <new>
#include <optional>
#include <vector>

namespace tessivane::model {
namespace {

using coding::Json;

DecodingError corrupted(std::string description) {
    return DecodingError{DecodingErrorKind::dataCorrupted, {}, {}, std::move(description)};
}

constexpr const char* outOfMemory = "There is not enough memory to read the given data.";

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

// The parser's message as a sentence: "[json.exception.parse_error.101] parse error at
// line 1, ..." loses its tag and gains a full stop. The library quotes the whole token
// it was reading, and for a string that never closes that is the rest of the document:
// the quote keeps only the token's start. It quotes the bytes as they came, so a stray
// byte or a character cut short is made valid: the sentence goes to logs and alerts.
std::string parseErrorSentence(const std::string& token, const Json::exception& ex) {
    std::string_view message = ex.what();
    if (message.starts_with("[json.exception.")) {
        if (const auto end = message.find("] "); end != std::string_view::npos)
            message.remove_prefix(end + 2);
    }
    std::string sentence;
    const auto quoted = token.size() > messageQuoteBytes ? message.find(token) : message.npos;
    if (quoted == message.npos) {
        sentence = message;
    } else {
        sentence = message.substr(0, quoted);
        sentence += cutForMessage(token);
        sentence += message.substr(quoted + token.size());
    }
    if (!sentence.ends_with('.')) sentence += '.';
    return validUTF8(sentence);
}

// The parser's events with a limit on nesting, and its error kept as a sentence. The
// parser works without recursion, so depth cannot overflow the stack; the limit is there
// to keep a hostile document from costing the host gigabytes of small nodes.
class LimitedEvents : public nlohmann::json_sax<Json> {
  public:
    bool binary(Json::binary_t&) override { return false; } // no JSON text holds one
    bool parse_error(std::size_t, const std::string& token, const Json::exception& ex) override {
        message_ = parseErrorSentence(token, ex);
        return false;
    }

    // Why the parse stopped.
    DecodingError failure() const {
        if (tooDeep_)
            return corrupted("The given data was not valid JSON: nested deeper than " +
                             std::to_string(maxNestingDepth) + " levels.");
        return corrupted("The given data was not valid JSON: " + message_);
    }

  protected:
    // One more level of nesting, if the limit allows.
    bool enter() {
        if (depth_ == maxNestingDepth) {
            tooDeep_ = true;
            return false;
        }
        ++depth_;
        return true;
    }

    std::size_t depth_ = 0; // containers open
    bool tooDeep_ = false;
    std::string message_;
};

// Builds one value as a tree from the parser's events. A repeated key replaces the
// earlier value, as in the library's own trees.
class TreeBuilder {
  public:
    explicit TreeBuilder(Json& root) : root_(root) {}

    // Each returns true when the event completes the value.
    bool value(Json&& v) {
        place(std::move(v));
        return open_.empty();
    }
    void open(Json::value_t type) { open_.push_back(place(Json(type))); }
    bool close() {
        open_.pop_back();
        return open_.empty();
    }
    void key(const Json::string_t& k) { key_ = k; }

  private:
    // Containers stay where they are while open: only the innermost one grows.
    Json* place(Json&& v) {
        if (open_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Json& parent = *open_.back();
        if (parent.is_array()) {
            auto& elements = parent.get_ref<Json::array_t&>();
            elements.push_back(std::move(v));
            return &elements.back();
        }
        Json& member = parent.get_ref<Json::object_t&>()[key_];
        member = std::move(v);
        return &member;
    }

    Json& root_;
    std::vector<Json*> open_;
    Json::string_t key_;
};

// The whole text as one tree (readJson<T>, parseJson).
class TreeReader final : public LimitedEvents {
  public:
    explicit TreeReader(Json& root) : tree_(root) {}

    bool null() override { return add(nullptr); }
    bool boolean(bool v) override { return add(v); }
    bool number_integer(Json::number_integer_t v) override { return add(v); }
    bool number_unsigned(Json::number_unsigned_t v) override { return add(v); }
    bool number_float(Json::number_float_t v, const Json::string_t&) override { return add(v); }
    bool string(Json::string_t& v) override { return add(std::move(v)); }
    bool start_object(std::size_t) override { return open(Json::value_t::object); }
    bool start_array(std::size_t) override { return open(Json::value_t::array); }
    bool key(Json::string_t& k) override {
        tree_.key(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

  private:
    bool add(Json&& v) {
        tree_.value(std::move(v));
        return true;
    }
    bool open(Json::value_t type) {
        if (!enter()) return false;
        tree_.open(type);
        return true;
    }
    bool close() {
        --depth_;
        tree_.close();
        return true;
    }

    TreeBuilder tree_;
};

// A whole document in one pass, in the current form ({"rules": [...]}) when it opens an
// object and in the older form (a bare array of legacy elements) when it opens an array.
// The text decides which of the two can succeed; the other fails at the top level, with
// the error its decoder gives for a value of that type. Each rule is read as a tree of
// its own and decoded at its end; after the first rule that fails, the rest is only
// parsed, since a syntax error anywhere still wins over it.
class DocumentReader final : public LimitedEvents {
  public:
    DocumentReader() : tree_(element_) {}
    ~DocumentReader() override { dismantle(element_); }
    DocumentReader(const DocumentReader&) = delete;
    DocumentReader& operator=(const DocumentReader&) = delete;

    bool null() override {
        return scalar(Json::value_t::null, [] { return Json(nullptr); });
    }
    bool boolean(bool v) override {
        return scalar(Json::value_t::boolean, [v] { return Json(v); });
    }
    bool number_integer(Json::number_integer_t v) override {
        return scalar(Json::value_t::number_integer, [v] { return Json(v); });
    }
    bool number_unsigned(Json::number_unsigned_t v) override {
        return scalar(Json::value_t::number_unsigned, [v] { return Json(v); });
    }
    bool number_float(Json::number_float_t v, const Json::string_t&) override {
        return scalar(Json::value_t::number_float, [v] { return Json(v); });
    }
    bool string(Json::string_t& v) override {
        return scalar(Json::value_t::string, [&v] { return Json(std::move(v)); });
    }
    bool start_object(std::size_t) override { return open(Json::value_t::object); }
    bool start_array(std::size_t) override { return open(Json::value_t::array); }
    bool key(Json::string_t& k) override {
        if (capturing_)
            tree_.key(k);
        else if (depth_ == 1)
            atRules_ = form_ == Form::current && k == "rules";
        return true;
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    // What the two attempts gave, once the whole text parsed.
    struct Attempts {
        std::optional<PluginData> data;
        bool current = false; // data came from the current form
        DecodingError currentFormError{};
        DecodingError legacyFormError{};
    };
    Attempts finish() {
        Attempts a;
        switch (form_) {
        case Form::current:
            a.legacyFormError = legacyFormErrorOf(Json(Json::value_t::object));
            if (rulesSeen_ && !rulesError_) {
                a.data = PluginData{std::move(rules_)};
                a.current = true;
            } else {
                a.currentFormError =
                    rulesSeen_ ? *rulesError_ : currentFormErrorOf(Json(Json::value_t::object));
            }
            break;
        case Form::legacy:
            a.currentFormError = currentFormErrorOf(Json(Json::value_t::array));
            if (legacyError_)
                a.legacyFormError = *legacyError_;
            else
                a.data = PluginData{convertLegacyRules(legacy_)};
            break;
        case Form::other:
            a.currentFormError = currentFormErrorOf(element_);
            a.legacyFormError = legacyFormErrorOf(element_);
            break;
        }
        return a;
    }

  private:
    enum class Form { current, legacy, other };
    // What a value is to the document, if it is read as a tree.
    enum class Role { none, topLevel, rules, rule, legacyRule };

    static DecodingError currentFormErrorOf(const Json& top) {
        coding::Decoder d;
        (void)decode(d, top, coding::Tag<PluginData>{});
        return d.takeError();
    }
    static DecodingError legacyFormErrorOf(const Json& top) {
        coding::Decoder d;
        (void)coding::decodeArray<RuleV2>(d, top, "RuleV2");
        return d.takeError();
    }

    // The value of the given type that begins at the current depth.
    Role roleOf(Json::value_t type) {
        switch (depth_) {
        case 0:
            form_ = type == Json::value_t::object  ? Form::current
                    : type == Json::value_t::array ? Form::legacy
                                                   : Form::other;
            return form_ == Form::other ? Role::topLevel : Role::none;
        case 1:
            if (form_ == Form::legacy) return legacyError_ ? Role::none : Role::legacyRule;
            if (!atRules_) return Role::none;
            // A repeated "rules" replaces the earlier one: the last of a repeated key wins.
            rulesSeen_ = true;
            rules_.clear();
            rulesError_.reset();
            if (type != Json::value_t::array) return Role::rules;
            inRules_ = true;
            return Role::none;
        case 2:
            return inRules_ && !rulesError_ ? Role::rule : Role::none;
        default:
            return Role::none;
        }
    }

    template <class Make> bool scalar(Json::value_t type, Make make) {
        if (capturing_) {
            if (tree_.value(make())) decodeElement();
            return true;
        }
        if (const Role role = roleOf(type); role != Role::none) {
            role_ = role;
            tree_.value(make());
            decodeElement();
        }
        return true;
    }
    bool open(Json::value_t type) {
        if (capturing_) {
            if (!enter()) return false;
            tree_.open(type);
            return true;
        }
        const Role role = roleOf(type);
        if (!enter()) return false;
        if (role != Role::none) {
            role_ = role;
            capturing_ = true;
            tree_.open(type);
        }
        return true;
    }
    bool close() {
        --depth_;
        if (capturing_) {
            if (tree_.close()) {
                capturing_ = false;
                decodeElement();
            }
        } else if (depth_ == 1) {
            inRules_ = false;
        }
        return true;
    }

    // The value just read as a tree, decoded at its place in the document and dropped.
    void decodeElement() {
        switch (role_) {
        case Role::none:
        case Role::topLevel: // kept for finish()
            return;
        case Role::rules: {
            auto at = d_.at("rules");
            (void)decode(d_, element_, coding::Tag<std::vector<Rule>>{});
            rulesError_ = d_.takeError();
            break;
        }
        case Role::rule: {
            auto at = d_.at("rules");
            auto index = d_.at(rules_.size());
            if (auto rule = decode(d_, element_, coding::Tag<Rule>{}))
                rules_.push_back(std::move(*rule));
            else
                rulesError_ = d_.takeError();
            break;
        }
        case Role::legacyRule: {
            auto index = d_.at(legacy_.size());
            if (auto rule = decode(d_, element_, coding::Tag<RuleV2>{}))
                legacy_.push_back(std::move(*rule));
            else
                legacyError_ = d_.takeError();
            break;
        }
        }
        d_.clearError();
        dismantle(element_);
        element_ = Json();
    }

    Json element_; // the value read as a tree, or the whole text when it is no container
    TreeBuilder tree_;
    bool capturing_ = false; // events go to tree_
    Role role_ = Role::none;

    Form form_ = Form::other;
    bool atRules_ = false; // the current key of the document's own object is "rules"
    bool inRules_ = false; // inside the array of "rules"
    bool rulesSeen_ = false;
    coding::Decoder d_;
    std::vector<Rule> rules_;
    std::optional<DecodingError> rulesError_;
    std::vector<RuleV2> legacy_;
    std::optional<DecodingError> legacyError_;
};

// Text handed over as a C string may carry its terminating NUL: drop it. Any other NUL
// is no JSON, but the parser would take it for the end of the input and ignore the rest.
std::optional<DecodingError> withoutNul(std::string_view& utf8) {
    while (!utf8.empty() && utf8.back() == '\0')
        utf8.remove_suffix(1);
    if (const auto nul = utf8.find('\0'); nul != std::string_view::npos)
        return corrupted("The given data was not valid JSON: a NUL byte at offset " +
                         std::to_string(nul) + ".");
    return std::nullopt;
}

// Parses the text into `events`; the parser checks UTF-8 in strings and rejects anything
// after the value.
template <class Events> bool parse(std::string_view utf8, Events& events) {
    return Json::sax_parse(utf8.data(), utf8.data() + utf8.size(), &events);
}

} // namespace

DecodeResult<Json> parseJson(std::string_view utf8) {
    if (auto nul = withoutNul(utf8)) return *nul;
    // Outside the try: a tree half built when memory ran out is taken apart in the
    // handler, not by its destructor while the exception unwinds.
    Json root;
    Dismantled dismantled{root};
    try {
        TreeReader reader(root);
        if (parse(utf8, reader)) return root;
        return reader.failure();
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

namespace {

// Both attempts of readPluginData, from one parse. A text that does not parse fails both
// with the same error.
DocumentReader::Attempts readAttempts(std::string_view utf8) {
    DocumentReader::Attempts failed;
    auto fail = [&](DecodingError error) {
        failed.currentFormError = error;
        failed.legacyFormError = std::move(error);
        return failed;
    };
    if (auto nul = withoutNul(utf8)) return fail(std::move(*nul));
    try {
        DocumentReader reader;
        if (!parse(utf8, reader)) return fail(reader.failure());
        return reader.finish();
    } catch (const std::bad_alloc&) {
        return fail(corrupted(outOfMemory));
    }
}

} // namespace

DecodeResult<PluginData> readCurrentDocument(std::string_view utf8) {
    auto a = readAttempts(utf8);
    if (a.data && a.current) return std::move(*a.data);
    return std::move(a.currentFormError);
}

DecodeResult<PluginData> readPluginData(std::string_view utf8) {
    auto a = readAttempts(utf8);
    if (a.data) return std::move(*a.data);
    // The first attempt's error is dropped: the caller sees the bare-array attempt's.
    return std::move(a.legacyFormError);
}

DecodeResult<PluginData> readPluginDataExplained(std::string_view utf8) {
    auto a = readAttempts(utf8);
    if (a.data) return std::move(*a.data);
    const auto start = utf8.find_first_not_of(" \t\r\n");
    if (start != std::string_view::npos && utf8[start] == '{') return std::move(a.currentFormError);
    return std::move(a.legacyFormError);
}

} // namespace tessivane::model
