#pragma once
// Stand-in for the platform's concurrent dispatch queue, as the engine uses it: plain
// synchronous calls may run side by side, a barrier call runs alone, and each caller
// waits until its block has run. A reader-writer lock serves: a plain call holds its
// read side, a barrier call its write side.
//
// Threads: any but the render thread, which never takes it: what a render cycle reads
// is published to it without a lock (RenderPublished). As on the platform, a waiting
// barrier holds back the plain calls that come after it, so that readers that never
// pause cannot starve it. Hence a block must not call into its own queue: a plain call
// inside a plain call would wait forever behind a barrier waiting between them.

#include <pthread.h>

#include <string>
#include <utility>

namespace tessivane::platform {

class DispatchQueue {
  public:
    explicit DispatchQueue(std::string label);
    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    const std::string& label() const { return label_; }

    // Plain synchronous call: may run beside other plain calls, never beside a barrier.
    template <class F> decltype(auto) sync(F&& block) const {
        const Guard guard(*this, false);
        return std::forward<F>(block)();
    }

    // Barrier call: runs alone.
    template <class F> decltype(auto) syncBarrier(F&& block) const {
        const Guard guard(*this, true);
        return std::forward<F>(block)();
    }

  private:
    struct Guard {
        Guard(const DispatchQueue& queue, bool barrier);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        const DispatchQueue& queue;
    };

    std::string label_;
    // Taken by const callers too: the queue guards state of theirs, not its own.
    mutable pthread_rwlock_t lock_;
};

} // namespace tessivane::platform
