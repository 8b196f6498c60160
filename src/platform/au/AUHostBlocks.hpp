#pragma once
// What a host hands the unit for the render thread to call: the transport state and
// the MIDI output.
//
// Threads: the host sets both blocks before it allocates render resources (or while
// no render runs); the unit calls them only on the render thread. Calling them must
// not allocate or block.

#include "platform/au/AUTypes.hpp"
#include "platform/au/OSStatus.hpp"

#include <cstdint>
#include <functional>

namespace tessivane::platform {

// Bits of the transport state; the values are the platform's.
using AUHostTransportStateFlags = std::uint32_t;
inline constexpr AUHostTransportStateFlags AUHostTransportStateChanged = 1;
inline constexpr AUHostTransportStateFlags AUHostTransportStateMoving = 2;
inline constexpr AUHostTransportStateFlags AUHostTransportStateRecording = 4;
inline constexpr AUHostTransportStateFlags AUHostTransportStateCycling = 8;

// Fills what the caller asks for (any pointer may be null) and returns whether it could.
using AUHostTransportStateBlock = std::function<bool(
    AUHostTransportStateFlags* transportStateFlags, double* currentSamplePosition,
    double* cycleStartBeatPosition, double* cycleEndBeatPosition)>;

// Sends one MIDI message at an absolute sample time on a cable; noErr when taken.
using AUMIDIOutputEventBlock =
    std::function<OSStatus(AUEventSampleTime eventSampleTime, std::uint8_t cable,
                           std::int64_t length, const std::uint8_t* midiBytes)>;

} // namespace tessivane::platform
