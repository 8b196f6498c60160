// The effect bundle, loaded with lilv, against host outputs that fill up: what a cycle
// has no room for goes out in the cycles after, in order, and is logged as sent when
// it goes; what is still lost says so in the out log. The logs are followed as an
// editor follows them: through the interface the plug-in's binary hands out, with the
// unit's log rings connected.
#include "audio_unit/EventLogRing.hpp"
#include "audio_unit/MIDITessivaneAUAudioUnit.hpp"
#include "lv2/InstanceInterface.hpp"
#include "support/DenseCycle.hpp"
#include "support/RuleBuilders.hpp"
#include "support/RuleJSON.hpp"
#include "support/lv2/LilvHost.hpp"

#include <gtest/gtest.h>
#include <lv2/midi/midi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace tessivane::lv2::test {
namespace {

using namespace testsupport;
namespace j = testsupport::json;
using audio_unit::EventLogEntry;
using V = audio_unit::EventLogEntryVariants;
using Bytes = std::vector<std::uint8_t>;

const std::string effectURI = "urn:midi-tessivane:effect";
// The output the bundle declares as its minimum.
constexpr std::uint32_t smallOutput = 65536;

LilvHost& host() {
    static LilvHost h({TESSIVANE_LV2_BUNDLES_DIR "/midi-tessivane.lv2"});
    return h;
}

// An active instance with `rulesJSON` restored (none when empty) and an editor's view
// of it: the unit, reached as an editor reaches it, with its log rings connected.
struct Watched {
    std::unique_ptr<HostedPlugin> plugin;
    std::shared_ptr<audio_unit::EditorAccess> unit;
    std::int64_t cycleStart = 0;

    explicit Watched(const std::string& rulesJSON, HostedPlugin::Options options = {}) {
        plugin = std::make_unique<HostedPlugin>(host(), effectURI, options);
        EXPECT_TRUE(plugin->ok());
        if (!rulesJSON.empty()) plugin->restoreProperty(rulesJSON, host().map(LV2_ATOM__String));
        const auto* access = static_cast<const InstanceAccess*>(
            lilv_instance_get_extension_data(plugin->instance(), instanceAccessBuildURI()));
        unit = access->instance(lilv_instance_get_handle(plugin->instance()))->audioUnit();
        unit->connectLogs(1 << 16, 1 << 24);
        plugin->activate();
    }

    // One cycle; the events written, each at its absolute sample time.
    std::vector<OutEvent> run(std::uint32_t frames, std::uint32_t capacity = smallOutput) {
        auto out = plugin->run(frames, capacity);
        EXPECT_FALSE(plugin->outputOverflowed());
        EXPECT_EQ(plugin->lastOutputFault(), nullptr);
        for (auto& e : out)
            e.frames += cycleStart;
        cycleStart += frames;
        return out;
    }

