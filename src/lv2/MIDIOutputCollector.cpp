/*
 * Holds one cycle's outgoing MIDI, either written straight into the host's sequence or kept in
 * reserved records, and writes it out in time order. A cycle starts with beginCycle, takes
 * messages through add, and must end with writeTo. Messages longer than inlineBytes keep their
 * bytes in bytes_ at their record's offset; shorter ones stay inside the record. Both paths share
 * count_, used_ and budget_, so moveDirectToRecords can switch from one to the other without
 * losing anything.
 */
#include "lv2/MIDIOutputCollector.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tessivane::lv2 {

// Storage only grows. scratch_ matches records_ in size because sortByTime merges all count_
// records into it.
void MIDIOutputCollector::reserve(std::size_t maxMessages, std::size_t maxBytes) {
    if (records_.size() < maxMessages) {
        records_.resize(maxMessages);
        scratch_.resize(maxMessages);
    }
    if (bytes_.size() < maxBytes) {
        bytes_.resize(maxBytes);
    }
    count_ = 0;
    used_ = 0;
}

void MIDIOutputCollector::beginCycle(std::int64_t cycleStart, std::uint32_t frames,
                                     std::uint32_t eventBudget) {
    count_ = 0;
    used_ = 0;
    cycleStart_ = cycleStart;
    frames_ = frames;
    budget_ = eventBudget;
    sorted_ = true;
    // Set to the smallest time so that the first message of a cycle never clears sorted_.
    lastTime_ = std::numeric_limits<std::int64_t>::min();
    seq_ = nullptr;
    shortRoom_ = 0;
}

void MIDIOutputCollector::updateShortRoom() {
    // Each short message takes shortEventSize (24) bytes. With 100 bytes of budget and 10 free
    // records, 4 fit.
    shortRoom_ = seq_ == nullptr
                     ? 0
                     : std::min<std::size_t>(records_.size() - count_, budget_ / shortEventSize);
}

void MIDIOutputCollector::beginCycle(std::int64_t cycleStart, std::uint32_t frames,
                                     LV2_Atom_Sequence& seq, std::uint32_t capacity,
                                     LV2_URID midiEvent) {
    // The budget is the room left after the body the caller already wrote. For example, capacity
    // 1024 with an atom size of 16 leaves 1008 bytes.
    beginCycle(cycleStart, frames, capacity > seq.atom.size ? capacity - seq.atom.size : 0);
    seq_ = &seq;
    directBody_ = reinterpret_cast<std::uint8_t*>(&seq.body);
    // Events from this point on are this cycle's; moveDirectToRecords cuts the sequence back to
    // here.
    directStart_ = seq.atom.size;
    midiEvent_ = midiEvent;
    midiEventWord_ = std::uint64_t{midiEvent} << 32;
    // Only times inside the cycle: their offsets give the times back unchanged, should
    // a later message force a sort.
    lastTime_ = cycleStart;
    const std::int64_t lastFrame = frames > 0 ? static_cast<std::int64_t>(frames) - 1 : 0;
    // Saturates instead of wrapping, so a cycle near the end of the 64-bit timeline still has a
    // usable upper bound.
    if (__builtin_add_overflow(cycleStart, lastFrame, &directEnd_)) {
        directEnd_ = std::numeric_limits<std::int64_t>::max();
    }
    updateShortRoom();
}

bool MIDIOutputCollector::addOther(std::int64_t sampleTime, const std::uint8_t* bytes,
                                   std::size_t length) {
    if (length == 0) {
        return true; // an empty message means nothing to a host
    }
    const std::uint32_t need = eventSize(length);
    // The reserved storage is counted in the direct path too, so that a cycle refuses
    // the same messages whichever way it goes.
    if (count_ >= records_.size() || need > budget_ ||
        (length > inlineBytes && length > bytes_.size() - used_)) {
        // Nothing has been kept, so count_, used_ and budget_ are unchanged by a refusal.
        return false;
    }
    if (seq_ != nullptr) {
        if (sampleTime >= lastTime_ && sampleTime <= directEnd_) {
            writeDirect(sampleTime, bytes, static_cast<std::uint32_t>(length));
            lastTime_ = sampleTime;
            // Counted even though bytes_ is not written, so the byte-store check refuses the same
            // messages as the records path would.
            if (length > inlineBytes) {
                used_ += length;
            }
            ++count_;
            budget_ -= need;
            updateShortRoom();
            return true;
        }
        // The message is out of order or outside the cycle. Everything written directly moves to
        // records, and the direct path ends for this cycle.
        moveDirectToRecords();
    }
    // After the move, lastTime_ still holds the last direct time, so an earlier message correctly
    // marks the records unsorted.
    if (sampleTime < lastTime_) {
        sorted_ = false;
    }
    lastTime_ = sampleTime;
    Record& r = records_[count_];
    r.time = sampleTime;
    r.length = static_cast<std::uint32_t>(length);
    if (length <= inlineBytes) {
        r.offset = 0;
        for (std::size_t i = 0; i < length; ++i) {
            r.inlineData[i] = bytes[i];
        }
    } else {
        std::memcpy(bytes_.data() + used_, bytes, length);
        r.offset = static_cast<std::uint32_t>(used_);
        used_ += length;
    }
    ++count_;
    budget_ -= need;
    return true;
}

