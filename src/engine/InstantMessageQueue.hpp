#pragma once
// The send-now messages on their way from the editor to the render thread: a bounded
// ring with one producer at a time (callers keep producers apart with a lock the render
// thread never takes) and the render thread as its only consumer. Neither side waits
// for the other: a push that does not fit is refused whole, and the render thread takes
// everything pushed so far in one go, as one message list.
//
// All storage is allocated at construction (untouched pages cost no memory until a
// message needs them); nothing allocates or frees afterwards.

#include "engine/MessageList.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tessivane::engine {

class InstantMessageQueue {
  public:
    // Bytes and messages that may wait at once: room for thousands of presses of "Send"
    // between two render cycles, and for a system-exclusive message of up to a megabyte.
    static constexpr std::size_t byteCapacity = std::size_t{1} << 20;
    static constexpr std::size_t messageCapacity = 4096;

    InstantMessageQueue();
    InstantMessageQueue(const InstantMessageQueue&) = delete;
    InstantMessageQueue& operator=(const InstantMessageQueue&) = delete;

    // Producer, one at a time: appends every message of `list`, after those already
    // waiting; false, with nothing appended, when they do not all fit.
    bool push(MessageList list) noexcept;
    // Any thread: whether `list` fits an empty queue, that is, whether a push of it can
    // ever succeed.
    static bool couldEverHold(MessageList list) noexcept {
        std::size_t size = 0;
        for (MessageBytes m : list)
            size += m.size();
        return list.size() <= messageCapacity && size <= byteCapacity;
    }

    // Render thread: everything pushed so far, in push order, as one list; the queue is
    // then empty. The list stays valid until the next take().
    MessageList take() noexcept;

    // Any thread: messages pushed and not yet taken (a moment's view).
    std::size_t waitingMessages() const noexcept {
        return static_cast<std::size_t>(pushedMessages_.load(std::memory_order_acquire) -
                                        takenMessages_.load(std::memory_order_acquire));
    }

  private:
    // The ring: bytes end to end (wrapping) and each message's length.
    std::unique_ptr<Byte[]> bytes_;
    std::unique_ptr<std::uint32_t[]> lengths_;
    // Where take() lays the messages out straight for the send function.
    std::unique_ptr<Byte[]> takenBytes_;
    std::unique_ptr<std::uint32_t[]> takenEnds_;

    // Counts since construction. The producer publishes a push by pushedMessages_; the
    // render thread gives room back by takenBytes_ and takenMessages_.
    std::atomic<std::uint64_t> pushedMessages_{0};
    std::atomic<std::uint64_t> takenBytesCount_{0};
    std::atomic<std::uint64_t> takenMessages_{0};
    std::uint64_t pushedBytes_ = 0; // producer only
};

} // namespace tessivane::engine
