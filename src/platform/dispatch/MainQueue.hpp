#pragma once
// Stand-in for the platform's main queue: async() from any thread, drained on the
// editor's thread (the "main thread" of the editor). While nobody drains it (no editor
// open) it must not grow without bound, so two kinds of post are bounded:
//   - log posts (postLog) keep only the newest `logCapacity` of each channel, so a
//     reopened editor shows the latest events;
//   - a coalescing post (postCoalesced) with a key replaces a pending post of that key
//     (a pending rule reload is run once).
// Every other post is kept and run in order.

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

    explicit MainQueue(std::size_t logCapacity = 100) : logCapacity_(logCapacity) {}
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;

    // Any thread.
    void async(Block block);
    // Any thread. Posts of one channel beyond `logCapacity` drop their oldest pending post.
    void postLog(int channel, Block block);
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
        std::uint64_t seq;
        int logChannel; // -1: not a log post
        std::string key; // empty: not coalescing
        Block block;
    };
    void dropOldestLog(int channel);

    mutable std::mutex mutex_;
    std::deque<Item> items_;
    std::uint64_t nextSeq_ = 0;
    std::size_t logCapacity_;
    std::thread::id mainThread_ = std::this_thread::get_id();
};

// The process's main queue. Every editor of one process runs on the host's one UI
// thread, so they share it.
MainQueue& mainQueue();

} // namespace tessivane::platform
