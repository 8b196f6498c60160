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

// What a MIDI output event block returns for a message that does not fit what is left
// of this cycle's output, though it would fit an empty one: the unit keeps it, and every
// later message of the cycle, for the next cycle.
inline constexpr OSStatus kMIDIOutputFull = -66755;

} // namespace tessivane::platform
