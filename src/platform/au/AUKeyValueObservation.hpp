#pragma once
// The token of a key-value observation: the observation lasts as long as the token,
// or until invalidate(). The observed object may go first; the token then does nothing.
//
// Threads: any non-render thread. invalidate and destruction wait for a notification
// running on another thread (see ObserverList).

#include "platform/au/ObserverList.hpp"

#include <cstdint>
#include <memory>
#include <utility>

namespace tessivane::platform {

class AUKeyValueObservation {
  public:
    AUKeyValueObservation() = default;
    AUKeyValueObservation(std::weak_ptr<ObserverList<>> list, std::uint64_t id)
        : list_(std::move(list)), id_(id) {}
    AUKeyValueObservation(AUKeyValueObservation&& other) noexcept
        : list_(std::move(other.list_)), id_(std::exchange(other.id_, 0)) {}
    AUKeyValueObservation& operator=(AUKeyValueObservation&& other) noexcept {
        if (this != &other) {
            invalidate();
            list_ = std::move(other.list_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    AUKeyValueObservation(const AUKeyValueObservation&) = delete;
    AUKeyValueObservation& operator=(const AUKeyValueObservation&) = delete;
    ~AUKeyValueObservation() { invalidate(); }

    void invalidate() {
        if (id_ == 0) return;
        if (auto list = list_.lock()) list->remove(id_);
        id_ = 0;
        list_.reset();
    }

    bool isValid() const { return id_ != 0 && !list_.expired(); }

  private:
    std::weak_ptr<ObserverList<>> list_;
    std::uint64_t id_ = 0;
};

} // namespace tessivane::platform
