#pragma once
// The format of an audio bus: sample kind, rate, channel count and interleaving.
// Plain value; any thread.

#include <cstdint>

namespace tessivane::platform {

using AVAudioChannelCount = std::uint32_t;

enum class AVAudioCommonFormat : std::uint8_t {
    OtherFormat = 0,
    PCMFormatFloat32 = 1,
    PCMFormatFloat64 = 2,
    PCMFormatInt16 = 3,
    PCMFormatInt32 = 4,
};

class AVAudioFormat {
  public:
    AVAudioFormat(AVAudioCommonFormat commonFormat, double sampleRate, AVAudioChannelCount channels,
                  bool interleaved)
        : commonFormat_(commonFormat), sampleRate_(sampleRate), channelCount_(channels),
          interleaved_(interleaved) {}

    // The usual plug-in format: 32-bit float, not interleaved.
    static AVAudioFormat standard(double sampleRate, AVAudioChannelCount channels) {
        return AVAudioFormat(AVAudioCommonFormat::PCMFormatFloat32, sampleRate, channels, false);
    }

    AVAudioCommonFormat commonFormat() const { return commonFormat_; }
    double sampleRate() const { return sampleRate_; }
    AVAudioChannelCount channelCount() const { return channelCount_; }
    bool isInterleaved() const { return interleaved_; }

    bool operator==(const AVAudioFormat&) const = default;

  private:
    AVAudioCommonFormat commonFormat_;
    double sampleRate_;
    AVAudioChannelCount channelCount_;
    bool interleaved_;
};

} // namespace tessivane::platform
