#pragma once
// Observers of one kind of change, keyed by the token that added them. Behind the
// parameter tree's observers and the key-value observation of allParameterValues.
//
// Threads: any. notify() calls the observers on the announcing thread, outside the
// lock, so an observer may add or remove observers; an observer removed while a
// notification runs on another thread may still be called once by it.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tessivane::platform {

template <class... Args> class ObserverList {
  public:
    using Observer = std::function<void(Args...)>;

    std::uint64_t add(Observer observer) {
        std::lock_guard lock(mutex_);
        const auto id = ++lastId_;
        observers_.emplace_back(id, std::make_shared<Observer>(std::move(observer)));
        return id;
    }

    void remove(std::uint64_t id) {
        std::shared_ptr<Observer> removed; // released outside the lock
        std::lock_guard lock(mutex_);
        for (auto it = observers_.begin(); it != observers_.end(); ++it) {
            if (it->first == id) {
                removed = std::move(it->second);
                observers_.erase(it);
                return;
            }
        }
    }

    void notify(Args... args) const {
        std::vector<std::shared_ptr<Observer>> current;
        {
            std::lock_guard lock(mutex_);
            current.reserve(observers_.size());
            for (const auto& entry : observers_)
                current.push_back(entry.second);
        }
        for (const auto& observer : current)
            (*observer)(args...);
    }

    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return observers_.size();
    }

  private:
    mutable std::mutex mutex_;
    std::uint64_t lastId_ = 0;
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Observer>>> observers_;
};

} // namespace tessivane::platform
