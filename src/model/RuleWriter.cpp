// The writer of the current stored form. Text is appended directly to one string: the
// key order is fixed by the format, and a generic JSON tree would sort or reorder it.

#include "RuleCoding.hpp"

#include <charconv>
#include <cstdint>
#include <type_traits>

namespace tessivane::model {

namespace {

class Out {
  public:
    explicit Out(std::string& s) : s_(s) {}

    Out& operator<<(const char* raw) {
        s_ += raw;
        return *this;
    }
    template <class N>
    requires std::is_integral_v<N> Out& operator<<(N n) {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, n);
        s_.append(buf, r.ptr);
        return *this;
    }
    void string(std::string_view text);

  private:
    std::string& s_;
};

// Length of the well-formed UTF-8 sequence at the start of s, or 0 when it is not one.
std::size_t utf8SequenceLength(std::string_view s) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    auto cont = [&](std::size_t i) {
        return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
    };
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    if (b0 < 0x80) return 1;
    if (b0 >= 0xC2 && b0 <= 0xDF) return cont(1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        if (b0 == 0xE0 && at(1) < 0xA0) return 0;  // overlong
        if (b0 == 0xED && at(1) >= 0xA0) return 0; // surrogate
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        if (b0 == 0xF0 && at(1) < 0x90) return 0;  // overlong
        if (b0 == 0xF4 && at(1) >= 0x90) return 0; // above U+10FFFF
        return 4;
    }
    return 0;
}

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
    s_ += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (const char* escape = shortEscape(c)) {
            s_ += escape;
            ++i;
        } else if (c < 0x20) {
            s_ += "\\u00";
            s_ += hex[c >> 4];
            s_ += hex[c & 0xF];
            ++i;
        } else if (c < 0x80) {
            s_ += static_cast<char>(c);
            ++i;
        } else if (const std::size_t n = utf8SequenceLength(text.substr(i))) {
            s_.append(text.substr(i, n));
            i += n;
        } else {
            s_ += "\xEF\xBF\xBD"; // U+FFFD for a byte that starts no valid sequence
            ++i;
        }
    }
    s_ += '"';
}

// ---- one writer per type ---------------------------------------------------------

void put(Out& o, std::uint8_t b) {
    o << static_cast<unsigned>(b);
}
void put(Out& o, StatusV2 s) {
    o << static_cast<unsigned>(number(s));
}
void put(Out& o, const Bytes& bytes) {
    o << "[";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) o << ",";
        put(o, bytes[i]);
    }
    o << "]";
}

// Shared by the unions whose cases are Value(byte) or one case without payload.
template <class U> void putValueOr(Out& o, const U& u, const char* otherCase) {
    if (const auto* v = u.template getIf<typename U::Value>()) {
        o << "{\"Value\":{\"_0\":";
        put(o, v->value);
        o << "}}";
    } else {
        o << "{\"" << otherCase << "\":{}}";
    }
}

void put(Out& o, const TriggerValueV2& v) {
    putValueOr(o, v, "AnyValue");
}
void put(Out& o, const GenericByteV2& v) {
    putValueOr(o, v, "RespectiveTriggerByte");
}
void put(Out& o, const RuleOutputChannelV2& v) {
    putValueOr(o, v, "TriggerChannel");
}

void put(Out& o, const PassThroughV2& p) {
    static constexpr const char* names[] = {"{\"PassThrough\":{}}", "{\"EatMatching\":{}}",
                                            "{\"EatNonMatching\":{}}"};
    o << names[p.ordinal()];
}

void put(Out& o, const StatusByteV2& s) {
    if (const auto* just = s.getIf<StatusByteV2::JustStatus>()) {
        o << "{\"JustStatus\":{\"_0\":";
        put(o, just->status);
        o << "}}";
        return;
    }
    const auto& with = s.get<StatusByteV2::WithChannel>();
    o << "{\"WithChannel\":{\"_0\":";
    put(o, with.status);
    o << ",\"_1\":";
    put(o, with.channel);
    o << "}}";
}

void put(Out& o, const RuleOutputVariantsV2& m) {
    using M = RuleOutputVariantsV2;
    if (const auto* p = m.getIf<M::Protocol>()) {
        o << "{\"Protocol\":{\"_0\":";
        put(o, p->status);
        o << ",\"_1\":";
        put(o, p->data1);
        if (p->data2) {
            o << ",\"_2\":";
            put(o, *p->data2);
        }
        o << "}}";
    } else if (const auto* pc = m.getIf<M::ProgramChange>()) {
        o << "{\"ProgramChange\":{\"_0\":";
        put(o, pc->channel);
        o << ",\"_1\":";
        put(o, pc->bank);
        o << ",\"_2\":";
        put(o, pc->program);
        o << "}}";
    } else {
        o << "{\"SystemExclusive\":{\"_0\":";
        put(o, m.get<M::SystemExclusive>().bytes);
        o << "}}";
    }
}

void put(Out& o, const DelayV2& d) {
    o << "{\"ms\":" << d.ms << "}";
}

void put(Out& o, const RuleOutputV2& out) {
    o << "{\"message\":";
    put(o, out.message);
    o << ",\"delay\":";
    put(o, out.delay);
    o << "}";
}

