#pragma once
// Messages that met a full host output and wait for the next cycle, in the order they
// were sent: a fixed-capacity queue of records and bytes. The unit puts a message here
// when the output answers that this cycle has no more room, and every later message of
// that cycle behind it, so that nothing overtakes; the next cycle offers them first, at
// its first frame.
//
// Threads: reserve() off the render thread while no cycle runs; the rest on the render
// thread only. Nothing but reserve() allocates.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace tessivane::audio_unit {

class WaitingOutput {
  public:
    // What a unit that nobody sizes can hold: a busy cycle of short messages, or some
    // system exclusive (the LV2 plug-in sizes it as its cycle storage).
    static constexpr std::size_t defaultMessages = 4096;
    static constexpr std::size_t defaultBytes = 64 * 1024;

    WaitingOutput() { reserve(defaultMessages, defaultBytes); }
    WaitingOutput(const WaitingOutput&) = delete;
    WaitingOutput& operator=(const WaitingOutput&) = delete;

    // Off the render thread, while no cycle runs: room for `messages` messages of
    // `bytes` bytes together; what waits is dropped. Never smaller than what it holds.
    void reserve(std::size_t messages, std::size_t bytes);
    std::size_t messageCapacity() const { return messageCapacity_; }
    std::size_t byteCapacity() const { return byteCapacity_; }

    // One load: emptied, the queue always starts again at the front (see pop).
    bool empty() const { return tail_ == 0; }
    std::size_t size() const { return tail_ - head_; }

    // Whether a message of `length` bytes could wait at all (with nothing else waiting).
    bool couldEverHold(std::size_t length) const { return length <= byteCapacity_; }
    // Whether `messages` more messages of `bytes` bytes together fit beside those waiting.
    bool hasRoomFor(std::size_t messages, std::size_t bytes) const {
        return messages <= messageCapacity_ - size() &&
               bytes <= byteCapacity_ - (byteTail_ - byteHead_);
    }
    // Appends one message; the caller made sure of the room (hasRoomFor).
    void push(std::uint8_t cable, std::span<const std::uint8_t> message);

    struct Message {
        std::uint8_t cable;
        std::span<const std::uint8_t> bytes;
    };
    // The oldest waiting message (not empty()); valid until the next push or pop.
    Message front() const {
        const Record& r = records_[head_];
        return {r.cable, {bytes_.get() + r.offset, r.length}};
    }
    void pop();
    void clear() { head_ = tail_ = byteHead_ = byteTail_ = 0; }

  private:
    struct Record {
        std::size_t offset;
        std::uint32_t length;
        std::uint8_t cable;
    };
    // Moves what waits to the start of the storage, so that the room freed by pops
    // before it can be used again.
    void compact();

    // Default-initialised on purpose: pages nobody writes are never made resident.
    std::unique_ptr<Record[]> records_;
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t messageCapacity_ = 0;
    std::size_t byteCapacity_ = 0;
    // Waiting: records [head_, tail_), their bytes [byteHead_, byteTail_), in order.
    std::size_t head_ = 0;
    std::size_t tail_ = 0;
    std::size_t byteHead_ = 0;
    std::size_t byteTail_ = 0;
};

} // namespace tessivane::audio_unit
