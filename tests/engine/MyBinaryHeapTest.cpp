/*
 * Checks a capacity-bounded heap of DelayedMessage that pops the earliest time first. Each message
 * carries a one-byte tag, so a pop order reads as a string. The cases cover the comparison
 * operators, small fixed pop orders, the full-heap path that replaces the root instead of growing,
 * and the parent-not-later rule under random pushes and pops. They also check step-for-step
 * agreement with SwapHeap, a literal swap-based copy of the same sift rules, which pins down where
 * equal times end up.
 */
#include "engine/MyBinaryHeap.hpp"
#include "engine/DelayedMessage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tessivane::engine {
namespace {

// Fails the build, not a test run, if the heap stops meeting the MyPriorityQueue requirement for
// this element type.
static_assert(MyPriorityQueue<MyBinaryHeap<DelayedMessage>>);

// A message whose single one-byte message tags it, so that pops can be told apart.
DelayedMessage tagged(std::int64_t time, Byte tag) {
    MessageListValue list;
    const Byte bytes[1] = {tag};
    list.appendInline(bytes);
    return {time, list};
}

std::string popAll(MyBinaryHeap<DelayedMessage>& heap) {
    std::string order;
    // Takes the first byte of the first message of each popped entry; the loop ends when pop
    // returns an empty optional.
    while (auto m = heap.pop())
        order += static_cast<char>(m->message.view()[0][0]);
    return order;
}

TEST(DelayedMessage, OrderIsReversedOnTimeAndIgnoresMessages) {
    DelayedMessage early = tagged(1, 'a'), late = tagged(2, 'b');
    EXPECT_TRUE(late < early);
    EXPECT_TRUE(late <= early);
    EXPECT_TRUE(early > late);
    EXPECT_TRUE(early >= late);
    // Ordering looks at time only, so equal times are neither less nor greater, while == below
    // also compares the message bytes.
    EXPECT_FALSE(tagged(1, 'a') < tagged(1, 'b'));
    EXPECT_TRUE(tagged(1, 'a') <= tagged(1, 'b'));
    EXPECT_EQ(tagged(1, 'a'), tagged(1, 'a'));
    EXPECT_NE(tagged(1, 'a'), tagged(1, 'b'));
    EXPECT_NE(tagged(1, 'a'), tagged(2, 'a'));
}

struct HeapCase {
    const char* name;
    std::vector<std::pair<std::int64_t, char>> pushes;
    std::string popped;
};

class HeapOrder : public ::testing::TestWithParam<HeapCase> {};

TEST_P(HeapOrder, PopsInTheSiftRulesOrder) {
    // Capacity 16 is above every case's push count, so only the sift rules, never the full-heap
    // replacement, decide the order.
    MyBinaryHeap<DelayedMessage> heap(16);
    for (auto [time, tag] : GetParam().pushes)
        heap.push(tagged(time, static_cast<Byte>(tag)));
    EXPECT_EQ(popAll(heap), GetParam().popped);
    EXPECT_EQ(heap.size(), 0);
    EXPECT_EQ(heap.peek(), nullptr);
}

// Worked order for equalThenEarlier under the SwapHeap rules: A, B and C stay where they land
// because a child equal to its parent does not move. D enters at slot 3 and rises past B, then A,
// giving D A C B. Popping D moves B to the root, where it stops since neither child is earlier.
// Then B, C and A follow, hence DBCA.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeapOrder,
    ::testing::Values(HeapCase{"distinct", {{30, 'c'}, {10, 'a'}, {20, 'b'}}, "abc"},
                      // Equal times are not popped in insertion order in general.
                      HeapCase{
                          "equalThenEarlier", {{5, 'A'}, {5, 'B'}, {5, 'C'}, {1, 'D'}}, "DBCA"},
                      HeapCase{"twoEqual", {{5, 'A'}, {5, 'B'}}, "AB"},
                      HeapCase{"single", {{7, 'x'}}, "x"}, HeapCase{"empty", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MyBinaryHeap, PopOfLastElementLeavesItEmpty) {
    MyBinaryHeap<DelayedMessage> heap(4);
    EXPECT_FALSE(heap.pop().has_value());
    heap.push(tagged(3, 'x'));
    ASSERT_NE(heap.peek(), nullptr);
    EXPECT_EQ(heap.peek()->time, 3);
    auto m = heap.pop();
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->time, 3);
    EXPECT_EQ(heap.peek(), nullptr);
    // The vacated slot must also read as empty, not only the size drop to zero.
    EXPECT_FALSE(heap.slot(0).has_value());
}

TEST(MyBinaryHeap, FullHeapReplacesTheEarliestAndKeepsItsSize) {
    constexpr std::int64_t n = 10'000;
    MyBinaryHeap<DelayedMessage> heap(n);
    // Times n..1 pushed in falling order: each push sifts to the root.
    for (std::int64_t i = 0; i < n; ++i)
        heap.push(tagged(n - i, 'o'));
    ASSERT_EQ(heap.size(), n);
    // At capacity the push overwrites the root, time 1, and sifts the new entry down, so the size
    // stays n and time 1 is lost.
    heap.push(tagged(n + 5, 'x'));
    EXPECT_EQ(heap.size(), n);

    std::vector<std::int64_t> times;
    bool sawNew = false;
    while (auto m = heap.pop()) {
        times.push_back(m->time);
        sawNew = sawNew || m->message.view()[0][0] == 'x';
    }
    EXPECT_TRUE(sawNew);
    ASSERT_EQ(times.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(times.front(), 2); // time 1 was dropped
    EXPECT_EQ(times.back(), n + 5);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
}

TEST(MyBinaryHeap, KeepsHeapOrderUnderMixedPushAndPop) {
    MyBinaryHeap<DelayedMessage> heap(64);
    std::uint32_t seed = 12345;
    // A fixed seed makes every run the same; shifting by 24 keeps the top 8 bits, so values run
    // from 0 to 255.
    auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 24; };
    for (int round = 0; round < 2000; ++round) {
        // About two pushes for each pop, and times modulo 16 give many ties.
        if (next() % 3 != 0)
            heap.push(tagged(next() % 16, 'm'));
        else
            heap.pop();
        // After each step every slot i must have a parent at (i - 1) / 2 that is not later, e.g.
        // slot 5 against slot 2.
        for (std::int64_t i = 1; i < heap.size(); ++i)
            ASSERT_LE(heap.slot((i - 1) / 2)->time, heap.slot(i)->time);
    }
}

// The sift rules written out literally with swaps: the heap must pop in exactly this
// order, equal times included.
struct SwapHeap {
    std::vector<DelayedMessage> data;
    // Once data holds this many entries, push overwrites the root instead of appending.
    std::size_t capacity;

