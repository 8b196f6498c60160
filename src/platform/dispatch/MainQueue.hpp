#pragma once
// Stand-in for the platform's main queue: async() from any thread, drained on the
// editor's thread (the "main thread" of the editor). While nobody drains it (no editor
// open) it must not grow without bound, so a coalescing post (postCoalesced) with a key
// replaces a pending post of that key (a pending rule reload is run once). Every other
// post is kept and run in order. The render thread never posts here: log records travel
// through each unit's own ring (audio_unit/EventLogRing), which takes no lock.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tessivane::platform {

class MainQueue {
  public:
    using Block = std::function<void()>;

    MainQueue() = default;
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;

    // Any thread.
    void async(Block block);
    // Any thread. A pending post with the same key is replaced, keeping its place.
    void postCoalesced(const std::string& key, Block block);

    // Main thread: runs everything posted so far, in order. Posts made while draining
    // run in a later drain. Returns the number of blocks run.
    std::size_t drain();

    // The thread that drains; set by the editor (or a test) before the first drain.
    void setMainThread(std::thread::id id);
    bool isMainThread() const;

    std::size_t pending() const;

  private:
    struct Item {
        std::string key; // empty: not coalescing
        Block block;
    };
    mutable std::mutex mutex_;
    std::deque<Item> items_;
    std::thread::id mainThread_ = std::this_thread::get_id();
};

// The process's main queue. Every editor of one process runs on the host's one UI
// thread, so they share it.
MainQueue& mainQueue();

} // namespace tessivane::platform
