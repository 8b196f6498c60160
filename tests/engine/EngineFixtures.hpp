#pragma once
// Events for the engine, and a send function that records what it is given; the rules
// come from the shared builders.

#include "engine/RuleProcessor.hpp"
#include "model/Rule.hpp"
#include "support/RuleBuilders.hpp"

#include <cstdint>
#include <ostream>
#include <vector>

namespace tessivane::engine::testing {

using namespace tessivane::model;
using namespace tessivane::testsupport;
using platform::AUMIDIEvent;
using platform::noErr;
using platform::OSStatus;
using Messages = std::vector<std::vector<Byte>>;

inline AUMIDIEvent event(std::int64_t time, Byte s, Byte d1 = 0, Byte d2 = 0,
                         std::uint16_t length = 3, std::uint8_t cable = 0) {
    AUMIDIEvent e;
    e.eventSampleTime = time;
    e.length = length;
    e.cable = cable;
    e.data[0] = s;
    e.data[1] = d1;
    e.data[2] = d2;
    return e;
}

// ---- recording send function ----
struct Sent {
    std::int64_t time;
    std::uint8_t cable;
    Messages messages;
    bool operator==(const Sent&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Sent& s) {
        os << "{t=" << s.time << " cable=" << int(s.cable) << " [";
        for (const auto& m : s.messages) {
            os << "[";
            for (Byte b : m)
                os << int(b) << ",";
            os << "]";
        }
        return os << "]}";
    }
};

struct Recorder {
    std::vector<Sent> sent;
    int failAtCall = -1; // index of the call that fails, -1 for none
    OSStatus failure = -50;
    int calls = 0;

    OSStatus operator()(std::int64_t time, std::uint8_t cable, MessageList messages) {
        sent.push_back({time, cable, toVectors(messages)});
        return calls++ == failAtCall ? failure : noErr;
    }
};

} // namespace tessivane::engine::testing
