#pragma once
// What the log panel reads and clears: a collection of EventLogEntry, oldest first,
// indexed by signed 64-bit positions from 0, with an operation that empties it. The
// model's ring buffers adopt it, and so does a plain list of entries.

#include "audio_unit/EventLogEntry.hpp"
#include "toolkit/MyCyclicBuffer.hpp"

#include <concepts>
#include <cstdint>
#include <iterator>
#include <vector>

namespace tessivane::toolkit {

template <class C>
concept LogContainer = std::forward_iterator<typename C::const_iterator> &&
    std::same_as<typename C::value_type, audio_unit::EventLogEntry> &&
    requires(C& c, const C& cc, std::int64_t i) {
    { cc[i] } -> std::convertible_to<const audio_unit::EventLogEntry&>;
    { cc.begin() } -> std::same_as<typename C::const_iterator>;
    { cc.end() } -> std::same_as<typename C::const_iterator>;
    { cc.empty() } -> std::convertible_to<bool>;
    cc.size();
    c.clear();
};

// Number of entries of any adopter, as a position.
template <LogContainer C> std::int64_t logCount(const C& c) {
    return static_cast<std::int64_t>(c.size());
}

static_assert(LogContainer<MyCyclicBuffer<audio_unit::EventLogEntry>>);
static_assert(LogContainer<std::vector<audio_unit::EventLogEntry>>);

} // namespace tessivane::toolkit
