#pragma once
// A message list waiting for a later render cycle. Its ordering is reversed on time
// (a < b when a is due later), so that a max-heap of them has the earliest message on
// top; the messages play no part in the ordering.

#include "engine/MessageListValue.hpp"

#include <cstdint>

namespace tessivane::engine {

struct DelayedMessage {
    std::int64_t time = 0; // absolute sample time at which the messages are due
    MessageListValue message;

    friend bool operator==(const DelayedMessage& a, const DelayedMessage& b) {
        return a.time == b.time && a.message == b.message;
    }
    friend bool operator<(const DelayedMessage& a, const DelayedMessage& b) {
        return a.time > b.time;
    }
    friend bool operator<=(const DelayedMessage& a, const DelayedMessage& b) {
        return a.time >= b.time;
    }
    friend bool operator>(const DelayedMessage& a, const DelayedMessage& b) {
        return a.time < b.time;
    }
    friend bool operator>=(const DelayedMessage& a, const DelayedMessage& b) {
        return a.time <= b.time;
    }
};

} // namespace tessivane::engine