    std::vector<EventLogEntry> outLog() {
        std::vector<EventLogEntry> in;
        std::vector<EventLogEntry> entries;
        unit->drainLogs(1 << 16, in, entries);
        return entries;
    }
};

// A 1,000-byte system-exclusive message that says which of a series it is.
Bytes numberedSysEx(int i) {
    Bytes data(998, std::uint8_t(i % 128));
    data[0] = std::uint8_t(i / 128);
    return data;
}
Bytes framed(const Bytes& data) {
    Bytes message{0xF0};
    message.insert(message.end(), data.begin(), data.end());
    message.push_back(0xF7);
    return message;
}
std::vector<int> asInts(const Bytes& bytes) {
    return std::vector<int>(bytes.begin(), bytes.end());
}

TEST(FullOutput, AHundredLargeMessagesAllComeOutInOrderEachLoggedOnceWhenSent) {
    // 1,000 bytes take 1,016 of a sequence: 64 fit into the smallest output a host may
    // give, and the rest wait for the next cycle.
    enum class Source { onLoad, delayedOnLoad, sendPresses };
    constexpr int count = 100;
    for (const Source source : {Source::onLoad, Source::delayedOnLoad, Source::sendPresses}) {
        SCOPED_TRACE(int(source));
        std::vector<std::string> rules;
        for (int i = 0; source != Source::sendPresses && i < count; ++i) {
            // 1 ms is 48 samples: due in the second cycle of 32 frames, all at once.
            rules.push_back(j::rule(
                j::output(j::sysEx(asInts(numberedSysEx(i))), source == Source::onLoad ? 0 : 1),
                j::onLoad(), "load " + std::to_string(i)));
        }
        Watched w(rules.empty() ? "" : j::document(rules));
        std::vector<OutEvent> out;
        if (source == Source::sendPresses) {
            // A person pressing "Send" while the host renders: presses come from the
            // editor's thread, between and during cycles.
            std::atomic<bool> pressed{false};
            std::thread editor([&] {
                auto& access = *w.unit;
                for (int i = 0; i < count; ++i) {
                    EXPECT_EQ(access.addInstantMessage(sysexOut(numberedSysEx(i))),
                              engine::RuleProcessor::InstantMessageResult::queued);
                    if (i % 10 == 9) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                pressed = true;
            });
            while (!pressed) {
                const auto cycle = w.run(32);
                out.insert(out.end(), cycle.begin(), cycle.end());
            }
            editor.join();
        }
        for (int cycle = 0; cycle < 4; ++cycle) {
            const auto written = w.run(32);
            EXPECT_LE(written.size(), 64u);
            out.insert(out.end(), written.begin(), written.end());
        }

        ASSERT_EQ(out.size(), std::size_t(count));
        const auto log = w.outLog();
        ASSERT_EQ(log.size(), std::size_t(count));
        std::vector<Bytes> expected, sent;
        for (int i = 0; i < count; ++i) {
            expected.push_back(framed(numberedSysEx(i)));
            sent.push_back(out[std::size_t(i)].bytes);
            // Logged once, at the time it really went out.
            EXPECT_EQ(log[std::size_t(i)], (EventLogEntry{out[std::size_t(i)].frames,
                                                          V::MIDI{out[std::size_t(i)].bytes}}))
                << i;
        }
        // In the order sent; delayed messages due at one time leave their queue in its
        // own order, so there only each once.
        if (source == Source::delayedOnLoad) {
            std::sort(sent.begin(), sent.end());
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(sent, expected);
    }
}

TEST(FullOutput, ANoteOffDueIntoAFullOutputComesOutInTheNextCycle) {
    // The note-off follows its note-on by 1 ms (48 samples), into a cycle whose output
    // has no room at all.
    Watched w(j::document(
        {j::rule(j::output(j::protocol(j::justStatus(128), j::value(60), j::value(0)), 1),
                 j::voice(j::noteOn(j::value(60)), j::any(), "EatMatching"))}));
    w.plugin->midi(0, {0x90, 60, 100});
    EXPECT_TRUE(w.run(32).empty());
    w.plugin->midi(5, {0x90, 61, 100}); // not matched: forwarded, and it waits too
    EXPECT_TRUE(w.run(32, 8).empty());
    w.plugin->midi(0, {0x90, 62, 100});
    EXPECT_EQ(w.run(32), (std::vector<OutEvent>{{64, LV2_MIDI__MidiEvent, {0x80, 60, 0}},
                                                {64, LV2_MIDI__MidiEvent, {0x90, 61, 100}},
                                                {64, LV2_MIDI__MidiEvent, {0x90, 62, 100}}}));
    EXPECT_EQ(w.outLog(), (std::vector<EventLogEntry>{{64, V::MIDI{{0x80, 60, 0}}},
                                                      {64, V::MIDI{{0x90, 61, 100}}},
                                                      {64, V::MIDI{{0x90, 62, 100}}}}));
    EXPECT_TRUE(w.run(32).empty()); // nothing twice
}

TEST(FullOutput, TwelveThousandDelayedMessagesFromOneCycleKeepTheLatestTenThousandAndSaySo) {
    // Each note queues a control change 100 ms (4,800 samples) later, beyond its cycle;
    // the queue holds 10,000, so the 2,000 earliest make room for the last ones.
    HostedPlugin::Options options;
    options.sequenceSize = 1024 * 1024;
    Watched w(j::document({j::rule(
                  j::output(j::protocol(j::justStatus(176), j::value(1), j::value(1)), 100),
                  j::voice(j::noteOn(j::any()), j::any(), "EatMatching"))}),
              options);
    constexpr std::size_t notes = 12'000;
    for (std::size_t k = 0; k < notes; ++k)
        w.plugin->midi(std::uint32_t(k * 4096 / notes), {0x90, std::uint8_t(k % 128), 100});
    EXPECT_TRUE(w.run(4096, 1024 * 1024).empty());
    std::size_t sent = 0;
    for (int cycle = 0; cycle < 3; ++cycle)
        sent += w.run(4096, 1024 * 1024).size();
    EXPECT_EQ(sent, 10'000u);

    const auto log = w.outLog();
    ASSERT_EQ(log.size(), 10'001u);
    // Told where the first was dropped: at the note whose message took its place.
    EXPECT_EQ(log[0],
              (EventLogEntry{std::int64_t(10'000 * 4096 / notes), V::DelayedDropped{2000}}));
    // The earliest that came out is that of the first note kept.
    EXPECT_EQ(log[1].timestamp, std::int64_t(2000 * 4096 / notes) + 4800);
}

TEST(FullOutput, WhatCannotWaitIsLostWithALineAndTheEndedCycleSaysWhichInputItSkipped) {
    // A host whose output has no room cycle after cycle: the messages wait until the
    // waiting room (as large as a cycle's storage, here the floor's 256 KiB) is full.
    // Then the cycle ends at the message that could not wait, and the log says so, and
    // which incoming events the ended cycle never processed.
    Watched w("");
    std::size_t cycles = 0;
    bool ended = false;
    while (!ended && cycles < 20) {
        for (std::uint32_t f = 0; f < 1000; ++f)
            w.plugin->midi(f, {0x90, std::uint8_t(f % 128), 100});
        EXPECT_TRUE(w.run(1000, 8).empty());
        ++cycles;
        for (const auto& e : w.outLog()) {
            if (const auto* unsent = e.variants.getIf<V::Unsent>()) {
                EXPECT_EQ(unsent->length, 3u);
                ended = true;
            } else {
                const auto* skipped = e.variants.getIf<V::NotProcessed>();
                ASSERT_NE(skipped, nullptr) << "only the end of the cycle is logged";
                EXPECT_TRUE(skipped->cycleEnded);
                EXPECT_TRUE(ended);
            }
        }
    }
    ASSERT_TRUE(ended);
    // All that waited, as many as a cycle's storage holds, goes out in the next cycle
    // with room, in order.
    std::vector<OutEvent> out;
    for (int cycle = 0; cycle < 3; ++cycle) {
        const auto written = w.run(1000, 1024 * 1024);
        out.insert(out.end(), written.begin(), written.end());
    }
    ASSERT_EQ(out.size(), std::size_t(256 * 1024 / 24));
    EXPECT_EQ(cycles, out.size() / 1000 + 1);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i].bytes, (Bytes{0x90, std::uint8_t(i % 1000 % 128), 100})) << i;
}

} // namespace
} // namespace tessivane::lv2::test
