#include "lv2/MIDIOutputCollector.hpp"

#include <algorithm>
#include <cstring>

namespace tessivane::lv2 {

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
}

bool MIDIOutputCollector::add(std::int64_t sampleTime, const std::uint8_t* bytes,
                              std::size_t length) {
    if (length == 0) {
        return true; // an empty message means nothing to a host
    }
    const std::uint32_t need = eventSize(length);
    if (count_ >= records_.size() || need > budget_) {
        return false;
    }
    Record& r = records_[count_];
    r.time = sampleTime;
    r.length = static_cast<std::uint32_t>(length);
    if (length <= kInlineBytes) {
        r.offset = 0;
        for (std::size_t i = 0; i < length; ++i) {
            r.inlineBytes[i] = bytes[i];
        }
    } else {
        if (length > bytes_.size() - used_) {
            return false;
        }
        std::memcpy(bytes_.data() + used_, bytes, length);
        r.offset = static_cast<std::uint32_t>(used_);
        used_ += length;
    }
    ++count_;
    budget_ -= need;
    return true;
}

// Bottom-up merge sort into the reserved scratch: stable, no allocation (unlike
// std::stable_sort, which asks for a temporary buffer). Most cycles are already in
// order and return after the first scan.
void MIDIOutputCollector::sortByTime() {
    const std::size_t n = count_;
    bool sorted = true;
    for (std::size_t i = 1; i < n && sorted; ++i) {
        sorted = records_[i - 1].time <= records_[i].time;
    }
    if (sorted) {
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
    if (from != records_.data()) {
        std::copy(from, from + n, records_.data());
    }
}

void MIDIOutputCollector::writeTo(LV2_Atom_Sequence& seq, std::uint32_t capacity,
                                  LV2_URID midiEvent) {
    sortByTime();
    const std::int64_t lastFrame = frames_ > 0 ? static_cast<std::int64_t>(frames_) - 1 : 0;
    for (std::size_t i = 0; i < count_; ++i) {
        const Record& r = records_[i];
        const std::uint32_t need = eventSize(r.length);
        // Budgeted in add(); checked again because a write past the host's buffer
        // would corrupt the host.
        if (seq.atom.size + need > capacity) {
            break;
        }
        auto* ev = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<std::uint8_t*>(&seq.body) +
                                                     seq.atom.size);
        ev->time.frames = std::clamp<std::int64_t>(r.time - cycleStart_, 0, lastFrame);
        ev->body.type = midiEvent;
        ev->body.size = r.length;
        auto* body = static_cast<std::uint8_t*>(LV2_ATOM_BODY(&ev->body));
        if (r.length <= kInlineBytes) {
            // The whole padded body, so that the padding is zeros too.
            std::uint64_t word = 0;
            std::memcpy(&word, r.inlineBytes, kInlineBytes);
            std::memcpy(body, &word, sizeof word);
        } else {
            std::memcpy(body, bytes_.data() + r.offset, r.length);
        }
        seq.atom.size += need;
    }
    count_ = 0;
    used_ = 0;
}

} // namespace tessivane::lv2
