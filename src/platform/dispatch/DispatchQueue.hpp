#pragma once
// Stand-in for the platform's concurrent dispatch queue, as the engine uses it:
// plain synchronous calls may run side by side, a barrier call runs alone, and each
// caller waits until its block has run.
//
// Threads: any. sync() is called on the render thread for every render-time step,
// once per MIDI event, so its uncontended cost matters: it takes the read side of a
// small reader-writer lock made of one atomic word (one increment in, one decrement
// out; no allocation, no system call unless a barrier is waiting). It can
// wait while a barrier call (a rule write from the editor or a state restore) runs:
// the processor's design puts that lock on the render path.
//
// Barrier calls are writer-preferring: once one is waiting, new plain calls wait for
// it, so a render loop that calls sync() back to back cannot starve the editor. As on
// the platform, calling sync() from inside a block of the same queue while a barrier
// waits deadlocks; nothing here does that.

#include <atomic>
#include <cstdint>
#include <mutex>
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
    template <class F> decltype(auto) sync(F&& block) {
        SharedGuard guard(*this);
        return std::forward<F>(block)();
    }

    // Barrier call: runs alone.
    template <class F> decltype(auto) syncBarrier(F&& block) {
        std::lock_guard oneBarrierAtATime(barriers_);
        ExclusiveGuard guard(*this);
        return std::forward<F>(block)();
    }

  private:
    // state_: the number of plain calls running, plus writerBit while a barrier call
    // waits or runs.
    static constexpr std::uint32_t writerBit = 1u << 31;

    void lockShared() noexcept {
        for (;;) {
            if ((state_.fetch_add(1, std::memory_order_acquire) & writerBit) == 0) return;
            // A barrier waits or runs: step back out, and come again when it is done.
            unlockShared();
            std::uint32_t s = state_.load(std::memory_order_relaxed);
            while (s & writerBit) {
                state_.wait(s, std::memory_order_relaxed);
                s = state_.load(std::memory_order_relaxed);
            }
        }
    }
    void unlockShared() noexcept {
        // The last plain call out wakes the barrier that waits for it.
        if (state_.fetch_sub(1, std::memory_order_release) == writerBit + 1) state_.notify_all();
    }
    void lockExclusive() noexcept {
        std::uint32_t s = state_.fetch_or(writerBit, std::memory_order_acquire) | writerBit;
        while (s != writerBit) {
            state_.wait(s, std::memory_order_acquire);
            s = state_.load(std::memory_order_acquire);
        }
    }
    void unlockExclusive() noexcept {
        // Not a plain store of 0: plain calls that are stepping back out have their
        // passing increments in the count.
        state_.fetch_sub(writerBit, std::memory_order_release);
        state_.notify_all();
    }

    struct SharedGuard {
        explicit SharedGuard(DispatchQueue& q) : q(q) { q.lockShared(); }
        ~SharedGuard() { q.unlockShared(); }
        DispatchQueue& q;
    };
    struct ExclusiveGuard {
        explicit ExclusiveGuard(DispatchQueue& q) : q(q) { q.lockExclusive(); }
        ~ExclusiveGuard() { q.unlockExclusive(); }
        DispatchQueue& q;
    };

    std::string label_;
    std::atomic<std::uint32_t> state_{0};
    std::mutex barriers_; // barrier calls queue here, off the render path
};

} // namespace tessivane::platform
