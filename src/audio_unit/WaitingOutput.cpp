/*
 * Records and bytes each fill from the front. push appends at both tails, and pop advances both
 * heads and resets all four indices once nothing waits. compact slides the waiting part back to
 * index zero when push finds either array full at its end.
 */
#include "audio_unit/WaitingOutput.hpp"

#include <cstring>

namespace tessivane::audio_unit {

void WaitingOutput::reserve(std::size_t messages, std::size_t bytes) {
    clear();
    if (messages > messageCapacity_) {
        records_.reset(new Record[messages]);
        messageCapacity_ = messages;
    }
    if (bytes > byteCapacity_) {
        bytes_.reset(new std::uint8_t[bytes]);
        byteCapacity_ = bytes;
    }
}

void WaitingOutput::push(std::uint8_t cable, std::span<const std::uint8_t> message) {
    // Example: with 4 record slots, head 2 and tail 4, compact moves the two waiting records to
    // slots 0 and 1, and this message lands in slot 2.
    if (tail_ == messageCapacity_ || message.size() > byteCapacity_ - byteTail_) compact();
    if (!message.empty()) std::memcpy(bytes_.get() + byteTail_, message.data(), message.size());
    records_[tail_++] = {byteTail_, static_cast<std::uint32_t>(message.size()), cable};
    byteTail_ += message.size();
}

void WaitingOutput::pop() {
    const Record& r = records_[head_++];
    byteHead_ = r.offset + r.length;
    if (head_ == tail_) clear();
}

void WaitingOutput::compact() {
    if (head_ == 0 && byteHead_ == 0) return;
    std::memmove(bytes_.get(), bytes_.get() + byteHead_, byteTail_ - byteHead_);
    for (std::size_t i = head_; i < tail_; ++i) {
        Record r = records_[i];
        r.offset -= byteHead_;
        records_[i - head_] = r;
    }
    tail_ -= head_;
    byteTail_ -= byteHead_;
    head_ = 0;
    byteHead_ = 0;
}

} // namespace tessivane::audio_unit
