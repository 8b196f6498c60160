#pragma once
// What a host hands the unit for the render thread to call: the transport state and
// the MIDI output.
//
// Threads: the host sets both blocks before it allocates render resources (or while
// no render runs); the unit calls them only on the render thread. Calling them must
// not allocate or block.

#include "platform/au/AUTypes.hpp"
#include "platform/au/OSStatus.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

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
// Called once per message on the render thread, so besides any callable (kept in a
// std::function) it takes a plain function and a context, which it calls with no
// further indirection.
class AUMIDIOutputEventBlock {
  public:
    using Function = std::function<OSStatus(AUEventSampleTime eventSampleTime, std::uint8_t cable,
                                            std::int64_t length, const std::uint8_t* midiBytes)>;
    using PlainFunction = OSStatus (*)(void* context, AUEventSampleTime eventSampleTime,
                                       std::uint8_t cable, std::int64_t length,
                                       const std::uint8_t* midiBytes);

    AUMIDIOutputEventBlock() = default;
    AUMIDIOutputEventBlock(std::nullptr_t) {} // NOLINT(google-explicit-constructor)
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, AUMIDIOutputEventBlock> &&
             std::is_constructible_v<Function, F>)
        AUMIDIOutputEventBlock(F&& f) // NOLINT(google-explicit-constructor): like a block
        : function_(std::forward<F>(f)) {}
    AUMIDIOutputEventBlock(PlainFunction plain, void* context)
        : plain_(plain), context_(plain != nullptr ? context : nullptr) {}

    explicit operator bool() const { return plain_ != nullptr || static_cast<bool>(function_); }

    OSStatus operator()(AUEventSampleTime eventSampleTime, std::uint8_t cable, std::int64_t length,
                        const std::uint8_t* midiBytes) const {
        if (plain_ != nullptr) return plain_(context_, eventSampleTime, cable, length, midiBytes);
        return function_(eventSampleTime, cable, length, midiBytes);
    }

  private:
    PlainFunction plain_ = nullptr;
    void* context_ = nullptr;
    Function function_;
};

} // namespace tessivane::platform
