/*
 * Tests the MIDI output collector in both of its modes: sorting its records at the end, or writing
 * straight into the host's sequence. The tests also check the transport tracker. Each collector
 * test builds an OutputBuffer, starts a cycle through the beginCycle helper and adds messages at
 * absolute sample times. It then calls writeTo, reads the sequence back as frame offsets and
 * bytes, and checks that nothing was written past the buffer's capacity.
 */
#include "lv2/MIDIOutputCollector.hpp"
#include "lv2/TransportTracker.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace tessivane::lv2 {
namespace {

constexpr LV2_URID midiEventType = 7;

struct Written {
    std::int64_t frames;
    std::vector<std::uint8_t> bytes;
    bool operator==(const Written&) const = default;
};

// A host output buffer with guard bytes after its capacity.
struct OutputBuffer {
    explicit OutputBuffer(std::uint32_t capacity)
        : capacity(capacity), raw(sizeof(LV2_Atom) + capacity + 64, 0xAB) {
        seq()->atom.type = 0;
        // The sequence starts empty: its size covers only the 8-byte body of unit and pad, so
        // events are appended after that.
        seq()->atom.size = sizeof(LV2_Atom_Sequence_Body);
        seq()->body.unit = 0;
        seq()->body.pad = 0;
    }
    LV2_Atom_Sequence* seq() { return reinterpret_cast<LV2_Atom_Sequence*>(raw.data()); }
    bool guardIntact() const {
        for (std::size_t i = sizeof(LV2_Atom) + capacity; i < raw.size(); ++i) {
            if (raw[i] != 0xAB) {
                return false;
            }
        }
        return true;
    }
    std::vector<Written> events() {
        std::vector<Written> out;
        LV2_ATOM_SEQUENCE_FOREACH(seq(), ev) {
            auto* b = static_cast<const std::uint8_t*>(LV2_ATOM_BODY_CONST(&ev->body));
            out.push_back({ev->time.frames, {b, b + ev->body.size}});
        }
        return out;
    }
    std::uint32_t capacity;
    std::vector<std::uint8_t> raw; // operator new aligns it for atoms
};

// Both ways of starting a cycle: records sorted at the end, or straight into the
// host's sequence until a message comes out of order or outside the cycle.
void beginCycle(MIDIOutputCollector& c, bool direct, std::int64_t start, std::uint32_t frames,
                OutputBuffer& out) {
    if (direct) {
        c.beginCycle(start, frames, *out.seq(), out.capacity, midiEventType);
    } else {
        // The sorted mode gets only the room left after the body, so a capacity of 1024 gives a
        // budget of 1016.
        c.beginCycle(start, frames, out.capacity - out.seq()->atom.size);
    }
}

TEST(MIDIOutputCollector, WritesInStableTimeOrderWithOffsetsFromCycleStart) {
    const std::uint8_t a[] = {0x90, 60, 100};
    const std::uint8_t b[] = {0x80, 60, 0};
    const std::uint8_t d[] = {0xC0, 5};
    const std::uint8_t e[] = {0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 0xF7};
    const std::uint8_t f[] = {0xF0, 9, 9, 9, 9, 0xF7};
    struct Sent {
        std::int64_t time;
        std::vector<std::uint8_t> bytes;
    };
    struct Case {
        const char* name;
        std::vector<Sent> sent;
        std::vector<Written> want;
    };
    // Times are absolute and the cycle spans 1000 to 1063. A message at 990 is written at offset
    // 0, one at 1064 at offset 63, and an empty message is accepted but never written.
    const std::vector<Case> cases = {
        {"unordered, one before the cycle",
         {{1010, {a, a + 3}},
          {1003, {b, b + 3}},
          {1010, {d, d + 2}}, // same time as a: stays after it
          {990, {e, e + sizeof e}},
          {1005, {}}}, // empty: never written
         {{0, {e, e + sizeof e}}, {3, {b, b + 3}}, {10, {a, a + 3}}, {10, {d, d + 2}}}},
        {"in order",
         {{1000, {a, a + 3}}, {1000, {e, e + sizeof e}}, {1063, {d, d + 2}}},
         {{0, {a, a + 3}}, {0, {e, e + sizeof e}}, {63, {d, d + 2}}}},
        {"in order, then out of order with long messages on both sides",
         {{1002, {f, f + sizeof f}},
          {1004, {e, e + sizeof e}},
          {1004, {a, a + 3}},
          {1003, {e, e + sizeof e}},
          {1004, {f, f + sizeof f}}},
         {{2, {f, f + sizeof f}},
          {3, {e, e + sizeof e}},
          {4, {e, e + sizeof e}},
          {4, {a, a + 3}},
          {4, {f, f + sizeof f}}}},
        {"in order, then past the cycle's last frame",
         {{1001, {a, a + 3}}, {1064, {b, b + 3}}, {1064, {d, d + 2}}},
         {{1, {a, a + 3}}, {63, {b, b + 3}}, {63, {d, d + 2}}}},
    };
    for (const bool direct : {false, true}) {
        for (const Case& k : cases) {
            MIDIOutputCollector c;
            // The 16 message slots and 256 bytes cover every case's messages.
            c.reserve(16, 256);
            OutputBuffer out(1024);
            beginCycle(c, direct, 1000, 64, out);
            for (const Sent& m : k.sent) {
                ASSERT_TRUE(c.add(m.time, m.bytes.data(), m.bytes.size())) << k.name;
            }
            c.writeTo(*out.seq(), 1024, midiEventType);
            EXPECT_EQ(out.events(), k.want) << k.name << (direct ? " (direct)" : "");
            EXPECT_TRUE(out.guardIntact());
        }
    }
}

TEST(MIDIOutputCollector, RefusesWhatTheHostBudgetOrTheReservedStorageCannotTake) {
    struct Case {
        std::size_t messages, bytes;
        std::uint32_t budget;
        std::size_t length; // of each message
        std::size_t accepted;
    };
    // A three-byte message takes 16 + 8 bytes of a sequence, a six-byte one too;
    // only messages longer than four bytes use the byte store.
    for (const Case& k :
         {Case{16, 256, 0, 3, 0}, Case{16, 256, 23, 3, 0}, Case{16, 256, 24, 3, 1},
          Case{16, 256, 100, 3, 4}, Case{2, 256, 1000, 3, 2}, Case{16, 0, 1000, 3, 10},
          Case{16, 13, 1000, 6, 2}, Case{16, 256, 50, 6, 2}}) {
        for (const bool direct : {false, true}) {
            MIDIOutputCollector c;
            c.reserve(k.messages, k.bytes);
            // The extra 8 bytes hold the sequence body, so exactly the budget is left for events.
            OutputBuffer out(k.budget + 8);
            beginCycle(c, direct, 0, 64, out);
            const std::uint8_t m[] = {0xF0, 1, 2, 3, 4, 0xF7};
            std::size_t n = 0;
            // The loop stops at 10, which bounds the counts where neither the budget nor the
            // storage refuses.
            while (n < 10 && c.add(static_cast<std::int64_t>(n), m, k.length)) {
                ++n;
            }
            EXPECT_EQ(n, k.accepted) << k.messages << "/" << k.bytes << "/" << k.budget << "/"
                                     << k.length << (direct ? " (direct)" : "");
            EXPECT_TRUE(out.guardIntact());
        }
    }
}

TEST(MIDIOutputCollector, SortsLargeUnorderedCyclesStably) {
    for (const bool direct : {false, true}) {
        MIDIOutputCollector c;
        c.reserve(1000, 4000);
        OutputBuffer out(1000 * 24 + 8);
        beginCycle(c, direct, 0, 1024, out);
        for (int i = 0; i < 1000; ++i) {
            const std::uint8_t m[] = {0x90, static_cast<std::uint8_t>(i % 100),
                                      static_cast<std::uint8_t>(i / 100)};
            // In order for the first 300, so that the direct cycle turns on the way.
            ASSERT_TRUE(c.add(i < 300 ? i / 100 : (i * 37) % 10, m, 3));
        }
        c.writeTo(*out.seq(), 1000 * 24 + 8, midiEventType);
        const auto ev = out.events();
        ASSERT_EQ(ev.size(), 1000U);
        EXPECT_TRUE(out.guardIntact());
        for (std::size_t i = 1; i < ev.size(); ++i) {
            ASSERT_LE(ev[i - 1].frames, ev[i].frames);
            if (ev[i - 1].frames == ev[i].frames) { // equal times keep the order sent
                // The sent index is rebuilt from the bytes: byte 1 holds i % 100 and byte 2 holds
                // i / 100. A smaller index therefore means sent earlier.
                const int prev = ev[i - 1].bytes[2] * 100 + ev[i - 1].bytes[1];
                const int cur = ev[i].bytes[2] * 100 + ev[i].bytes[1];
                ASSERT_LT(prev, cur);
            }
        }
    }
}

TEST(TransportTracker, FollowsPositionsAndAdvancesWhileMoving) {
    TransportTracker t;
    EXPECT_EQ(t.flags(), 0U);
    t.update(1.0, 0, 0);
    EXPECT_EQ(t.flags(), TransportTracker::movingFlag);
    EXPECT_EQ(t.position(), 0);
    t.advance(256);
    EXPECT_EQ(t.position(), 256);
    // Position 48000 holds at frame 100 of the cycle, so advancing by 256 adds only the 156 frames
    // after it, giving 48156.
    t.update(std::nullopt, 48000, 100); // relocation mid-cycle
    t.advance(256);
    EXPECT_EQ(t.position(), 48156);
    // Speed 0 clears the moving flag, and from then on advance leaves the position where it was.
    t.update(0.0, std::nullopt, 0);
    t.advance(256);
    EXPECT_EQ(t.flags(), 0U);
    EXPECT_EQ(t.position(), 48156);
}

} // namespace
} // namespace tessivane::lv2
