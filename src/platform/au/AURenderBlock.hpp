#pragma once
// The render call: the host's render thread calls a unit's internal render block once
// per buffer with a time stamp, a frame count and the cycle's render events.
//
// Threads: the block runs on the render thread only; it must not allocate or block
// (beyond what the unit documents).

#include "platform/au/AURenderEvent.hpp"
#include "platform/au/AUTypes.hpp"
#include "platform/au/OSStatus.hpp"

#include <cstdint>
#include <functional>

namespace tessivane::platform {

using AudioUnitRenderActionFlags = std::uint32_t;

struct AudioTimeStamp {
    // Sample time of the buffer's first frame, counted by the host.
    double sampleTime = 0;
};

struct AudioBuffer {
    std::uint32_t numberChannels = 0;
    std::uint32_t dataByteSize = 0;
    void* data = nullptr;
};

struct AudioBufferList {
    std::uint32_t numberBuffers = 0;
    AudioBuffer* buffers = nullptr;
};

// Pulls audio from an input bus; hosts pass none to a unit that reads no audio.
using AURenderPullInputBlock = std::function<OSStatus(
    AudioUnitRenderActionFlags* actionFlags, const AudioTimeStamp* timestamp,
    AUAudioFrameCount frameCount, std::int64_t inputBusNumber, AudioBufferList* inputData)>;

// realtimeEventListHead: the first of the cycle's render events (null when none), linked
// through their `next` fields, in time order. pullInputBlock may be null.
using AUInternalRenderBlock = std::function<OSStatus(
    AudioUnitRenderActionFlags* actionFlags, const AudioTimeStamp* timestamp,
    AUAudioFrameCount frameCount, std::int64_t outputBusNumber, AudioBufferList* outputData,
    const AURenderEvent* realtimeEventListHead, const AURenderPullInputBlock* pullInputBlock)>;

} // namespace tessivane::platform
