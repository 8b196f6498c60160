#pragma once
// The road of log records from the render thread to the editor: a ring of fixed-size
// records with a bounded ring of words beside it for messages longer than a record
// holds. One thread writes (the render thread), one reads (the editor's thread).
//
// Writing never allocates, never locks and never waits for the reader: it takes
// constant time per record plus one store per eight bytes of a long message, and
// overwrites the oldest records when the reader has not come (a closed editor). The
// reader checks every record and every long message it copies against what the writer
// has begun since (a sequence lock per record, a reservation count for the words), so
// an overwritten record is skipped, never read torn. The reader only ever wants the
// newest ones (the editor shows the last 100), so losing records older than those costs
// nothing; losing one among them (long messages overrunning the word ring between two
// drains) is handed on as a gap, so that the editor can say so.
//
// All storage is made by the constructor, off the render path.

#include "audio_unit/EventLogEntry.hpp"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace tessivane::audio_unit {

class EventLogRing {
  public:
    // Both capacities are rounded up to powers of two. `byteCapacity` 0: messages
    // longer than a record's inline bytes are not kept.
    EventLogRing(std::size_t recordCapacity, std::size_t byteCapacity);
    EventLogRing(const EventLogRing&) = delete;
    EventLogRing& operator=(const EventLogRing&) = delete;

    // Writer (render thread only). A message longer than the byte ring can ever hold
    // is not kept: it counts as lost.
    void push(const EventLogRecord& record) noexcept;

    // Reader (one thread). Hands the newest `limit` records not read yet to `sink` as
    // owning entries, oldest first, and returns how many entries it handed. Records
    // missing among them (overwritten before or while they were read, or too long to
    // keep) are handed as one LeftOut entry per run, in their place, at the time of the
    // entry after them (the last time known when none follows): whoever shows the
    // entries shows the gap, never a silent one.
    template <class Sink> std::size_t drain(std::size_t limit, Sink&& sink);

    // Records the reader skipped or that could not be kept (either thread; approximate
    // while the writer runs).
    std::uint64_t lost() const { return lost_.load(std::memory_order_relaxed); }

  private:
    static constexpr std::size_t inlineBytes = 8;
    struct Slot {
        // 2i+1 while record i is being written, 2i+2 once written.
        std::atomic<std::uint64_t> sequence{0};
        std::atomic<std::uint64_t> timestamp{0};
        // length (32 bits) | kind << 32 | transport ordinal << 40
        std::atomic<std::uint64_t> header{0};
        // the bytes themselves, or where they start in the word ring
        std::atomic<std::uint64_t> payload{0};
    };

    // Reader: the record written as number `index`, or nothing when it was overwritten.
    bool read(std::uint64_t index, EventLogEntry& entry);

    std::unique_ptr<Slot[]> slots_;
    std::size_t slotMask_;
    std::unique_ptr<std::atomic<std::uint64_t>[]> words_;
    std::size_t wordCount_; // 0 or a power of two

    // Writer side.
    alignas(64) std::atomic<std::uint64_t> written_{0}; // records begun
    std::atomic<std::uint64_t> wordsReserved_{0};       // words begun
    std::uint64_t nextWord_ = 0;                        // writer's own copy
    // Reader side.
    alignas(64) std::uint64_t read_ = 0;
    std::int64_t lastTimestamp_ = 0; // of the last entry handed
    alignas(64) std::atomic<std::uint64_t> lost_{0};
};

template <class Sink> std::size_t EventLogRing::drain(std::size_t limit, Sink&& sink) {
    using LeftOut = EventLogEntryVariants::LeftOut;
    const std::uint64_t end = written_.load(std::memory_order_acquire);
    std::uint64_t begin = read_;
    const std::uint64_t window = std::min<std::uint64_t>(limit, slotMask_ + 1);
    std::uint64_t skipped = 0;
    if (end - begin > window) {
        skipped = end - begin - window;
        lost_.fetch_add(skipped, std::memory_order_relaxed);
        begin = end - window;
    }
    // Records missing since the last entry handed, and when the last of them that said
    // its own time (a LeftOut the writer logged) happened.
    std::uint64_t gap = 0;
    std::optional<std::int64_t> gapTime;
    bool first = true;
    std::size_t handed = 0;
    const auto handGap = [&](std::int64_t timestamp) {
        // The records skipped as older than the window count only when they border a
        // gap: alone, they are older than anything handed and would not be shown.
        sink(EventLogEntry{timestamp, LeftOut{gap + (first ? skipped : 0)}});
        ++handed;
        gap = 0;
        gapTime.reset();
    };
    for (std::uint64_t i = begin; i < end; ++i) {
        EventLogEntry entry{0, EventLogEntryVariants::MIDI{}};
        if (!read(i, entry)) {
            lost_.fetch_add(1, std::memory_order_relaxed);
            ++gap;
            continue;
        }
        if (const auto* left = entry.variants.getIf<LeftOut>()) {
            gap += left->count;
            gapTime = entry.timestamp;
            continue;
        }
        if (gap > 0) handGap(entry.timestamp);
        first = false;
        lastTimestamp_ = entry.timestamp;
        sink(std::move(entry));
        ++handed;
    }
    if (gap > 0) handGap(gapTime.value_or(lastTimestamp_));
    read_ = end;
    return handed;
}

} // namespace tessivane::audio_unit
