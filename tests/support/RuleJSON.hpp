/*
 * Builds stored rule documents as JSON text by string concatenation, each function returning one
 * fragment that the next level nests. Variant cases are objects keyed by the case name whose
 * fields are positional, "_0", "_1" and "_2", with an empty object for cases without fields.
 * Values such as value() or any() go into triggers and protocol data, messages go into output(),
 * an output and a trigger go into rule(), and rules go into document().
 */
#pragma once
// Stored rule documents written by hand in the stored format, so that the tests also
// check what a host's saved project really holds.

#include <cstdint>
#include <string>
#include <vector>

namespace tessivane::testsupport::json {

inline std::string num(int v) {
    return std::to_string(v);
}
inline std::string value(int v) {
    return R"({"Value":{"_0":)" + num(v) + "}}";
}
inline std::string any() {
    return R"({"AnyValue":{}})";
}
inline std::string respective() {
    return R"({"RespectiveTriggerByte":{}})";
}
inline std::string triggerChannel() {
    return R"({"TriggerChannel":{}})";
}
inline std::string withChannel(int status, const std::string& channel) {
    return R"({"WithChannel":{"_0":)" + num(status) + R"(,"_1":)" + channel + "}}";
}
inline std::string justStatus(int status) {
    return R"({"JustStatus":{"_0":)" + num(status) + "}}";
}

inline std::string protocol(const std::string& status, const std::string& d1,
                            const std::string& d2 = "") {
    // An empty `d2` leaves the "_2" field out altogether, so protocol(justStatus(192), value(5))
    // gives {"Protocol":{"_0":{"JustStatus":{"_0":192}},"_1":{"Value":{"_0":5}}}}.
    return R"({"Protocol":{"_0":)" + status + R"(,"_1":)" + d1 +
           (d2.empty() ? "" : R"(,"_2":)" + d2) + "}}";
}
inline std::string programChange(const std::string& channel, int bank, const std::string& program) {
    return R"({"ProgramChange":{"_0":)" + channel + R"(,"_1":)" + num(bank) + R"(,"_2":)" +
           program + "}}";
}
inline std::string sysEx(const std::vector<int>& bytes) {
    std::string s = R"({"SystemExclusive":{"_0":[)";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A comma goes before each byte but the first, so {240, 247} gives [240,247] and an empty
        // vector gives [].
        s += (i ? "," : "") + num(bytes[i]);
    }
    return s + "]}}";
}
inline std::string output(const std::string& message, std::int64_t ms = 0) {
    // The delay is its own object, {"ms":n}; the default of 0 writes {"ms":0}.
    return R"({"message":)" + message + R"(,"delay":{"ms":)" + std::to_string(ms) + "}}";
}

inline std::string onLoad() {
    return R"({"OnLoad":{}})";
}
inline std::string voice(const std::string& variants, const std::string& channel,
                         const std::string& pass) {
    // The pass-through mode becomes an object keyed by `pass` with an empty body, for example
    // {"EatMatching":{}}.
    return R"({"MessageBased":{"_0":{"variants":{"VoiceCategory":{"_0":{"variants":)" + variants +
           R"(,"channel":)" + channel + R"(}}},"passTrough":{")" + pass + R"(":{}}}}})";
}
inline std::string noteOn(const std::string& note) {
    return R"({"NoteOn":{"_0":)" + note + "}}";
}
inline std::string noteOff(const std::string& note) {
    return R"({"NoteOff":{"_0":)" + note + "}}";
}
inline std::string controlChange(int controller, const std::string& v) {
    return R"({"ControlChange":{"_0":)" + num(controller) + R"(,"_1":)" + v + "}}";
}
inline std::string programTrigger(const std::string& program) {
    return R"({"ProgramChange":{"_0":)" + program + "}}";
}
// Start, Stop or Continue real-time messages.
inline std::string realtime(const std::string& kind, const std::string& pass) {
    return R"({"MessageBased":{"_0":{"variants":{")" + kind + R"(":{}},"passTrough":{")" + pass +
           R"(":{}}}}})";
}
// Start, Continue or Stop of the host's transport.
inline std::string host(const std::string& kind, const std::string& pass = "PassThrough") {
    return R"({"HostTransport":{"_0":{"variants":{")" + kind + R"(":{}},"passThrough":{")" + pass +
           R"(":{}}}}})";
}

inline std::string rule(const std::string& out, const std::string& trigger,
                        const std::string& name = "Message #1") {
    // `name` goes between quotes exactly as given.
    return R"({"output":)" + out + R"(,"trigger":)" + trigger + R"(,"name":")" + name + R"("})";
}
inline std::string document(const std::vector<std::string>& rules) {
    std::string s = R"({"rules":[)";
    for (std::size_t i = 0; i < rules.size(); ++i) {
        // The same comma rule as sysEx(), so an empty list gives {"rules":[]}.
        s += (i ? "," : "") + rules[i];
    }
    return s + "]}";
}

} // namespace tessivane::testsupport::json
