#pragma once
// One audio bus of a unit: its format and the most channels it accepts. The unit reads
// the formats when render resources are allocated, so a host sets them before that
// (the Linux glue sets both to its sample rate, then allocates).
//
// Threads: any non-render thread; the host does not change a format while it renders.

#include "platform/au/AUError.hpp"
#include "platform/au/AVAudioFormat.hpp"

#include <optional>

namespace tessivane::platform {

class AUAudioUnitBus {
  public:
    explicit AUAudioUnitBus(AVAudioFormat format) : format_(format) {}

    const AVAudioFormat& format() const { return format_; }

    // Fails with kAudioUnitErr_FormatNotSupported (OSStatus domain) for a format with
    // no channels, more than maximumChannelCount, or a sample rate that is not positive;
    // the old format then stays.
    std::optional<AUError> setFormat(const AVAudioFormat& format) {
        if (format.channelCount() == 0 || format.channelCount() > maximumChannelCount_ ||
            !(format.sampleRate() > 0)) {
            return AUError::osStatus(kAudioUnitErr_FormatNotSupported);
        }
        format_ = format;
        return std::nullopt;
    }

    AVAudioChannelCount maximumChannelCount() const { return maximumChannelCount_; }
    void setMaximumChannelCount(AVAudioChannelCount count) { maximumChannelCount_ = count; }

  private:
    AVAudioFormat format_;
    AVAudioChannelCount maximumChannelCount_ = 0xFFFFFFFFu;
};

} // namespace tessivane::platform
