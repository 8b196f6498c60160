#pragma once
// The platform's status code: a signed 32-bit value, 0 meaning success. Shared by the
// engine's render-time operations, the unit and its render block.

#include <cstdint>

namespace tessivane::platform {

using OSStatus = std::int32_t;
inline constexpr OSStatus noErr = 0;

} // namespace tessivane::platform