void put(Out& o, const VoiceCategoryTriggerVariantsV2& v) {
    using V = VoiceCategoryTriggerVariantsV2;
    if (const auto* on = v.getIf<V::NoteOn>()) {
        o << "{\"NoteOn\":{\"_0\":";
        put(o, on->note);
    } else if (const auto* off = v.getIf<V::NoteOff>()) {
        o << "{\"NoteOff\":{\"_0\":";
        put(o, off->note);
    } else if (const auto* cc = v.getIf<V::ControlChange>()) {
        o << "{\"ControlChange\":{\"_0\":";
        put(o, cc->controller);
        o << ",\"_1\":";
        put(o, cc->value);
    } else {
        o << "{\"ProgramChange\":{\"_0\":";
        put(o, v.get<V::ProgramChange>().program);
    }
    o << "}}";
}

void put(Out& o, const VoiceCategoryTriggerV2& t) {
    o << "{\"variants\":";
    put(o, t.variants);
    o << ",\"channel\":";
    put(o, t.channel);
    o << "}";
}

void put(Out& o, const MessageBasedTriggerVariantsV2& v) {
    using V = MessageBasedTriggerVariantsV2;
    if (const auto* voice = v.getIf<V::VoiceCategory>()) {
        o << "{\"VoiceCategory\":{\"_0\":";
        put(o, voice->trigger);
        o << "}}";
        return;
    }
    static constexpr const char* names[] = {nullptr, "{\"Start\":{}}", "{\"Stop\":{}}",
                                            "{\"Continue\":{}}"};
    o << names[v.ordinal()];
}

void put(Out& o, const MessageBasedTriggerV2& t) {
    o << "{\"variants\":";
    put(o, t.variants);
    o << ",\"passTrough\":";
    put(o, t.passTrough);
    o << "}";
}

void put(Out& o, const HostTransportTriggerVariantsV2& v) {
    static constexpr const char* names[] = {"{\"Start\":{}}", "{\"Continue\":{}}", "{\"Stop\":{}}"};
    o << names[v.ordinal()];
}

void put(Out& o, const HostTransportTriggerV2& t) {
    o << "{\"variants\":";
    put(o, t.variants);
    o << ",\"passThrough\":";
    put(o, t.passThrough);
    o << "}";
}

void put(Out& o, const RuleTriggerV2& t) {
    if (const auto* mb = t.getIf<RuleTriggerV2::MessageBased>()) {
        o << "{\"MessageBased\":{\"_0\":";
        put(o, mb->trigger);
        o << "}}";
    } else if (const auto* ht = t.getIf<RuleTriggerV2::HostTransport>()) {
        o << "{\"HostTransport\":{\"_0\":";
        put(o, ht->trigger);
        o << "}}";
    } else {
        o << "{\"OnLoad\":{}}";
    }
}

void put(Out& o, const Rule& r) {
    o << "{\"output\":";
    put(o, r.output);
    o << ",\"trigger\":";
    put(o, r.trigger);
    o << ",\"name\":";
    o.string(r.name.str());
    o << "}";
}

void put(Out& o, const std::vector<Rule>& rules) {
    o << "{\"rules\":[";
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (i) o << ",";
        put(o, rules[i]);
    }
    o << "]}";
}

void put(Out& o, const PluginData& d) {
    put(o, d.rules);
}
void put(Out& o, const PluginDataV3& d) {
    put(o, d.rules);
}

} // namespace

template <class T> std::string writeJson(const T& value) {
    std::string s;
    Out o(s);
    put(o, value);
    return s;
}

std::string writePluginData(const PluginData& data) {
    std::string s;
    // A rule takes roughly 250 characters; one allocation for the usual document.
    s.reserve(64 + 256 * data.rules.size());
    Out o(s);
    put(o, data);
    return s;
}

std::string writePluginDataV3(const PluginDataV3& data) {
    return writeJson(data);
}

#define TESSIVANE_WRITER(T) template std::string writeJson<T>(const T&);
TESSIVANE_WRITER(PluginData)
TESSIVANE_WRITER(PluginDataV3)
TESSIVANE_WRITER(Rule)
TESSIVANE_WRITER(RuleOutputV2)
TESSIVANE_WRITER(RuleOutputVariantsV2)
TESSIVANE_WRITER(StatusByteV2)
TESSIVANE_WRITER(StatusV2)
TESSIVANE_WRITER(GenericByteV2)
TESSIVANE_WRITER(RuleOutputChannelV2)
TESSIVANE_WRITER(DelayV2)
TESSIVANE_WRITER(RuleTriggerV2)
TESSIVANE_WRITER(MessageBasedTriggerV2)
TESSIVANE_WRITER(MessageBasedTriggerVariantsV2)
TESSIVANE_WRITER(VoiceCategoryTriggerV2)
TESSIVANE_WRITER(VoiceCategoryTriggerVariantsV2)
TESSIVANE_WRITER(TriggerValueV2)
TESSIVANE_WRITER(HostTransportTriggerV2)
TESSIVANE_WRITER(HostTransportTriggerVariantsV2)
TESSIVANE_WRITER(PassThroughV2)
#undef TESSIVANE_WRITER

} // namespace tessivane::model
