#pragma once
// The input or the output buses of one unit, in bus-number order.
//
// Threads: any non-render thread. ownerAudioUnit() is valid while the unit lives (the
// unit owns its bus arrays).

#include "platform/au/AUAudioUnitBus.hpp"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace tessivane::platform {

class AUAudioUnit;

enum class AUAudioUnitBusType { Input = 1, Output = 2 };

class AUAudioUnitBusArray {
  public:
    AUAudioUnitBusArray(AUAudioUnit& owner, AUAudioUnitBusType busType,
                        std::vector<std::shared_ptr<AUAudioUnitBus>> busses = {})
        : owner_(&owner), busType_(busType), busses_(std::move(busses)) {}

    AUAudioUnit& ownerAudioUnit() const { return *owner_; }
    AUAudioUnitBusType busType() const { return busType_; }
    std::size_t count() const { return busses_.size(); }
    // The bus with that number; bounds are the caller's to check against count().
    const std::shared_ptr<AUAudioUnitBus>& operator[](std::size_t index) const {
        return busses_[index];
    }
    const std::vector<std::shared_ptr<AUAudioUnitBus>>& busses() const { return busses_; }

  private:
    AUAudioUnit* owner_;
    AUAudioUnitBusType busType_;
    std::vector<std::shared_ptr<AUAudioUnitBus>> busses_;
};

} // namespace tessivane::platform
