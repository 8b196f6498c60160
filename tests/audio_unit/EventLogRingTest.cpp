#include "audio_unit/EventLogRing.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace tessivane::audio_unit;
using tessivane::model::Bytes;
using HT = tessivane::model::HostTransportTriggerVariantsV2;

namespace {

std::vector<EventLogEntry> drainAll(EventLogRing& ring, std::size_t limit = 1'000'000) {
    std::vector<EventLogEntry> out;
    ring.drain(limit, [&](EventLogEntry e) { out.push_back(std::move(e)); });
    return out;
}

// The bytes a message of `length` logged at `t` carries in the threaded test, so that a
// reader can tell a torn copy from a whole one.
Bytes pattern(std::int64_t t, std::size_t length) {
    Bytes b(length);
    for (std::size_t i = 0; i < length; ++i)
        b[i] = static_cast<std::uint8_t>(t * 31 + std::int64_t(i));
    return b;
}

TEST(EventLogRing, EveryKindOfRecordComesOutAsItWent) {
    EventLogRing ring(16, 4096);
    const Bytes sysex = pattern(7, 1000);
    const Bytes huge = pattern(9, 70'000);
    ring.push(EventLogRecord::host(1, HT::Continue{}));
    ring.push(EventLogRecord::midi(2, Bytes{0x90, 60, 100}));
    ring.push(EventLogRecord::midi(3, {}));
    ring.push(EventLogRecord::midi(4, sysex));
    ring.push(EventLogRecord::dropped(5, huge));
    ring.push(EventLogRecord::midi(6, Bytes{1, 2, 3, 4, 5, 6, 7, 8})); // exactly inline

    const std::vector<EventLogEntry> expected{
        {1, EventLogEntryVariants::Host{HT::Continue{}}},
        {2, EventLogEntryVariants::MIDI{{0x90, 60, 100}}},
        {3, EventLogEntryVariants::MIDI{{}}},
        {4, EventLogEntryVariants::MIDI{sysex}},
        {5, EventLogEntryVariants::Dropped{Bytes(huge.begin(), huge.begin() + 8), 70'000}},
        {6, EventLogEntryVariants::MIDI{{1, 2, 3, 4, 5, 6, 7, 8}}},
    };
    EXPECT_EQ(drainAll(ring), expected);
    EXPECT_TRUE(drainAll(ring).empty());
    EXPECT_EQ(ring.lost(), 0u);
    // The record view and the ring agree on what an entry is.
    EXPECT_EQ(EventLogRecord::dropped(5, huge).entry(), expected[4]);
}

TEST(EventLogRing, AnUndrainedRingKeepsTheNewestAndTheReaderTakesOnlyWhatItWants) {
    EventLogRing ring(256, 64);
    for (int t = 0; t < 5000; ++t)
        ring.push(EventLogRecord::midi(t, Bytes{0x80, std::uint8_t(t & 0x7F), 0}));
    const auto newest = drainAll(ring, 100);
    ASSERT_EQ(newest.size(), 100u);
    for (int k = 0; k < 100; ++k)
        EXPECT_EQ(newest[k].timestamp, 4900 + k);

    // Long messages wrap around a small byte ring: only those whose bytes were not
    // written over come out, whole.
    for (int t = 0; t < 5; ++t)
        ring.push(EventLogRecord::midi(t, pattern(t, 24)));
    ring.push(EventLogRecord::midi(99, pattern(99, 100))); // more than the ring ever holds
    const auto wrapped = drainAll(ring);
    ASSERT_FALSE(wrapped.empty());
    for (const auto& e : wrapped)
        EXPECT_EQ(e.variants.get<EventLogEntryVariants::MIDI>().bytes, pattern(e.timestamp, 24));
    EXPECT_EQ(wrapped.back().timestamp, 4);
    EXPECT_GT(ring.lost(), 0u);
}

TEST(EventLogRing, AReaderBesideAWriterNeverSeesATornRecord) {
    EventLogRing ring(64, 2048);
    constexpr std::int64_t records = 200'000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (std::int64_t t = 0; t < records; ++t) {
            const std::size_t length = std::size_t(t % 300);
            const Bytes bytes = pattern(t, length);
            ring.push(t % 97 == 0 ? EventLogRecord::host(t, HT::Stop{})
                                  : EventLogRecord::midi(t, bytes));
        }
        done = true;
    });
    std::int64_t last = -1;
    std::size_t seen = 0;
    bool finished = false;
    while (!finished) {
        finished = done.load();
        ring.drain(100, [&](EventLogEntry e) {
            ASSERT_GT(e.timestamp, last);
            last = e.timestamp;
            ++seen;
            if (const auto* midi = e.variants.getIf<EventLogEntryVariants::MIDI>()) {
                ASSERT_EQ(midi->bytes, pattern(e.timestamp, std::size_t(e.timestamp % 300)));
            } else {
                ASSERT_EQ(e.timestamp % 97, 0);
            }
        });
    }
    writer.join();
    EXPECT_EQ(last, records - 1);
    EXPECT_GT(seen, 0u); // how many depends on the scheduler; none may be torn
}

} // namespace