void MIDIOutputCollector::writeDirect(std::int64_t sampleTime, const std::uint8_t* bytes,
                                      std::uint32_t length) {
    // sampleTime lies within lastTime_ and directEnd_, so the offset is between 0 and frames - 1.
    seq_->atom.size += writeEvent(directBody_ + seq_->atom.size, sampleTime - cycleStart_,
                                  midiEvent_, bytes, length);
}

// The messages written straight in become records again, in the order sent, and leave
// the host's sequence; they were in order, so the records stay sorted.
void MIDIOutputCollector::moveDirectToRecords() {
    const auto* at = reinterpret_cast<const std::uint8_t*>(&seq_->body) + directStart_;
    const auto* end = reinterpret_cast<const std::uint8_t*>(&seq_->body) + seq_->atom.size;
    std::size_t n = 0;
    used_ = 0;
    // Each event here was written by addShort or writeDirect and takes eventSize of its length, so
    // this stride walks exactly those events.
    while (at < end) {
        const auto* ev = reinterpret_cast<const LV2_Atom_Event*>(at);
        const auto* body = static_cast<const std::uint8_t*>(LV2_ATOM_BODY_CONST(&ev->body));
        Record& r = records_[n++];
        r.time = cycleStart_ + ev->time.frames;
        r.length = ev->body.size;
        if (r.length <= inlineBytes) {
            r.offset = 0;
            std::memcpy(r.inlineData, body, r.length);
        } else {
            std::memcpy(bytes_.data() + used_, body, r.length);
            r.offset = static_cast<std::uint32_t>(used_);
            used_ += r.length;
        }
        at += eventSize(r.length);
    }
    // Cuts the sequence back to what the caller wrote before beginCycle.
    seq_->atom.size = directStart_;
    seq_ = nullptr;
    shortRoom_ = 0;
    sorted_ = true;
}

// Bottom-up merge sort into the reserved scratch: stable, no allocation (unlike
// std::stable_sort, which asks for a temporary buffer). A cycle whose messages came
// in order returns at once.
void MIDIOutputCollector::sortByTime() {
    const std::size_t n = count_;
    if (sorted_) {
        return;
    }
    Record* from = records_.data();
    Record* to = scratch_.data();
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, n);
            const std::size_t hi = std::min(lo + 2 * width, n);
            std::size_t a = lo;
            std::size_t b = mid;
            std::size_t k = lo;
            while (a < mid && b < hi) {
                // Strict less-than takes the left run's record on equal times, which keeps
                // equal-time messages in the order sent.
                to[k++] = (from[b].time < from[a].time) ? from[b++] : from[a++];
            }
            while (a < mid) {
                to[k++] = from[a++];
            }
            while (b < hi) {
                to[k++] = from[b++];
            }
        }
        std::swap(from, to);
    }
    // After an odd number of passes the result lies in scratch_. For example, n = 5 takes passes
    // of width 1, 2 and 4, so the result is copied back.
    if (from != records_.data()) {
        std::copy(from, from + n, records_.data());
    }
}

void MIDIOutputCollector::writeTo(LV2_Atom_Sequence& seq, std::uint32_t capacity,
                                  LV2_URID midiEvent) {
    if (seq_ != nullptr) {
        // Everything went straight in.
        seq_ = nullptr;
        shortRoom_ = 0;
        count_ = 0;
        used_ = 0;
        return;
    }
    sortByTime();
    // Record times outside the cycle go to its first or last frame. A cycle of zero frames puts
    // every message at offset 0.
    const std::int64_t lastFrame = frames_ > 0 ? static_cast<std::int64_t>(frames_) - 1 : 0;
    for (std::size_t i = 0; i < count_; ++i) {
        const Record& r = records_[i];
        const std::uint32_t need = eventSize(r.length);
        // Budgeted in add(); checked again because a write past the host's buffer
        // would corrupt the host.
        if (seq.atom.size + need > capacity) {
            // Stopping at the first message that does not fit keeps what was written a
            // time-ordered prefix; the remaining messages are dropped.
            break;
        }
        seq.atom.size +=
            writeEvent(reinterpret_cast<std::uint8_t*>(&seq.body) + seq.atom.size,
                       std::clamp<std::int64_t>(r.time - cycleStart_, 0, lastFrame), midiEvent,
                       r.length <= inlineBytes ? r.inlineData : bytes_.data() + r.offset, r.length);
    }
    count_ = 0;
    used_ = 0;
}

} // namespace tessivane::lv2
