#pragma once
// One record of what the unit received or sent: made on the render thread, copied to
// the editor through the main queue, shown by the log panel.

#include "model/Rule.hpp"

#include <cstdint>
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
};
struct EventLogEntryVariants : EventLogEntryVariantsCases,
                               model::TaggedUnion<EventLogEntryVariantsCases::Host, EventLogEntryVariantsCases::MIDI> {
    using TaggedUnion::TaggedUnion;
};

struct EventLogEntry {
    std::int64_t timestamp;
    EventLogEntryVariants variants;
    auto fields() const { return std::tie(timestamp, variants); }
    bool operator==(const EventLogEntry&) const = default;
};

} // namespace tessivane::audio_unit
