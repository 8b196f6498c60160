/*
 * Implements the single-writer, single-reader log ring. push packs each record into one slot of
 * four atomic words. The slot's payload holds a count, up to eight message bytes, or the start of
 * a longer message copied into a separate word ring. A per-slot sequence, odd while the slot is
 * being written and even once it is done, guards each record. A reservation counter, published
 * before any word is overwritten, guards the word ring. read is called by the drain template and
 * rebuilds an owning entry. It returns false whenever either guard shows the data may have changed
 * while it was being copied.
 */
#include "audio_unit/EventLogRing.hpp"

#include <bit>
#include <cstring>

namespace tessivane::audio_unit {

namespace {

using Transport = model::HostTransportTriggerVariantsV2;

// Rounds a capacity up so that indexes can be masked: 0 and 1 give 1, and 5 gives 8.
std::size_t powerOfTwoAtLeast(std::size_t n) {
    return n <= 1 ? 1 : std::bit_ceil(n);
}

// Maps the transport ordinal that push packed into the header back to a transport: 1 gives
// Continue, 2 gives Stop, and any other value gives Start.
Transport transportOf(std::uint64_t ordinal) {
    switch (ordinal) {
    case 1:
        return Transport::Continue{};
    case 2:
        return Transport::Stop{};
    default:
        return Transport::Start{};
    }
}

// Copies n bytes, at most 8, into the low-addressed bytes of a word and leaves the rest zero.
std::uint64_t packBytes(const std::uint8_t* bytes, std::size_t n) {
    std::uint64_t word = 0;
    // An empty message may come with no storage at all: memcpy wants a pointer even for 0.
    if (n != 0) std::memcpy(&word, bytes, n);
    return word;
}

} // namespace

// The word ring counts 8-byte words: byteCapacity 20 gives (20+7)/8 = 3, which rounds up to 4
// words.
EventLogRing::EventLogRing(std::size_t recordCapacity, std::size_t byteCapacity)
    : slots_(new Slot[powerOfTwoAtLeast(recordCapacity)]),
      slotMask_(powerOfTwoAtLeast(recordCapacity) - 1),
      wordCount_(byteCapacity == 0 ? 0 : powerOfTwoAtLeast((byteCapacity + 7) / 8)) {
    if (wordCount_ > 0) {
        words_.reset(new std::atomic<std::uint64_t>[wordCount_]);
        for (std::size_t i = 0; i < wordCount_; ++i)
            words_[i].store(0, std::memory_order_relaxed);
    }
}

void EventLogRing::push(const EventLogRecord& record) noexcept {
    const std::span<const std::uint8_t> bytes = record.bytes;
    // A dropped or unsent message keeps only its head, inline.
    const std::size_t kept = record.keepsHeadOnly()
                                 ? std::min(bytes.size(), EventLogRecord::droppedHeadLength)
                                 : bytes.size();
    std::uint64_t payload = 0;
    if (record.isCount()) {
        payload = record.count;
    } else if (kept <= inlineBytes) {
        payload = packBytes(bytes.data(), kept);
    } else {
        const std::uint64_t words = (kept + 7) / 8;
        if (words > wordCount_) {
            // Longer than the byte ring can ever hold: the reader is told where it went
            // missing.
            lost_.fetch_add(1, std::memory_order_relaxed);
            push(EventLogRecord::leftOut(record.timestamp, 1));
            return;
        }
        // A message never wraps: when it would, it starts at the ring's beginning.
        std::uint64_t start = nextWord_;
        // Example with 8 words: nextWord_ 13 (offset 5) and a 4-word message give 5+4 > 8, so
        // start becomes (13|7)+1 = 16. Words 5 to 7 of that lap stay unused.
        if ((start & (wordCount_ - 1)) + words > wordCount_) start = (start | (wordCount_ - 1)) + 1;
        // Announce the words about to be written before writing them, so that a reader
        // that copied them can tell whether they changed under it.
        wordsReserved_.store(start + words, std::memory_order_relaxed);
        // This fence orders the reservation before the word stores below, and it pairs with the
        // reader's acquire fence after its copy.
        std::atomic_thread_fence(std::memory_order_release);
        const std::size_t at = start & (wordCount_ - 1);
        std::size_t k = 0;
        for (std::uint64_t w = 0; w < words; ++w, k += 8) {
            words_[at + w].store(packBytes(bytes.data() + k, std::min<std::size_t>(8, kept - k)),
                                 std::memory_order_relaxed);
        }
        nextWord_ = start + words;
        // The payload keeps the unmasked word number so that the reader can compare it with
        // wordsReserved_.
        payload = start;
    }

    const std::uint64_t index = written_.load(std::memory_order_relaxed);
    Slot& slot = slots_[index & slotMask_];
    // The odd value marks the slot as being written, and the fence keeps the field stores from
    // becoming visible before that mark.
    slot.sequence.store(2 * index + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    slot.timestamp.store(static_cast<std::uint64_t>(record.timestamp), std::memory_order_relaxed);
    slot.header.store(std::uint64_t{static_cast<std::uint32_t>(bytes.size())} |
                          std::uint64_t{static_cast<std::uint8_t>(record.kind)} << 32 |
                          std::uint64_t{record.transport.ordinal()} << 40,
                      std::memory_order_relaxed);
    slot.payload.store(payload, std::memory_order_relaxed);
    // The even value publishes the finished record. written_ moves only after it, so drain's end
    // never covers a slot whose write has not finished.
    slot.sequence.store(2 * index + 2, std::memory_order_release);
    written_.store(index + 1, std::memory_order_release);
}

bool EventLogRing::read(std::uint64_t index, EventLogEntry& entry) {
    const Slot& slot = slots_[index & slotMask_];
    // Any other value means the slot is mid-write or already holds a later record (index plus the
    // slot count), so this record is gone.
    const std::uint64_t sequence = slot.sequence.load(std::memory_order_acquire);
    if (sequence != 2 * index + 2) return false;
    const auto timestamp =
        static_cast<std::int64_t>(slot.timestamp.load(std::memory_order_relaxed));
    const std::uint64_t header = slot.header.load(std::memory_order_relaxed);
    const std::uint64_t payload = slot.payload.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    // Re-reading the sequence after the fence catches a writer that began over this slot while its
    // fields were being copied.
    if (slot.sequence.load(std::memory_order_relaxed) != sequence) return false;

    const auto length = static_cast<std::uint32_t>(header);
    const auto kind = static_cast<EventLogRecord::Kind>((header >> 32) & 0xFF);
    switch (kind) {
    case EventLogRecord::Kind::host:
        entry = {timestamp, EventLogEntryVariants::Host{transportOf((header >> 40) & 0xFF)}};
        return true;
    case EventLogRecord::Kind::notProcessed:
        entry = {timestamp, EventLogEntryVariants::NotProcessed{payload}};
        return true;
    case EventLogRecord::Kind::notProcessedAfterEnd:
        entry = {timestamp, EventLogEntryVariants::NotProcessed{payload, true}};
        return true;
    case EventLogRecord::Kind::leftOut:
        entry = {timestamp, EventLogEntryVariants::LeftOut{payload}};
        return true;
    case EventLogRecord::Kind::delayedDropped:
        entry = {timestamp, EventLogEntryVariants::DelayedDropped{payload}};
        return true;
    default:
        break;
    }
    const bool headOnly =
        kind == EventLogRecord::Kind::dropped || kind == EventLogRecord::Kind::unsent;
    const std::size_t kept =
        headOnly ? std::min<std::size_t>(length, EventLogRecord::droppedHeadLength) : length;
    model::Bytes bytes(kept);
    if (kept <= inlineBytes) {
        if (kept != 0) std::memcpy(bytes.data(), &payload, kept);
    } else {
        // Without a word ring, push stores no long message, so such a record cannot be rebuilt.
        if (wordCount_ == 0) return false;
        const std::size_t at = payload & (wordCount_ - 1);
        for (std::size_t k = 0; k < kept; k += 8) {
            const std::uint64_t word = words_[at + k / 8].load(std::memory_order_relaxed);
            std::memcpy(bytes.data() + k, &word, std::min<std::size_t>(8, kept - k));
        }
        // The fence keeps the copy before the check. With 8 words, a message starting at word 16
        // stays intact until a reservation passes 24, when its first position is reused.
        std::atomic_thread_fence(std::memory_order_acquire);
        // Begun writing over the start of these words since: they may be torn.
        if (wordsReserved_.load(std::memory_order_relaxed) > payload + wordCount_) return false;
    }
    if (kind == EventLogRecord::Kind::dropped) {
        entry = {timestamp, EventLogEntryVariants::Dropped{std::move(bytes), length}};
    } else if (kind == EventLogRecord::Kind::unsent) {
        entry = {timestamp, EventLogEntryVariants::Unsent{std::move(bytes), length}};
    } else {
        entry = {timestamp, EventLogEntryVariants::MIDI{std::move(bytes)}};
    }
    return true;
}

} // namespace tessivane::audio_unit
