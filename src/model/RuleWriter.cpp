// The writer of the current stored form. Text is appended directly to one string: the
// key order is fixed by the format, and a generic JSON tree would sort or reorder it.

#include "RuleCoding.hpp"
#include "Text.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

namespace tessivane::model {

namespace {

class Out {
  public:
    explicit Out(std::string& s) : s_(s), used_(s.size()) {}
    // Cuts the string to what was written.
    ~Out() { s_.resize(used_); }
    Out(const Out&) = delete;
    Out& operator=(const Out&) = delete;

    Out& operator<<(std::string_view raw) {
        copy(room(raw.size()), raw);
        return *this;
    }
    Out& operator<<(char c) {
        *room(1) = c;
        return *this;
    }
    // `{"name":` or `,"name":`: the writer's hottest step.
    void key(char lead, std::string_view name) {
        char* p = room(name.size() + 4);
        *p++ = lead;
        *p++ = '"';
        p = copy(p, name);
        *p++ = '"';
        *p = ':';
    }
    template <class N>
    requires std::is_integral_v<N> Out& operator<<(N n) {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, n);
        return *this << std::string_view(buf, static_cast<std::size_t>(r.ptr - buf));
    }
    void string(std::string_view text);

  private:
    // The string grows in large steps and is cut to size at the end, so that the many
    // short pieces are plain stores.
    char* room(std::size_t n) {
        if (s_.size() - used_ < n)
            s_.resize(std::max({s_.capacity(), 2 * s_.size(), used_ + n + 256}));
        char* p = s_.data() + used_;
        used_ += n;
        return p;
    }
    static char* copy(char* p, std::string_view text) {
        for (char c : text)
            *p++ = c;
        return p;
    }

    std::string& s_;
    std::size_t used_;
};

// The two-character escape of a character, where JSON has one.
const char* shortEscape(unsigned char c) {
    switch (c) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '\b':
        return "\\b";
    case '\f':
        return "\\f";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        return nullptr;
    }
}

void Out::string(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    *this << '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (const char* escape = shortEscape(c)) {
            *this << escape;
            ++i;
        } else if (c < 0x20) {
            *this << "\\u00";
            *this << hex[c >> 4];
            *this << hex[c & 0xF];
            ++i;
        } else if (c < 0x80) {
            *this << static_cast<char>(c);
            ++i;
        } else if (const UTF8Sequence sequence = utf8Sequence(text, i); sequence.valid) {
            *this << text.substr(i, sequence.length);
            i += sequence.length;
        } else {
            *this << "\xEF\xBF\xBD"; // U+FFFD for a byte that starts no valid sequence
            ++i;
        }
    }
    *this << '"';
}

// ---- the writers: numbers, text and arrays, then the generic structure and union --

void put(Out& o, std::uint8_t b) {
    o << static_cast<unsigned>(b);
}
void put(Out& o, std::int64_t n) {
    o << n;
}
void put(Out& o, StatusV2 s) {
    o << static_cast<unsigned>(number(s));
}
void put(Out& o, const Text& t) {
    o.string(t.str());
}
template <class T> void put(Out& o, const std::vector<T>& items) {
    o << "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) o << ",";
        put(o, items[i]);
    }
    o << "]";
}

template <class T> void putMember(Out& o, bool& first, std::string_view key, const T& value) {
    o.key(first ? '{' : ',', key);
    first = false;
    put(o, value);
}
// The absent second data byte is left out, key and all.
template <class T>
void putMember(Out& o, bool& first, std::string_view key, const std::optional<T>& value) {
    if (value) putMember(o, first, key, *value);
}

// An object of the values of fields() under the given keys, in order; {} when empty.
template <class Fields>
void putMembers(Out& o, const Fields& fields, const std::string_view* keys) {
    bool first = true;
    std::size_t i = 0;
    std::apply([&](const auto&... value) { (putMember(o, first, keys[i++], value), ...); }, fields);
    if (first)
        o << "{}";
    else
        o << "}";
}

