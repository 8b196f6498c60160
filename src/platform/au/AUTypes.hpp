#pragma once
// Scalar types shared by the plug-in base class's render-time records. Any thread.

#include <cstdint>

namespace tessivane::platform {

// Absolute sample time of a render event or an outgoing MIDI message.
using AUEventSampleTime = std::int64_t;
// Frames in one render cycle.
using AUAudioFrameCount = std::uint32_t;

} // namespace tessivane::platform
