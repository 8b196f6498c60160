#pragma once
// The platform's record of one plain MIDI event in a render cycle's event list, in the
// platform's shape: the message bytes sit in a fixed three-byte array whatever the
// length says, so a reader clamps the length itself.
//
// Threads: a plain value; built by the host glue and read on the render thread.

#include <cstdint>

namespace tessivane::platform {

struct AUMIDIEvent {
    std::int64_t eventSampleTime = 0; // absolute sample time
    std::uint8_t eventType = 8;       // 8: a plain MIDI event
    std::uint8_t reserved = 0;
    std::uint16_t length = 0; // bytes of the message; data holds at most three
    std::uint8_t cable = 0;
    std::uint8_t data[3] = {0, 0, 0};
};

} // namespace tessivane::platform
