#pragma once
// Gathers the messages the unit sends during one cycle and writes them to the host's
// output sequence in time order. The unit sends in its own order (on-load, send-now,
// delayed, transport, then per input event), which is not always time order; LV2
// requires non-decreasing event times, so the cycle's messages are sorted (stably)
// first. Most cycles send in time order, though: given the host's sequence up front,
// messages go straight into it for as long as they arrive in order and inside the
// cycle; the first that does not moves what was written back into the reserved
// records, and the cycle ends as a sorted one.
//
// All storage is reserved by reserve() outside the render thread; the render-thread
// operations never allocate and never write past the host's buffer.

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/urid/urid.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tessivane::lv2 {

class MIDIOutputCollector {
  public:
    // Not real-time (instantiate): reserves the storage once; later calls with no larger
    // sizes keep it.
    void reserve(std::size_t maxMessages, std::size_t maxBytes);
    bool reserved() const { return !records_.empty(); }
    struct Capacity {
        std::size_t messages = 0;
        std::size_t bytes = 0; // of messages longer than four bytes, together
    };
    Capacity capacity() const { return {records_.size(), bytes_.size()}; }

    // Render thread. Starts a cycle; `eventBudget` is the number of bytes of events
    // (headers and padded bodies) the host's sequence can still take.
    void beginCycle(std::int64_t cycleStart, std::uint32_t frames, std::uint32_t eventBudget);
    // Render thread. Starts a cycle that writes into `seq` (whose body the caller has
    // started; `capacity` as for writeTo) while messages come in time order; writeTo
    // with the same arguments ends it.
    void beginCycle(std::int64_t cycleStart, std::uint32_t frames, LV2_Atom_Sequence& seq,
                    std::uint32_t capacity, LV2_URID midiEvent);

    // Render thread. false when the reserved storage or the host's budget cannot take
    // the message (nothing is kept then). An empty message is accepted and dropped.
    bool add(std::int64_t sampleTime, const std::uint8_t* bytes, std::size_t length) {
        return addShort(sampleTime, bytes, length) || addOther(sampleTime, bytes, length);
    }
    // Render thread. The busy path, inline: a message of 1 to 4 bytes, in order, written
    // straight into the host's sequence when there is room for it. false, with nothing
    // written, when it is not such a case (then add() decides).
    bool addShort(std::int64_t sampleTime, const std::uint8_t* bytes, std::size_t length) {
        if (length - 1 >= inlineBytes || shortRoom_ == 0 || sampleTime < lastTime_ ||
            sampleTime > directEnd_) {
            return false;
        }
        std::uint8_t* const at = directBody_ + seq_->atom.size;
        // Three eight-byte words: the time, the body's size and type, the padded body.
        const std::int64_t frames = sampleTime - cycleStart_;
        const std::uint64_t header = midiEventWord_ | length;
        std::uint64_t body = bytes[0];
        if (length > 1) body |= std::uint64_t{bytes[1]} << 8;
        if (length > 2) body |= std::uint64_t{bytes[2]} << 16;
        if (length > 3) body |= std::uint64_t{bytes[3]} << 24;
        std::memcpy(at, &frames, 8);
        std::memcpy(at + 8, &header, 8);
        std::memcpy(at + 16, &body, 8);
        seq_->atom.size += shortEventSize;
        lastTime_ = sampleTime;
        ++count_;
        budget_ -= shortEventSize;
        --shortRoom_;
        return true;
    }

    // Render thread. Appends the cycle's messages, ordered by time (stable), to a
    // sequence whose body the caller has started; `capacity` is the room, in bytes,
    // after `seq`'s atom header, counting the body already written.
    void writeTo(LV2_Atom_Sequence& seq, std::uint32_t capacity, LV2_URID midiEvent);

    std::size_t count() const { return count_; }

    // Whether a message of `length` could be taken by a cycle that starts with
    // `eventRoom` bytes free for events, that is, by any cycle with this output buffer.
    bool couldEverTake(std::size_t length, std::uint32_t eventRoom) const {
        return eventSize(length) <= eventRoom && (length <= inlineBytes || length <= bytes_.size());
    }

    // Bytes one message of `length` takes in a sequence.
    static std::uint32_t eventSize(std::size_t length) {
        return static_cast<std::uint32_t>(sizeof(LV2_Atom_Event) +
                                          lv2_atom_pad_size(static_cast<std::uint32_t>(length)));
    }

  private:
    // Messages of up to four bytes (all but system exclusive) travel inside their
    // record: no copy through the byte store on the busy path.
    static constexpr std::size_t inlineBytes = 4;
    // Bytes of a message of up to four bytes in a sequence.
    static constexpr std::uint32_t shortEventSize = sizeof(LV2_Atom_Event) + 8;
    static_assert(sizeof(LV2_Atom_Event) == 16 && offsetof(LV2_Atom_Event, body) == 8 &&
                      offsetof(LV2_Atom, size) == 0 && offsetof(LV2_Atom, type) == 4,
                  "addShort writes an event as three eight-byte words");
    struct Record {
        std::int64_t time;
        std::uint32_t length;
        union {
            std::uint8_t inlineData[inlineBytes];
            std::uint32_t offset; // into bytes_, for longer messages
        };
    };
    static_assert(inlineBytes <= 8, "a short message's padded body is eight bytes");

    // Writes one MIDI event (1 byte or more) at `at`, inside a sequence's body; returns
    // the bytes it takes. Inline: every message written to the host goes through here.
    static std::uint32_t writeEvent(std::uint8_t* at, std::int64_t frames, LV2_URID type,
                                    const std::uint8_t* bytes, std::uint32_t length) {
        auto* ev = reinterpret_cast<LV2_Atom_Event*>(at);
        ev->time.frames = frames;
        ev->body.type = type;
        ev->body.size = length;
        std::uint8_t* const body = at + sizeof(LV2_Atom_Event);
        if (length <= inlineBytes) {
            // The whole padded body, so that the padding is zeros too.
            std::uint8_t padded[8] = {bytes[0]};
            if (length > 1) padded[1] = bytes[1];
            if (length > 2) padded[2] = bytes[2];
            if (length > 3) padded[3] = bytes[3];
            std::memcpy(body, padded, sizeof padded);
        } else {
            std::memcpy(body, bytes, length);
        }
        return eventSize(length);
    }
    bool addOther(std::int64_t sampleTime, const std::uint8_t* bytes, std::size_t length);
    void sortByTime();
    void writeDirect(std::int64_t sampleTime, const std::uint8_t* bytes, std::uint32_t length);
    void moveDirectToRecords();
    // After a change of count_ or budget_: how many short messages the direct path can
    // still take.
    void updateShortRoom();

    std::vector<Record> records_;
    std::vector<Record> scratch_;
    std::vector<std::uint8_t> bytes_;
    std::size_t count_ = 0;
    std::size_t used_ = 0;
    std::int64_t cycleStart_ = 0;
    std::uint32_t frames_ = 0;
    std::uint32_t budget_ = 0;
    // Records so far are in non-decreasing time: nothing to sort.
    bool sorted_ = true;
    std::int64_t lastTime_ = 0;
    // Writing straight into seq_: the events from directStart_ on are this cycle's,
    // each at cycleStart_ plus its offset, in the order sent.
    LV2_Atom_Sequence* seq_ = nullptr;
    std::uint8_t* directBody_ = nullptr; // seq_'s body, where offsets count from
    std::uint32_t directStart_ = 0;
    std::int64_t directEnd_ = 0; // last sample time that goes straight in
    LV2_URID midiEvent_ = 0;
    // midiEvent_ as the type half of an atom header's eight bytes (the size is the other).
    std::uint64_t midiEventWord_ = 0;
    // Short messages that addShort can still write: 0 unless writing straight into seq_,
    // else as many as both the records and the budget still take.
    std::size_t shortRoom_ = 0;
};

} // namespace tessivane::lv2
