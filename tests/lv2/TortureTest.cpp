// The plug-in under a host that does everything a host may do, in random order, for a
// bounded time: cycles of random lengths (0 included), output buffers from none to
// plenty (8 bytes included), activate and deactivate in any order, restores between
// cycles on this thread and from another one (also while cycles run), 10,000 rules
// with long delays that fill the delayed-message heap. After every cycle: the output is
// a well-formed sequence within its buffer, in time order, inside the cycle; no run
// touched the heap. After every save: the state reads back to the same rules.
//
// TESSIVANE_TORTURE_SECONDS (default 30) bounds the time; TESSIVANE_TORTURE_SEED
// replays a run (the seed is printed first).
#include "support/AllocationCounter.hpp"
#include "support/RuleJSON.hpp"
#include "support/lv2/LilvHost.hpp"

#include <gtest/gtest.h>
#include <lv2/midi/midi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace tessivane::lv2::test {
namespace {

using namespace testsupport;
namespace j = testsupport::json;

std::uint64_t seedFromEnvironment() {
    const char* s = std::getenv("TESSIVANE_TORTURE_SEED");
    return s != nullptr ? std::strtoull(s, nullptr, 10) : 20261214;
}

double secondsFromEnvironment() {
    const char* s = std::getenv("TESSIVANE_TORTURE_SECONDS");
    return s != nullptr ? std::atof(s) : 30.0;
}

// The rule sets a host restores: 10,000 rules whose delayed outputs fill the heap at
// the first note; one rule of every kind; none.
std::vector<std::string> ruleSets() {
    std::vector<std::string> many;
    many.reserve(10'000);
    for (int i = 0; i < 10'000; ++i) {
        const std::string out =
            j::protocol(j::withChannel(144, j::value(i % 16 + 1)), j::value(i % 128), j::value(1));
        many.push_back(j::rule(j::output(out, 1'000 + (i * 37) % 30'000),
                               j::voice(j::noteOn(j::any()), j::any(), "PassThrough"),
                               "Message #" + std::to_string(i + 1)));
    }
    const std::string note =
        j::protocol(j::withChannel(144, j::value(1)), j::value(60), j::value(100));
    const std::string every = j::document({
        j::rule(j::output(note), j::onLoad()),
        j::rule(j::output(j::protocol(j::withChannel(144, j::triggerChannel()), j::respective(),
                                      j::respective()),
                          5),
                j::voice(j::noteOn(j::any()), j::any(), "EatMatching")),
        j::rule(j::output(j::protocol(j::withChannel(208, j::value(3)), j::respective())),
                j::voice(j::controlChange(7, j::any()), j::any(), "EatNonMatching")),
        j::rule(j::output(j::programChange(j::value(2), 0, j::value(5)), 1),
                j::realtime("Start", "PassThrough")),
        j::rule(j::output(j::sysEx({1, 2, 3, 4, 5})), j::realtime("Stop", "EatMatching")),
        j::rule(j::output(note, 20), j::host("Start")),
        j::rule(j::output(j::sysEx({9})), j::host("Stop", "EatNonMatching")),
    });
    return {j::document(many), every, j::document({})};
}

const std::vector<std::string>& allRuleSets() {
    static const std::vector<std::string> sets = ruleSets();
    return sets;
}

class Torture {
  public:
    Torture(std::uint64_t seed, bool instrument)
        : instrument_(instrument), random_(seed), sets_(allRuleSets()),
          plugin_(host(),
                  instrument ? "urn:midi-tessivane:instrument" : "urn:midi-tessivane:effect") {}

    static LilvHost& host() {
        static LilvHost h({TESSIVANE_LV2_BUNDLES_DIR "/midi-tessivane.lv2",
                           TESSIVANE_LV2_BUNDLES_DIR "/midi-tessivane-instrument.lv2"});
        return h;
    }

    bool ok() const { return plugin_.ok(); }

    void step() {
        const int action = pick(0, 99);
        if (action < 70) {
            cycle();
        } else if (action < 76) {
            plugin_.activate();
        } else if (action < 80) {
            plugin_.deactivate();
        } else if (action < 88) {
            restoreHere(pick(0, 2));
        } else if (action < 96) {
            restoreFromAnotherThread(pick(0, 2));
        } else {
            restoreWhileCyclesRun(pick(0, 2));
        }
    }

    std::size_t cycles() const { return cycles_; }
    std::size_t eventsOut() const { return eventsOut_; }
    std::size_t mostInACycle() const { return mostInACycle_; }

  private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

    std::uint32_t capacity() {
        switch (pick(0, 5)) {
        case 0:
            return 0;
        case 1:
            return 8;
        case 2:
            return static_cast<std::uint32_t>(pick(9, 64));
        case 3:
            return static_cast<std::uint32_t>(pick(65, 4096));
        default:
            return 65536;
        }
    }

    std::uint32_t frames() {
        switch (pick(0, 5)) {
        case 0:
            return 0;
        case 1:
            return 1;
        default:
            return static_cast<std::uint32_t>(pick(2, 4096));
        }
    }

    void queueInput(std::uint32_t frames) {
        const int count = pick(0, 12);
        std::uint32_t at = 0;
        for (int i = 0; i < count; ++i) {
            at = std::min<std::uint32_t>(at + static_cast<std::uint32_t>(pick(0, 64)),
                                         frames > 0 ? frames - 1 : 0);
            switch (pick(0, 7)) {
            case 0:
                plugin_.midi(at, {}); // size 0
                break;
            case 1:
                plugin_.midi(at, {static_cast<std::uint8_t>(0xF8 + pick(0, 4) % 5)});
                break;
            case 2: {
                std::vector<std::uint8_t> sysEx(static_cast<std::size_t>(pick(4, 300)), 0x11);
                sysEx.front() = 0xF0;
                sysEx.back() = 0xF7;
                plugin_.midi(at, std::move(sysEx));
                break;
            }
            case 3:
                plugin_.position(at, pick(0, 1) ? 1.0 : 0.0, pick(0, 1'000'000));
                break;
            case 4:
                plugin_.midi(at, {0xB0, 7, static_cast<std::uint8_t>(pick(0, 127))});
                break;
            default:
                plugin_.midi(at, {static_cast<std::uint8_t>(0x90 + pick(0, 15)),
                                  static_cast<std::uint8_t>(pick(0, 127)),
                                  static_cast<std::uint8_t>(pick(0, 127))});
                break;
            }
        }
    }

    void cycle() {
        const std::uint32_t n = frames();
        queueInput(n);
        plugin_.prepare(n, capacity()); // the host's work, outside the counted region
        // Counts this thread only: a restoring thread may allocate freely.
        const auto counts =
            tessivane::testsupport::countAllocations([&] { plugin_.runPrepared(n); });
        ASSERT_EQ(counts.allocations, 0) << "a run allocated (cycle " << cycles_ << ")";
        checkOutput();
        if (instrument_) {
            // Both audio outputs (ports 2 and 3) hold silence for the whole cycle.
            for (std::size_t port : {2U, 3U}) {
                const auto& audio = plugin_.audio(port);
                ASSERT_TRUE(std::all_of(audio.begin(), audio.begin() + n,
                                        [](float v) { return v == 0.0f; }))
                    << "audio port " << port << " not silent in cycle " << cycles_;
            }
        }
        ++cycles_;
    }

    // What a host relies on (support/OutputCheck.hpp), and nothing written past the buffer.
    void checkOutput() {
        const auto events = plugin_.output();
        ASSERT_FALSE(plugin_.outputOverflowed()) << "cycle " << cycles_;
        const char* fault = plugin_.lastOutputFault();
        ASSERT_EQ(fault, nullptr) << fault << " in cycle " << cycles_;
        eventsOut_ += events.size();
        mostInACycle_ = std::max(mostInACycle_, events.size());
    }

    // The first save after restoring each set is what every later save of it must be.
    void checkSaved(int set) {
        const auto saved = plugin_.savedJSON();
        ASSERT_TRUE(saved.has_value());
        auto& expected = canonical_[set];
        if (expected.empty()) {
            expected = *saved;
            // Read back through the plug-in itself: the same text again.
            plugin_.restoreProperty(*saved, host().map(LV2_ATOM__String));
            const auto again = plugin_.savedJSON();
            ASSERT_TRUE(again.has_value());
            ASSERT_EQ(*again, expected) << "a saved state did not read back to the same rules";
        } else {
            ASSERT_EQ(*saved, expected) << "rule set " << set << " saved differently";
        }
    }

    void restoreHere(int set) {
        plugin_.restoreProperty(sets_[set], host().map(LV2_ATOM__String));
        checkSaved(set);
    }

    void restoreFromAnotherThread(int set) {
        std::thread t([&] { plugin_.restoreProperty(sets_[set], host().map(LV2_ATOM__String)); });
        t.join();
        checkSaved(set);
    }

    // Not what LV2 hosts do, but the plug-in promises it: the restore waits for a cycle
    // in progress, and cycles that start meanwhile run whole rules of either set.
    void restoreWhileCyclesRun(int set) {
        std::atomic<bool> done{false};
        std::thread t([&] {
            plugin_.restoreProperty(sets_[set], host().map(LV2_ATOM__String));
            done = true;
        });
        for (int i = 0; i < 3 || !done; ++i) {
            cycle();
            if (::testing::Test::HasFatalFailure()) {
                break;
            }
        }
        t.join();
        checkSaved(set);
    }

    bool instrument_;
    std::mt19937_64 random_;
    const std::vector<std::string>& sets_;
    std::string canonical_[3];
    HostedPlugin plugin_;
    std::size_t cycles_ = 0;
    std::size_t eventsOut_ = 0;
    std::size_t mostInACycle_ = 0;
};

TEST(Torture, RandomHostBehaviourKeepsOutputWellFormedRunsAllocationFreeAndStateIntact) {
    const std::uint64_t seed = seedFromEnvironment();
    const double seconds = secondsFromEnvironment();
    std::printf("torture: seed %llu (TESSIVANE_TORTURE_SEED), %.0f s (TESSIVANE_TORTURE_SECONDS)\n",
                static_cast<unsigned long long>(seed), seconds);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::size_t cycles = 0;
    std::size_t events = 0;
    std::size_t most = 0;
    for (std::uint64_t round = 0; std::chrono::steady_clock::now() < until; ++round) {
        // A fresh instance now and then, so that restores before the first activate
        // and the instrument are covered too.
        Torture t(seed + round, round % 3 == 2);
        ASSERT_TRUE(t.ok());
        for (int i = 0; i < 2'000 && std::chrono::steady_clock::now() < until; ++i) {
            t.step();
            if (HasFatalFailure()) {
                std::printf("torture: failed in round %llu, step %d\n",
                            static_cast<unsigned long long>(round), i);
                return;
            }
        }
        cycles += t.cycles();
        events += t.eventsOut();
        most = std::max(most, t.mostInACycle());
    }
    std::printf("torture: %zu cycles, %zu events out, at most %zu in one cycle\n", cycles, events,
                most);
    EXPECT_GT(cycles, 0U);
}

} // namespace
} // namespace tessivane::lv2::test
