#pragma once
// Observers of one kind of change, keyed by the token that added them. Behind the
// parameter tree's observers and the key-value observation of allParameterValues.
//
// Threads: any non-render thread. notify() calls the observers on the announcing
// thread, outside the lock, so an observer may add or remove observers. remove() waits
// for the notifications that other threads began before it and that may still call or
// hold the removed observer: once it returns, nothing here runs, copies or destroys that
// observer any more, so whoever added it may unload the code it came from.
//
// Waiting never deadlocks on this list's own account: a removal from inside a
// notification does not wait for that notification (it ends after the removal), nor for
// another thread's notification whose thread is itself waiting in remove() (the two
// would wait for each other). Observers must not wait for a thread that removes
// observers of the same list.

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tessivane::platform {

template <class... Args> class ObserverList {
  public:
    using Observer = std::function<void(Args...)>;

    std::uint64_t add(Observer observer) {
        auto stored = std::make_shared<Observer>(std::move(observer));
        std::lock_guard lock(mutex_);
        const auto id = ++lastId_;
        observers_.emplace_back(id, std::move(stored));
        return id;
    }

    void remove(std::uint64_t id) {
        std::shared_ptr<Observer> removed; // released outside the lock, after the wait
        std::unique_lock lock(mutex_);
        const auto it = std::find_if(observers_.begin(), observers_.end(),
                                     [id](const auto& entry) { return entry.first == id; });
        if (it == observers_.end()) return;
        removed = std::move(it->second);
        observers_.erase(it);
        // Notifications begun after this point cannot have it.
        const std::uint64_t begunBefore = lastTicket_;
        const auto self = std::this_thread::get_id();
        if (!mayHold(begunBefore, self)) return;
        waiting_.push_back(self);
        done_.notify_all(); // a remover waiting for this thread's notification may stop
        done_.wait(lock, [&] { return !mayHold(begunBefore, self); });
        waiting_.erase(std::find(waiting_.begin(), waiting_.end(), self));
    }

    void notify(Args... args) const {
        const Running running(*this);
        for (const auto& observer : running.observers())
            (*observer)(args...);
    }

    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return observers_.size();
    }

  private:
    struct Notification {
        std::uint64_t ticket;
        std::thread::id thread;
    };

    // One notification while it runs: the observers as they were when it began, which
    // it releases before it counts as finished (see remove).
    class Running {
      public:
        explicit Running(const ObserverList& list) : list_(list) {
            std::lock_guard lock(list.mutex_);
            observers_.reserve(list.observers_.size());
            for (const auto& entry : list.observers_)
                observers_.push_back(entry.second);
            ticket_ = list.lastTicket_ + 1;
            list.running_.push_back(Notification{ticket_, std::this_thread::get_id()});
            list.lastTicket_ = ticket_;
        }
        ~Running() {
            observers_.clear();
            std::lock_guard lock(list_.mutex_);
            auto& running = list_.running_;
            running.erase(std::find_if(running.begin(), running.end(),
                                       [this](const auto& r) { return r.ticket == ticket_; }));
            list_.done_.notify_all();
        }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        const std::vector<std::shared_ptr<Observer>>& observers() const { return observers_; }

      private:
        const ObserverList& list_;
        std::uint64_t ticket_ = 0;
        std::vector<std::shared_ptr<Observer>> observers_;
    };

    // Under the lock: whether a notification of another thread, begun at or before
    // ticket `begunBefore`, may still hold an observer that `self` removed, and
    // waiting for it cannot close a circle.
    bool mayHold(std::uint64_t begunBefore, std::thread::id self) const {
        const bool selfNotifying = std::any_of(running_.begin(), running_.end(),
                                               [&](const auto& r) { return r.thread == self; });
        return std::any_of(running_.begin(), running_.end(), [&](const Notification& r) {
            if (r.thread == self || r.ticket > begunBefore) return false;
            // That thread waits in remove() and may wait for our notification.
            return !(selfNotifying &&
                     std::find(waiting_.begin(), waiting_.end(), r.thread) != waiting_.end());
        });
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable done_;
    std::uint64_t lastId_ = 0;
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Observer>>> observers_;
    // Notifications now running, and the threads waiting in remove().
    mutable std::uint64_t lastTicket_ = 0;
    mutable std::vector<Notification> running_;
    std::vector<std::thread::id> waiting_;
};

} // namespace tessivane::platform
