#pragma once
// Stand-in for the platform's concurrent dispatch queue, as the engine uses it:
// plain synchronous calls may run side by side, a barrier call runs alone, and each
// caller waits until its block has run.
//
// Threads: any but the render thread, which never takes it: what a render cycle reads
// is published to it without a lock (RenderPublished). A plain call takes the read side
// of a small reader-writer lock made of one atomic word (one increment in, one decrement
// out; no allocation, no system call); it waits only while a barrier block runs, and
// spins first, since barrier blocks are kept short by their callers (they publish what
// was built outside).
//
// Barrier calls are polite: a waiting barrier does not hold plain calls back, it takes
// the queue in a moment when no plain call runs. Only when it has found no such moment
// for a while (`barrierPatience`: readers that never pause) does it stop new plain
// calls, so that it still cannot starve. As on the platform, calling sync() from inside
// a block of the same queue while a barrier has stopped plain calls deadlocks; nothing
// here does that.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace tessivane::platform {

class DispatchQueue {
  public:
    // How long a barrier waits for a moment free of plain calls before it stops them.
    static constexpr std::chrono::microseconds barrierPatience{2000};

    explicit DispatchQueue(std::string label) : label_(std::move(label)) {}
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    const std::string& label() const { return label_; }

    // Plain synchronous call: may run beside other plain calls, never beside a barrier.
    template <class F> decltype(auto) sync(F&& block) {
        SharedGuard guard(*this);
        return std::forward<F>(block)();
    }

    // Barrier call: runs alone. From inside a barrier block of this queue (a caller
    // that wraps a call which takes the barrier itself) it runs at once: it already
    // runs alone, and waiting for itself would never end.
    template <class F> decltype(auto) syncBarrier(F&& block) {
        if (barrierThread_.load(std::memory_order_relaxed) == std::this_thread::get_id())
            return std::forward<F>(block)();
        std::lock_guard oneBarrierAtATime(barriers_);
        ExclusiveGuard guard(*this);
        return std::forward<F>(block)();
    }

  private:
    // state_: the number of plain calls running (or stepping back out), plus heldBit
    // while a barrier block runs and stopBit while a barrier holds new plain calls back.
    static constexpr std::uint32_t heldBit = 1u << 31;
    static constexpr std::uint32_t stopBit = 1u << 30;
    static constexpr std::uint32_t countMask = stopBit - 1;

    static void pause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    void lockShared() noexcept {
        for (;;) {
            if ((state_.fetch_add(1, std::memory_order_acquire) & (heldBit | stopBit)) == 0) return;
            // A barrier runs or has stopped plain calls: step back out, and come again
            // when it is done.
            unlockShared();
            waitWhileBarrier();
        }
    }
    void unlockShared() noexcept {
        // The last plain call out wakes a barrier that has stopped plain calls and waits.
        const std::uint32_t before = state_.fetch_sub(1, std::memory_order_release);
        if ((before & stopBit) != 0 && (before & countMask) == 1) state_.notify_all();
    }
    void waitWhileBarrier() noexcept {
        // Spin first: a barrier block is a pointer store, over long before a sleep would begin.
        for (int i = 0; i < 4096; ++i) {
            if ((state_.load(std::memory_order_relaxed) & (heldBit | stopBit)) == 0) return;
            pause();
        }
        std::uint32_t s = state_.load(std::memory_order_relaxed);
        while (s & (heldBit | stopBit)) {
            state_.wait(s, std::memory_order_relaxed);
            s = state_.load(std::memory_order_relaxed);
        }
    }

    void lockExclusive() noexcept {
        // Politely: take the queue in a moment when no plain call runs.
        const auto deadline = std::chrono::steady_clock::now() + barrierPatience;
        for (int attempt = 0;; ++attempt) {
            std::uint32_t expected = 0;
            if (state_.compare_exchange_weak(expected, heldBit, std::memory_order_acquire,
                                             std::memory_order_relaxed))
                return;
            if (attempt < 64) {
                pause();
            } else if (std::chrono::steady_clock::now() < deadline) {
                std::this_thread::yield();
            } else {
                break;
            }
        }
        // No such moment came: stop new plain calls and wait for the running ones.
        std::uint32_t s = state_.fetch_or(stopBit, std::memory_order_acquire) | stopBit;
        for (;;) {
            if ((s & countMask) == 0) {
                if (state_.compare_exchange_weak(s, heldBit, std::memory_order_acquire,
                                                 std::memory_order_relaxed))
                    return;
                continue;
            }
            state_.wait(s, std::memory_order_acquire);
            s = state_.load(std::memory_order_acquire);
        }
    }
    void unlockExclusive() noexcept {
        // Not a plain store of 0: plain calls that are stepping back out have their
        // passing increments in the count.
        state_.fetch_and(~heldBit, std::memory_order_release);
        state_.notify_all();
    }

    struct SharedGuard {
        explicit SharedGuard(DispatchQueue& q) : q(q) { q.lockShared(); }
        ~SharedGuard() { q.unlockShared(); }
        DispatchQueue& q;
    };
    struct ExclusiveGuard {
        explicit ExclusiveGuard(DispatchQueue& q) : q(q) {
            q.lockExclusive();
            q.barrierThread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
        }
        ~ExclusiveGuard() {
            q.barrierThread_.store(std::thread::id(), std::memory_order_relaxed);
            q.unlockExclusive();
        }
        DispatchQueue& q;
    };

    std::string label_;
    std::atomic<std::uint32_t> state_{0};
    std::mutex barriers_; // barrier calls queue here, off the render path
    // The thread whose barrier block runs, if any (only that thread ever finds itself here).
    std::atomic<std::thread::id> barrierThread_{};
};

} // namespace tessivane::platform
