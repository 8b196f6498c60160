#pragma once
// Which component a unit is: the registration data a host instantiates it by.
// Plain value; any thread.

#include <cstdint>

namespace tessivane::platform {

using OSType = std::uint32_t;

// Four-character codes, written the way registration data spells them.
constexpr OSType fourCharCode(const char (&code)[5]) {
    return (OSType(std::uint8_t(code[0])) << 24) | (OSType(std::uint8_t(code[1])) << 16) |
           (OSType(std::uint8_t(code[2])) << 8) | OSType(std::uint8_t(code[3]));
}

inline constexpr OSType kAudioUnitType_MIDIProcessor = fourCharCode("aumi");
inline constexpr OSType kAudioUnitType_MusicDevice = fourCharCode("aumu");

struct AudioComponentDescription {
    OSType componentType = 0;
    OSType componentSubType = 0;
    OSType componentManufacturer = 0;
    std::uint32_t componentFlags = 0;
    std::uint32_t componentFlagsMask = 0;
    bool operator==(const AudioComponentDescription&) const = default;
};

// Instantiation options a host passes to the unit's initializer (none are used).
using AudioComponentInstantiationOptions = std::uint32_t;

} // namespace tessivane::platform
