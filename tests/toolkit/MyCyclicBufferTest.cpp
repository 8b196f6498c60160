/*
 * Tests a fixed-capacity ring buffer of ints and its use as a log container. Appends past capacity
 * keep only the newest values in append order, while clear resets the size but keeps the start.
 * Copies share their slots but keep their own start and size, positions outside the contents
 * throw, and capacity zero drops appends. Each case reads the contents three ways: the begin/end
 * range, the iterator, and indexing.
 */
#include "toolkit/MyCyclicBuffer.hpp"
#include "toolkit/LogContainer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tessivane::toolkit {
namespace {

using Buffer = MyCyclicBuffer<int>;

std::vector<int> contents(const Buffer& b) {
    return {b.begin(), b.end()};
}

// Draws values until next() returns an empty result, which marks the end.
std::vector<int> iterated(Buffer::Iterator it) {
    std::vector<int> out;
    while (auto v = it.next())
        out.push_back(*v);
    return out;
}

// Appends 1..n so each value equals its append order; capacity 3 with n 4 leaves 2 3 4.
Buffer filled(Buffer::Index capacity, int n) {
    Buffer b(capacity);
    for (int i = 1; i <= n; ++i)
        b.append(i);
    return b;
}

TEST(MyCyclicBuffer, NewBufferIsEmpty) {
    Buffer b(100);
    EXPECT_EQ(b.capacity(), 100);
    EXPECT_EQ(b.startIndex(), 0);
    EXPECT_EQ(b.endIndex(), 0);
    EXPECT_EQ(b.count(), 0);
    EXPECT_TRUE(b.isEmpty());
    EXPECT_TRUE(contents(b).empty());
    EXPECT_FALSE(b.makeIterator().next());
}

// Start is the slot holding the oldest kept element, size the number kept.
struct WrapCase {
    Buffer::Index capacity;
    int appends;
    Buffer::Index start;
    Buffer::Index size;
    int first; // element at position 0 (elements are 1, 2, ... in append order)
};

class MyCyclicBufferWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(MyCyclicBufferWrap, KeepsTheNewestInOrder) {
    const auto& c = GetParam();
    Buffer b = filled(c.capacity, c.appends);
    EXPECT_EQ(b.start(), c.start);
    EXPECT_EQ(b.size(), c.size);
    std::vector<int> expected;
    for (int v = c.first; v <= c.appends; ++v)
        expected.push_back(v);
    EXPECT_EQ(contents(b), expected);
    EXPECT_EQ(iterated(b.makeIterator()), expected);
    for (Buffer::Index i = 0; i < b.size(); ++i)
        EXPECT_EQ(b[i], expected[static_cast<std::size_t>(i)]);
}

// Capacity 100 with 250 appends keeps 151..250 and starts at slot 250 mod 100 = 50; capacity 1
// keeps only the last append.
INSTANTIATE_TEST_SUITE_P(Cases, MyCyclicBufferWrap,
                         ::testing::Values(WrapCase{3, 3, 0, 3, 1}, WrapCase{3, 4, 1, 3, 2},
                                           WrapCase{100, 100, 0, 100, 1},
                                           WrapCase{100, 101, 1, 100, 2},
                                           WrapCase{100, 250, 50, 100, 151},
                                           WrapCase{1, 1, 0, 1, 1}, WrapCase{1, 7, 0, 1, 7}));

TEST(MyCyclicBuffer, ClearKeepsStartAndNextAppendIsPositionZero) {
    Buffer b = filled(100, 137);
    // 137 appends into 100 slots put the oldest kept value at slot 137 mod 100 = 37.
    ASSERT_EQ(b.start(), 37);
    b.clear();
    EXPECT_EQ(b.size(), 0);
    EXPECT_EQ(b.start(), 37);
    EXPECT_TRUE(contents(b).empty());
    b.append(999);
    EXPECT_EQ(b.count(), 1);
    EXPECT_EQ(b[0], 999);
    EXPECT_EQ(b.start(), 37);
}

TEST(MyCyclicBuffer, CopiesShareSlotsButKeepTheirOwnStartAndSize) {
    Buffer full = filled(3, 3); // 1 2 3
    Buffer copy = full;
    auto iteratorBefore = full.makeIterator();
    full.append(4); // overwrites slot 0
    EXPECT_EQ(contents(full), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(copy.start(), 0);
    EXPECT_EQ(copy.size(), 3);
    // The copy still reads slots 0, 1, 2 from start 0, and the shared slot 0 now holds 4.
    EXPECT_EQ(contents(copy), (std::vector<int>{4, 2, 3}));
    // An iterator made before the append reads the shared slots too, so it sees the overwrite.
    EXPECT_EQ(iterated(iteratorBefore), (std::vector<int>{4, 2, 3}));

    // Clearing a copy does not clear the original.
    copy.clear();
    EXPECT_EQ(full.size(), 3);
}

TEST(MyCyclicBuffer, PositionsOutsideTheContentsAreRefused) {
    Buffer b = filled(4, 2);
    // Position 2 equals the size, so it is just past the contents.
    EXPECT_THROW(b[2], std::out_of_range);
    EXPECT_THROW(b[-1], std::out_of_range);
    b.clear();
    EXPECT_THROW(b[0], std::out_of_range);
}

TEST(MyCyclicBuffer, CapacityZeroIgnoresAppends) {
    Buffer b(0);
    b.append(1);
    EXPECT_TRUE(b.isEmpty());
    EXPECT_FALSE(b.makeIterator().next());
}

// The log panel reads and clears its entries through the concept alone.
TEST(LogContainer, ARingReadsOldestFirstFromPositionZeroAndClears) {
    using audio_unit::EventLogEntry;
    using audio_unit::EventLogEntryVariants;
    MyCyclicBuffer<EventLogEntry> ring(2);
    for (std::int64_t t : {1, 2, 3})
        ring.append(EventLogEntry{t, EventLogEntryVariants::MIDI{{0x90, 0x3C, 0x64}}});
    // Uses only what the LogContainer concept offers: logCount, indexing and the timestamp field.
    auto times = [](const LogContainer auto& c) {
        std::vector<std::int64_t> out;
        for (std::int64_t i = 0; i < logCount(c); ++i)
            out.push_back(c[i].timestamp);
        return out;
    };
    // Capacity 2 with three appends keeps timestamps 2 and 3, oldest at position 0.
    EXPECT_EQ(times(ring), (std::vector<std::int64_t>{2, 3}));
    auto clearIt = [](LogContainer auto& c) { c.clear(); };
    clearIt(ring);
    EXPECT_EQ(logCount(ring), 0);
}

} // namespace
} // namespace tessivane::toolkit
