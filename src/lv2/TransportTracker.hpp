#pragma once
// The host transport as the unit's transport state block reports it, built from the
// time:Position objects a host sends. Hosts (jalv among them) send a position only
// on start, stop, relocation and tempo change, so while rolling we advance it
// ourselves by the frames run.
//
// Threads: render thread only (fed and read inside run()).

#include <cstdint>
#include <limits>
#include <optional>

namespace tessivane::lv2 {

class TransportTracker {
  public:
    // The platform's transport flag bits.
    static constexpr std::uint32_t movingFlag = 2;

    // One time:Position seen at `frameOffset` within the cycle; absent fields keep
    // their old value.
    void update(std::optional<double> speed, std::optional<std::int64_t> frame,
                std::uint32_t frameOffset) {
        if (speed) {
            moving_ = *speed != 0.0;
        }
        if (frame) {
            position_ = *frame;
        }
        lastUpdateOffset_ = frameOffset;
    }

    // The changed bit (1) is never set: nothing here knows what the host changed.
    std::uint32_t flags() const { return moving_ ? movingFlag : 0; }
    std::int64_t position() const { return position_; }
    bool moving() const { return moving_; }

    // After a cycle of `frames`: a moving transport has moved by the frames that
    // followed its last update.
    void advance(std::uint32_t frames) {
        if (moving_ && frames > lastUpdateOffset_) {
            // Saturates: a host may send any 64-bit frame, the largest included.
            const std::int64_t step = frames - lastUpdateOffset_;
            position_ = position_ > std::numeric_limits<std::int64_t>::max() - step
                            ? std::numeric_limits<std::int64_t>::max()
                            : position_ + step;
        }
        lastUpdateOffset_ = 0;
    }

  private:
    bool moving_ = false;
    std::int64_t position_ = 0;
    std::uint32_t lastUpdateOffset_ = 0;
};

} // namespace tessivane::lv2
