#pragma once
// The full state of a unit: string keys to values, byte buffers among them. A host
// stores it with its project and hands it back on restore. Plain values; any thread.

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace tessivane::platform {

using AUStateData = std::vector<std::uint8_t>;
using AUStateValue = std::variant<bool, std::int64_t, double, std::string, AUStateData>;
using AUStateDictionary = std::map<std::string, AUStateValue>;

// Full-state keys the base class writes itself.
inline constexpr const char* kAUPresetTypeKey = "type";
inline constexpr const char* kAUPresetSubtypeKey = "subtype";
inline constexpr const char* kAUPresetManufacturerKey = "manufacturer";
inline constexpr const char* kAUPresetVersionKey = "version";

} // namespace tessivane::platform
