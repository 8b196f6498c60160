/*
 * Runs posted blocks in order on the draining thread. Every method takes the one mutex, and drain
 * swaps the pending items out under it so that blocks run unlocked.
 */
#include "MainQueue.hpp"

#include <algorithm>

namespace tessivane::platform {

void MainQueue::async(Block block) {
    std::lock_guard lock(mutex_);
    items_.push_back(Item{{}, std::move(block)});
}

void MainQueue::postCoalesced(const std::string& key, Block block) {
    std::lock_guard lock(mutex_);
    // A keyed post takes over the pending block of the same key in place, so its turn among other
    // posts stays that of the first post.
    auto same =
        std::find_if(items_.begin(), items_.end(), [&](const Item& i) { return i.key == key; });
    if (same != items_.end()) {
        same->block = std::move(block);
        return;
    }
    items_.push_back(Item{key, std::move(block)});
}

std::size_t MainQueue::drain() {
    std::deque<Item> batch;
    {
        std::lock_guard lock(mutex_);
        // Swapping leaves items_ empty, so blocks posted while this batch runs wait for the next
        // drain.
        batch.swap(items_);
    }
    for (auto& item : batch)
        item.block();
    return batch.size();
}

void MainQueue::setMainThread(std::thread::id id) {
    std::lock_guard lock(mutex_);
    mainThread_ = id;
}

bool MainQueue::isMainThread() const {
    std::lock_guard lock(mutex_);
    return mainThread_ == std::this_thread::get_id();
}

std::size_t MainQueue::pending() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

MainQueue& mainQueue() {
    static MainQueue queue;
    return queue;
}

} // namespace tessivane::platform
