#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/dispatch/RenderPublished.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace tessivane::platform;

TEST(DispatchQueue, PlainCallsOverlapBarriersRunAlone) {
    DispatchQueue queue("rule-processore-queue");
    EXPECT_EQ(queue.label(), "rule-processore-queue");

    // Two plain calls meet inside the queue: each waits until the other is in too. A
    // queue that ran them one after the other would keep the first waiting until its
    // (generous) limit, and the first would then report that it met no one.
    std::atomic<int> arrived{0};
    auto meet = [&] {
        return queue.sync([&] {
            arrived.fetch_add(1);
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (arrived.load() < 2 && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            return arrived.load() == 2;
        });
    };
    bool otherMet = false;
    std::thread other([&] { otherMet = meet(); });
    const bool met = meet();
    other.join();
    EXPECT_TRUE(met);
    EXPECT_TRUE(otherMet);

    std::atomic<int> inside{0};
    std::atomic<bool> barrierSawOthers{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                if (t == 0 && i % 10 == 0) {
                    queue.syncBarrier([&] {
                        if (inside.fetch_add(1) != 0) barrierSawOthers = true;
                        inside.fetch_sub(1);
                    });
                } else {
                    queue.sync([&] {
                        inside.fetch_add(1);
                        inside.fetch_sub(1);
                    });
                }
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_FALSE(barrierSawOthers);
    EXPECT_EQ(queue.sync([] { return 7; }), 7);
}

// Two readers whose calls always overlap never leave the queue free of plain calls; a
// barrier still gets through.
TEST(DispatchQueue, BarriersGetThroughReadersThatNeverPause) {
    DispatchQueue queue("q");
    std::atomic<bool> stop{false};
    std::atomic<bool> bothIn{false};
    std::atomic<int> inside{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 2; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                queue.sync([&] {
                    if (inside.fetch_add(1) == 1) bothIn = true;
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
                    inside.fetch_sub(1);
                });
            }
        });
    }
    while (!bothIn.load())
        std::this_thread::yield();
    int barriers = 0;
    for (int i = 0; i < 5; ++i)
        queue.syncBarrier([&] { barriers += inside.load() == 0 ? 1 : 0; });
    stop = true;
    for (auto& th : readers)
        th.join();
    EXPECT_EQ(barriers, 5);
}

TEST(MainQueue, RunsInOrderAndLaterPostsWaitForNextDrain) {
    MainQueue q;
    std::vector<int> seen;
    q.async([&] { seen.push_back(1); });
    q.async([&] {
        seen.push_back(2);
        q.async([&] { seen.push_back(3); });
    });
    EXPECT_EQ(q.drain(), 2u);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(q.drain(), 1u);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(MainQueue, UndrainedReloadsCoalesce) {
    MainQueue q;
    std::vector<int> seen;
    int reloads = 0;
    q.async([&] { seen.push_back(1); });
    for (int i = 0; i < 5; ++i)
        q.postCoalesced("reload", [&] { ++reloads; });
    q.async([&] { seen.push_back(2); });
    EXPECT_EQ(q.pending(), 3u);
    q.drain();
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(reloads, 1);
}

// A replaced value comes back to the writer for freeing only once no render section
// that could hold it runs; the sections here stand in for the render thread's cycles.
TEST(RenderPublished, AReplacedValueIsHandedBackOnlyOnceTheRenderThreadHasLeftIt) {
    RenderPublished<int> cell(std::make_shared<const int>(1));
    const auto publish = [&](int v) { return cell.publish(std::make_shared<const int>(v)); };

    // Between sections: back at once.
    auto unreachable = publish(2);
    ASSERT_EQ(unreachable.size(), 1u);
    EXPECT_EQ(*unreachable[0], 1);

    {
        RenderPublished<int>::Section cycle(cell);
        const int* read = cell.read();
        EXPECT_EQ(*read, 2);
        {
            RenderPublished<int>::Section nested(cell); // ending it ends nothing
        }
        EXPECT_TRUE(publish(3).empty()); // 2 may still be read
        EXPECT_EQ(*read, 2);
        EXPECT_EQ(*cell.read(), 3);
        EXPECT_TRUE(publish(4).empty()); // and so may 3, read meanwhile
        EXPECT_EQ(*cell.current(), 4);
    }
    // The next section, already inside: what was replaced before it began comes back,
    // the value it began with does not.
    {
        RenderPublished<int>::Section cycle(cell);
        unreachable = publish(5);
        ASSERT_EQ(unreachable.size(), 2u);
        EXPECT_EQ(*unreachable[0], 2);
        EXPECT_EQ(*unreachable[1], 3);
        EXPECT_EQ(*cell.read(), 5);
    }
    unreachable = publish(6);
    ASSERT_EQ(unreachable.size(), 2u);
    EXPECT_EQ(*unreachable[0], 4);
    EXPECT_EQ(*unreachable[1], 5);
}