    void push(DelayedMessage x) {
        if (data.size() < capacity) {
            data.push_back(x);
            for (std::size_t child = data.size() - 1; child > 0;) {
                std::size_t parent = (child - 1) / 2;
                // Stopping on an equal time leaves a new entry below an equal parent, which is
                // what keeps equal times out of insertion order.
                if (data[child].time >= data[parent].time) break;
                std::swap(data[child], data[parent]);
                child = parent;
            }
        } else {
            // Replaces the earliest entry with the new one and sifts it down, the same full-heap
            // behaviour tested above.
            data[0] = x;
            siftDown();
        }
    }
    std::optional<DelayedMessage> pop() {
        if (data.empty()) return std::nullopt;
        DelayedMessage root = data[0];
        // With a single entry this copies the root onto itself before pop_back removes it, leaving
        // data empty.
        data[0] = data.back();
        data.pop_back();
        siftDown();
        return root;
    }
    void siftDown() {
        if (data.size() < 2) return;
        for (std::size_t current = 0;;) {
            std::size_t left = 2 * current + 1;
            if (left >= data.size()) return;
            std::size_t chosen = left;
            // When both children have equal times the right child is chosen, since !(left < right)
            // holds on a tie.
            if (left + 1 < data.size() && !(data[left].time < data[left + 1].time))
                chosen = left + 1;
            // An equal child does not swap with its parent, so sifting ends at the first child
            // that is not strictly earlier.
            if (data[chosen].time >= data[current].time) return;
            std::swap(data[chosen], data[current]);
            current = chosen;
        }
    }
};

TEST(MyBinaryHeap, PopsInTheSameOrderAsTheSwapRulesWithManyEqualTimes) {
    constexpr std::size_t capacity = 40;
    MyBinaryHeap<DelayedMessage> heap(capacity);
    SwapHeap reference{{}, capacity};
    std::uint32_t seed = 777;
    // Shifting by 20 keeps 12 bits; with 3 pushes in 5 steps the 40 slots fill, so the
    // root-replacement path runs too.
    auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 20; };
    std::string got, expected;
    for (int round = 0; round < 20000; ++round) {
        if (next() % 5 < 3) {
            // Times modulo 6 force many ties, and the round number, cut to one byte, tags entries
            // so that == tells most equal-time pairs apart.
            DelayedMessage m = tagged(next() % 6, static_cast<Byte>(round));
            heap.push(m);
            reference.push(m);
        } else {
            auto a = heap.pop();
            auto b = reference.pop();
            ASSERT_EQ(a.has_value(), b.has_value());
            if (a) {
                ASSERT_EQ(*a, *b) << "round " << round;
            }
        }
    }
    // Drains what is left in both; dereferencing heap.pop() relies on the heap holding as many
    // entries as the reference.
    while (auto b = reference.pop())
        ASSERT_EQ(*heap.pop(), *b);
    EXPECT_TRUE(heap.empty());
}

} // namespace
} // namespace tessivane::engine