// A structure: putStruct(o, rule, {"output", "trigger", "name"}), keys in field order.
template <class S, std::size_t N>
void putStruct(Out& o, const S& s, const std::string_view (&keys)[N]) {
    static_assert(N == std::tuple_size_v<decltype(s.fields())>);
    putMembers(o, s.fields(), keys);
}

// A tagged union: {"Case":{"_0":..,"_1":..}}, the case names in ordinal order.
template <class U, std::size_t N>
void putUnion(Out& o, const U& u, const std::string_view (&caseNames)[N]) {
    static_assert(N == std::variant_size_v<typename U::Variant>);
    static constexpr std::string_view positional[] = {"_0", "_1", "_2"};
    o.key('{', caseNames[u.ordinal()]);
    u.visit([&](const auto& c) { putMembers(o, c.fields(), positional); });
    o << "}";
}

// ---- one writer per type -----------------------------------------------------------

void put(Out& o, const TriggerValueV2& v) {
    putUnion(o, v, {"Value", "AnyValue"});
}
void put(Out& o, const GenericByteV2& v) {
    putUnion(o, v, {"Value", "RespectiveTriggerByte"});
}
void put(Out& o, const RuleOutputChannelV2& v) {
    putUnion(o, v, {"Value", "TriggerChannel"});
}
void put(Out& o, const PassThroughV2& p) {
    putUnion(o, p, {"PassThrough", "EatMatching", "EatNonMatching"});
}
void put(Out& o, const StatusByteV2& s) {
    putUnion(o, s, {"JustStatus", "WithChannel"});
}
void put(Out& o, const RuleOutputVariantsV2& m) {
    putUnion(o, m, {"Protocol", "ProgramChange", "SystemExclusive"});
}
void put(Out& o, const DelayV2& d) {
    putStruct(o, d, {"ms"});
}
void put(Out& o, const RuleOutputV2& out) {
    putStruct(o, out, {"message", "delay"});
}
void put(Out& o, const VoiceCategoryTriggerVariantsV2& v) {
    putUnion(o, v, {"NoteOn", "NoteOff", "ControlChange", "ProgramChange"});
}
void put(Out& o, const VoiceCategoryTriggerV2& t) {
    putStruct(o, t, {"variants", "channel"});
}
void put(Out& o, const MessageBasedTriggerVariantsV2& v) {
    putUnion(o, v, {"VoiceCategory", "Start", "Stop", "Continue"});
}
void put(Out& o, const MessageBasedTriggerV2& t) {
    putStruct(o, t, {"variants", "passTrough"});
}
void put(Out& o, const HostTransportTriggerVariantsV2& v) {
    putUnion(o, v, {"Start", "Continue", "Stop"});
}
void put(Out& o, const HostTransportTriggerV2& t) {
    putStruct(o, t, {"variants", "passThrough"});
}
void put(Out& o, const RuleTriggerV2& t) {
    putUnion(o, t, {"OnLoad", "MessageBased", "HostTransport"});
}
void put(Out& o, const Rule& r) {
    putStruct(o, r, {"output", "trigger", "name"});
}
void put(Out& o, const PluginData& d) {
    putStruct(o, d, {"rules"});
}
void put(Out& o, const PluginDataV3& d) {
    putStruct(o, d, {"rules"});
}

} // namespace

template <class T> std::string writeJson(const T& value) {
    std::string s;
    {
        Out o(s);
        put(o, value);
    }
    return s;
}

std::string writePluginData(const PluginData& data) {
    std::string s;
    // A rule takes roughly 250 characters; one allocation for the usual document.
    s.reserve(64 + 256 * data.rules.size());
    {
        Out o(s);
        put(o, data);
    }
    return s;
}

std::string writePluginDataV3(const PluginDataV3& data) {
    return writeJson(data);
}

#define TESSIVANE_WRITER(T) template std::string writeJson<T>(const T&);
TESSIVANE_CURRENT_TYPES(TESSIVANE_WRITER)
#undef TESSIVANE_WRITER

} // namespace tessivane::model
