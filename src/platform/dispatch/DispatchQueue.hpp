#pragma once
// Stand-in for the platform's concurrent dispatch queue, as the engine uses it:
// plain synchronous calls may run side by side, a barrier call runs alone, and each
// caller waits until its block has run. A reader-writer lock gives exactly that.
//
// Threads: any. sync() is called on the render thread for every render-time step;
// it takes the lock's shared side, which does not allocate. It can wait while a
// barrier call (a rule write from the editor or a state restore) runs: the
// processor's design puts that lock on the render path.

#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>

namespace tessivane::platform {

class DispatchQueue {
public:
    explicit DispatchQueue(std::string label) : label_(std::move(label)) {}
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    const std::string& label() const { return label_; }

    // Plain synchronous call: may run beside other plain calls, never beside a barrier.
    template <class F>
    decltype(auto) sync(F&& block) {
        std::shared_lock lock(mutex_);
        return std::forward<F>(block)();
    }

    // Barrier call: runs alone.
    template <class F>
    decltype(auto) syncBarrier(F&& block) {
        std::unique_lock lock(mutex_);
        return std::forward<F>(block)();
    }

private:
    std::string label_;
    std::shared_mutex mutex_;
};

} // namespace tessivane::platform
