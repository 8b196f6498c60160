#pragma once
// The platform's status code: a signed 32-bit value, 0 meaning success. Shared by the
// engine's render-time operations, the unit and its render block.

#include <cstdint>

namespace tessivane::platform {

using OSStatus = std::int32_t;
inline constexpr OSStatus noErr = 0;

// What a MIDI output event block returns for a message longer than the host's output
// can take in any cycle (not just this one): that message alone is not sent, and the
// unit goes on with the next one, logging it as dropped.
inline constexpr OSStatus kMIDIOutputMessageTooLong = -66754;

} // namespace tessivane::platform
