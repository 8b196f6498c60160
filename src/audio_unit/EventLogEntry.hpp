#pragma once
// One record of what the unit received or sent: made on the render thread, copied to
// the editor through the main queue, shown by the log panel.

#include "model/Rule.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <tuple>
#include <vector>

namespace tessivane::audio_unit {

struct EventLogEntryVariantsCases {
    // A change of the host's transport as the unit classified it.
    struct Host {
        model::HostTransportTriggerVariantsV2 transport;
        auto fields() const { return std::tie(transport); }
        bool operator==(const Host&) const = default;
    };
    // One MIDI message, status byte first; may be empty (a forwarded event of length 0).
    struct MIDI {
        model::Bytes bytes;
        auto fields() const { return std::tie(bytes); }
        bool operator==(const MIDI&) const = default;
    };
    // A message that was not sent because it is longer than the host's output can take
    // in any cycle: its first bytes and its whole length.
    struct Dropped {
        model::Bytes bytes;
        std::uint64_t length = 0;
        auto fields() const { return std::tie(bytes, length); }
        bool operator==(const Dropped&) const = default;
    };
    // A message the output refused when no more could wait for a later cycle (or for
    // another failure of the output): its first bytes and its whole length. The cycle
    // ended with it: nothing after it was sent.
    struct Unsent {
        model::Bytes bytes;
        std::uint64_t length = 0;
        auto fields() const { return std::tie(bytes, length); }
        bool operator==(const Unsent&) const = default;
    };
    // Incoming events of one cycle that were not processed: beyond what a cycle can
    // hold, or, with `cycleEnded`, after a failing send had ended the cycle.
    struct NotProcessed {
        std::uint64_t count = 0;
        bool cycleEnded = false;
        // Hashed by the count alone (equal entries still hash alike).
        auto fields() const { return std::tie(count); }
        bool operator==(const NotProcessed&) const = default;
    };
    // Records the log itself lost (its ring overflowed between two drains), shown where
    // they are missing.
    struct LeftOut {
        std::uint64_t count = 0;
        auto fields() const { return std::tie(count); }
        bool operator==(const LeftOut&) const = default;
    };
    // Delayed messages dropped in one cycle because the queue of delayed messages was
    // full: each time, the earliest waiting one made room for a new one.
    struct DelayedDropped {
        std::uint64_t count = 0;
        auto fields() const { return std::tie(count); }
        bool operator==(const DelayedDropped&) const = default;
    };
};
struct EventLogEntryVariants
    : EventLogEntryVariantsCases,
      model::TaggedUnion<EventLogEntryVariantsCases::Host, EventLogEntryVariantsCases::MIDI,
                         EventLogEntryVariantsCases::Dropped, EventLogEntryVariantsCases::Unsent,
                         EventLogEntryVariantsCases::NotProcessed,
                         EventLogEntryVariantsCases::LeftOut,
                         EventLogEntryVariantsCases::DelayedDropped> {
    using TaggedUnion::TaggedUnion;
};

struct EventLogEntry {
    std::int64_t timestamp;
    EventLogEntryVariants variants;
    auto fields() const { return std::tie(timestamp, variants); }
    bool operator==(const EventLogEntry&) const = default;
};

// A record as the render thread hands it to a log callback: the same content as an
// EventLogEntry, but over bytes it does not own, so that making one allocates nothing.
// Valid during the call only; entry() makes the owning copy.
struct EventLogRecord {
    enum class Kind : std::uint8_t {
        host,
        midi,
        dropped,
        unsent,
        notProcessed,
        leftOut,
        delayedDropped,
        notProcessedAfterEnd
    };

    std::int64_t timestamp = 0;
    Kind kind = Kind::midi;
    model::HostTransportTriggerVariantsV2 transport = // Host
        model::HostTransportTriggerVariantsV2::Start{};
    std::span<const std::uint8_t> bytes; // MIDI, Dropped and Unsent (the whole message)
    std::uint64_t count = 0;             // NotProcessed, LeftOut, DelayedDropped

    static EventLogRecord host(std::int64_t t, model::HostTransportTriggerVariantsV2 kind) {
        return {t, Kind::host, kind, {}};
    }
    static EventLogRecord midi(std::int64_t t, std::span<const std::uint8_t> message) {
        return {t, Kind::midi, model::HostTransportTriggerVariantsV2::Start{}, message};
    }
    static EventLogRecord dropped(std::int64_t t, std::span<const std::uint8_t> message) {
        return {t, Kind::dropped, model::HostTransportTriggerVariantsV2::Start{}, message};
    }
    static EventLogRecord unsent(std::int64_t t, std::span<const std::uint8_t> message) {
        return {t, Kind::unsent, model::HostTransportTriggerVariantsV2::Start{}, message};
    }
    static EventLogRecord notProcessed(std::int64_t t, std::uint64_t events,
                                       bool cycleEnded = false) {
        return {t,
                cycleEnded ? Kind::notProcessedAfterEnd : Kind::notProcessed,
                model::HostTransportTriggerVariantsV2::Start{},
                {},
                events};
    }
    static EventLogRecord leftOut(std::int64_t t, std::uint64_t records) {
        return {t, Kind::leftOut, model::HostTransportTriggerVariantsV2::Start{}, {}, records};
    }
    static EventLogRecord delayedDropped(std::int64_t t, std::uint64_t messages) {
        return {
            t, Kind::delayedDropped, model::HostTransportTriggerVariantsV2::Start{}, {}, messages};
    }
    // Whether the record carries a count, not bytes.
    bool isCount() const {
        return kind == Kind::notProcessed || kind == Kind::notProcessedAfterEnd ||
               kind == Kind::leftOut || kind == Kind::delayedDropped;
    }

    // How many of a dropped or unsent message's bytes its entry keeps.
    static constexpr std::size_t droppedHeadLength = 8;
    // Whether the entry keeps only the head of the message (Dropped, Unsent).
    bool keepsHeadOnly() const { return kind == Kind::dropped || kind == Kind::unsent; }

    EventLogEntry entry() const {
        const auto head = [this] {
            return model::Bytes(bytes.begin(),
                                bytes.begin() +
                                    std::ptrdiff_t(std::min(bytes.size(), droppedHeadLength)));
        };
        switch (kind) {
        case Kind::host:
            return {timestamp, EventLogEntryVariants::Host{transport}};
        case Kind::dropped:
            return {timestamp, EventLogEntryVariants::Dropped{head(), bytes.size()}};
        case Kind::unsent:
            return {timestamp, EventLogEntryVariants::Unsent{head(), bytes.size()}};
        case Kind::notProcessed:
            return {timestamp, EventLogEntryVariants::NotProcessed{count}};
        case Kind::notProcessedAfterEnd:
            return {timestamp, EventLogEntryVariants::NotProcessed{count, true}};
        case Kind::leftOut:
            return {timestamp, EventLogEntryVariants::LeftOut{count}};
        case Kind::delayedDropped:
            return {timestamp, EventLogEntryVariants::DelayedDropped{count}};
        case Kind::midi:
            break;
        }
        return {timestamp, EventLogEntryVariants::MIDI{model::Bytes(bytes.begin(), bytes.end())}};
    }
};

} // namespace tessivane::audio_unit
