#include "engine/InstantMessageQueue.hpp"

#include <algorithm>
#include <cstring>

namespace tessivane::engine {

namespace {

static_assert((InstantMessageQueue::byteCapacity & (InstantMessageQueue::byteCapacity - 1)) == 0);
static_assert((InstantMessageQueue::messageCapacity & (InstantMessageQueue::messageCapacity - 1)) ==
              0);

constexpr std::size_t byteMask = InstantMessageQueue::byteCapacity - 1;
constexpr std::size_t messageMask = InstantMessageQueue::messageCapacity - 1;

} // namespace

// Default-initialised on purpose: a page nobody writes is never made resident.
InstantMessageQueue::InstantMessageQueue()
    : bytes_(new Byte[byteCapacity]), lengths_(new std::uint32_t[messageCapacity]),
      takenBytes_(new Byte[byteCapacity]), takenEnds_(new std::uint32_t[messageCapacity]) {}

bool InstantMessageQueue::push(MessageList list) noexcept {
    std::size_t size = 0;
    for (MessageBytes m : list)
        size += m.size();
    const std::uint64_t pushed = pushedMessages_.load(std::memory_order_relaxed);
    // The render thread only ever gives room back: a stale view is merely cautious.
    const std::uint64_t takenMessages = takenMessages_.load(std::memory_order_acquire);
    const std::uint64_t takenBytes = takenBytesCount_.load(std::memory_order_acquire);
    if (list.size() > messageCapacity - (pushed - takenMessages) ||
        size > byteCapacity - (pushedBytes_ - takenBytes))
        return false;
    std::uint64_t at = pushedBytes_;
    std::uint64_t message = pushed;
    for (MessageBytes m : list) {
        // Copied in at most two runs, around the ring's end.
        const std::size_t start = at & byteMask;
        const std::size_t first = std::min(m.size(), byteCapacity - start);
        if (first > 0) std::memcpy(&bytes_[start], m.data(), first);
        if (m.size() > first) std::memcpy(&bytes_[0], m.data() + first, m.size() - first);
        at += m.size();
        lengths_[message++ & messageMask] = static_cast<std::uint32_t>(m.size());
    }
    pushedBytes_ = at;
    // Release: the render thread that sees the count sees the bytes and lengths.
    pushedMessages_.store(message, std::memory_order_release);
    return true;
}

MessageList InstantMessageQueue::take() noexcept {
    const std::uint64_t pushed = pushedMessages_.load(std::memory_order_acquire);
    const std::uint64_t first = takenMessages_.load(std::memory_order_relaxed);
    std::uint64_t at = takenBytesCount_.load(std::memory_order_relaxed);
    std::uint32_t laid = 0;
    for (std::uint64_t message = first; message < pushed; ++message) {
        const std::uint32_t length = lengths_[message & messageMask];
        const std::size_t start = at & byteMask;
        const std::size_t run = std::min<std::size_t>(length, byteCapacity - start);
        if (run > 0) std::memcpy(&takenBytes_[laid], &bytes_[start], run);
        if (length > run) std::memcpy(&takenBytes_[laid + run], &bytes_[0], length - run);
        at += length;
        laid += length;
        takenEnds_[message - first] = laid;
    }
    // The room goes back only now that the bytes are out of the ring.
    takenBytesCount_.store(at, std::memory_order_release);
    takenMessages_.store(pushed, std::memory_order_release);
    return MessageList(takenBytes_.get(), takenEnds_.get(),
                       static_cast<std::size_t>(pushed - first));
}

} // namespace tessivane::engine
