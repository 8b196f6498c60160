#pragma once
// Errors of the plug-in base class: a domain and a code, as the platform reports them.
// Plain values; any thread.

#include <cstdint>
#include <string>

namespace tessivane::platform {

// The domain of errors whose code is an OSStatus.
inline constexpr const char* NSOSStatusErrorDomain = "NSOSStatusErrorDomain";

// Status codes the stand-in and its units report.
inline constexpr std::int32_t kAudioUnitErr_InvalidProperty = -10879;
inline constexpr std::int32_t kAudioUnitErr_InvalidParameter = -10878;
inline constexpr std::int32_t kAudioUnitErr_FailedInitialization = -10875;
inline constexpr std::int32_t kAudioUnitErr_FormatNotSupported = -10868;
inline constexpr std::int32_t kAudioUnitErr_Uninitialized = -10867;
inline constexpr std::int32_t kAudioComponentErr_InstanceInvalidated = -66749;

struct AUError {
    std::string domain;
    std::int64_t code = 0;

    static AUError osStatus(std::int32_t status) { return AUError{NSOSStatusErrorDomain, status}; }
    bool operator==(const AUError&) const = default;
};

} // namespace tessivane::platform
