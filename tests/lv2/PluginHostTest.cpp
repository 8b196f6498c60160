// The two bundles as real hosts see them: loaded from the build tree with lilv,
// instantiated at 48 kHz and driven cycle by cycle.
#include "support/DenseCycle.hpp"
#include "support/RuleJSON.hpp"
#include "support/lv2/LilvHost.hpp"

#include <gtest/gtest.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <fstream>
#include <thread>

namespace tessivane::lv2::test {
namespace {

using namespace testsupport;
namespace j = testsupport::json;
using Bytes = std::vector<std::uint8_t>;

const std::string effectURI = "urn:midi-tessivane:effect";
const std::string instrumentURI = "urn:midi-tessivane:instrument";
const std::string midiEventType = LV2_MIDI__MidiEvent;

LilvHost& host() {
    static LilvHost h({TESSIVANE_LV2_BUNDLES_DIR "/midi-tessivane.lv2",
                       TESSIVANE_LV2_BUNDLES_DIR "/midi-tessivane-instrument.lv2"});
    return h;
}

OutEvent midiOut(std::int64_t frames, Bytes bytes) {
    return {frames, midiEventType, std::move(bytes)};
}

// A plug-in of either bundle, instantiated and activated, rules optionally restored
// from a JSON document through the state interface.
std::unique_ptr<HostedPlugin> start(const std::string& uri, const std::string& rulesJSON = "",
                                    bool activate = true, HostedPlugin::Options options = {}) {
    auto p = std::make_unique<HostedPlugin>(host(), uri, options);
    EXPECT_TRUE(p->ok());
    if (!rulesJSON.empty()) {
        p->restoreProperty(rulesJSON, host().map(LV2_ATOM__String));
    }
    if (activate) {
        p->activate();
    }
    return p;
}

class BothBundles : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(LV2, BothBundles, ::testing::Values(effectURI, instrumentURI),
                         [](const auto& info) {
                             return info.param == effectURI ? "Effect" : "Instrument";
                         });

TEST_P(BothBundles, IsFoundWithItsPortsAndName) {
    const LilvPlugin* p = host().plugin(GetParam());
    ASSERT_NE(p, nullptr);
    LilvNode* name = lilv_plugin_get_name(p);
    EXPECT_STREQ(lilv_node_as_string(name),
                 GetParam() == effectURI ? "MIDI Tessivane" : "MIDI Tessivane Instrument");
    lilv_node_free(name);
    EXPECT_EQ(lilv_plugin_get_num_ports(p), GetParam() == effectURI ? 2U : 4U);
    EXPECT_TRUE(lilv_plugin_verify(p));
}

TEST_P(BothBundles, PassesMIDIThroughWithNoRulesAndWritesSilence) {
    auto p = start(GetParam());
    p->midi(10, {0x90, 60, 100});
    p->midi(20, {0xF0, 1, 2, 3, 0xF7}); // system exclusive: skipped by the unit
    p->midi(30, {0xB3, 7, 99});
    p->midi(40, {}); // size 0: ignored
    const auto out = p->run(256);
    EXPECT_EQ(out,
              (std::vector<OutEvent>{midiOut(10, {0x90, 60, 100}), midiOut(30, {0xB3, 7, 99})}));
    for (std::size_t port : {2, 3}) {
        if (GetParam() == instrumentURI) {
            for (std::size_t i = 0; i < 256; ++i) {
                ASSERT_EQ(p->audio(port)[i], 0.0f) << port << ":" << i;
            }
        }
    }
    EXPECT_FALSE(p->outputOverflowed());
}

TEST_P(BothBundles, RestoredRulesMatchDelayConsumeAndPass) {
    // Note-on on channel 0: a CC now (consumed); any note-off: a note 10 ms later
    // (480 samples), passed on.
    const auto doc = j::document({
        j::rule(
            j::output(j::protocol(j::withChannel(176, j::value(0)), j::value(7), j::respective())),
            j::voice(j::noteOn(j::any()), j::value(0), "EatMatching")),
        j::rule(j::output(j::protocol(j::withChannel(144, j::triggerChannel()), j::respective(),
                                      j::value(1)),
                          10),
                j::voice(j::noteOff(j::any()), j::any(), "PassThrough"), "Echo"),
    });
    auto p = start(GetParam(), doc);
    p->midi(5, {0x90, 60, 100}); // matched, consumed
    p->midi(6, {0x91, 60, 100}); // other channel: passed
    p->midi(100, {0x82, 64, 0}); // note-off: passed, echo at 580
    EXPECT_EQ(p->run(256),
              (std::vector<OutEvent>{midiOut(5, {0xB0, 7, 100}), midiOut(6, {0x91, 60, 100}),
                                     midiOut(100, {0x82, 64, 0})}));
    EXPECT_TRUE(p->run(256).empty());
    EXPECT_EQ(p->run(256), (std::vector<OutEvent>{midiOut(580 - 512, {0x92, 64, 1})}));
}

// This process links nothing that draws: the plug-in's binary loads, restores and runs
// here, and neither it nor anything it needs brings the window system, GL or the
// editor's binary into the process.
TEST_P(BothBundles, RunsInAProcessWithoutTheWindowSystemAndLoadsNoneOfIt) {
    auto p = start(GetParam(),
                   j::document({j::rule(j::output(j::protocol(j::justStatus(192), j::value(9))),
                                        j::onLoad())}));
    EXPECT_EQ(p->run(64), (std::vector<OutEvent>{midiOut(0, {0xC0, 9})}));
    std::ifstream maps("/proc/self/maps");
    std::string line;
    bool pluginMapped = false;
    while (std::getline(maps, line)) {
        pluginMapped = pluginMapped || line.find("/midi_tessivane") != std::string::npos;
        for (const char* drawing : {"libX11", "libGL", "libOpenGL", "libxcb", "_ui.so"})
            EXPECT_EQ(line.find(drawing), std::string::npos) << line;
    }
    EXPECT_TRUE(pluginMapped);
}

TEST(PluginHost, ReadsLegacyRuleDocuments) {
    // A bare V1 array: CC 7 of any value on any channel sends a note-on, and passes.
    const std::string v1 =
        R"([{"output":{"message":{"Prime":{"_0":{"NoteOn":{"_0":{"value":0},"_1":{"value":60},"_2":{"value":100}}}}},)"
        R"("delay":{"ms":0}},"trigger":{"MessageBased":{"_0":{"variants":{"VoiceCategory":{"_0":{"variants":)"
        R"({"ControlChange":{"_0":{"value":7},"_1":{"AnyValue":{}}}},"channel":{"AnyChannel":{}}}}},)"
        R"("passTrough":{"PassThrough":{}}}}}}])";
    // A bare V2 array: an unnamed current rule.
    const std::string v2 = std::string("[") + R"({"output":)" +
                           j::output(j::programChange(j::value(2), 0, j::value(5))) +
                           R"(,"trigger":)" +
                           j::voice(j::noteOn(j::value(61)), j::any(), "EatMatching") + "}]";
    auto a = start(effectURI, v1);
    a->midi(3, {0xB5, 7, 1});
    EXPECT_EQ(a->run(64),
              (std::vector<OutEvent>{midiOut(3, {0x90, 60, 100}), midiOut(3, {0xB5, 7, 1})}));
    auto b = start(effectURI, v2);
    b->midi(3, {0x90, 61, 1});
    EXPECT_EQ(b->run(64), (std::vector<OutEvent>{midiOut(3, {0xB2, 0, 0}), midiOut(3, {0xC2, 5})}));
}

TEST(PluginHost, OnLoadRulesFireOnTheFirstNonEmptyRunOnly) {
    auto p = start(effectURI,
                   j::document({j::rule(j::output(j::protocol(j::justStatus(192), j::value(9))),
                                        j::onLoad())}));
    EXPECT_TRUE(p->run(0).empty()); // a pre-roll spends nothing
    EXPECT_TRUE(p->lastOutputWasSequence());
    EXPECT_EQ(p->run(128), (std::vector<OutEvent>{midiOut(0, {0xC0, 9})}));
    EXPECT_TRUE(p->run(128).empty());
    p->deactivate();
    p->activate();
    EXPECT_TRUE(p->run(128).empty());
}

TEST(PluginHost, PendingDelaysKeepTheirTimeAcrossDeactivate) {
    auto p =
        start(effectURI,
              j::document(
                  {j::rule(j::output(j::protocol(j::justStatus(176), j::value(1), j::value(1)), 10),
                           j::voice(j::noteOn(j::any()), j::any(), "EatMatching"))}));
    p->midi(0, {0x90, 1, 1}); // due 480 samples later
    EXPECT_TRUE(p->run(256).empty());
    p->deactivate();
    p->activate(); // the sample count goes on from 256
    EXPECT_EQ(p->run(256), (std::vector<OutEvent>{midiOut(480 - 256, {0xB0, 1, 1})}));
}

TEST(PluginHost, EveryDelayOfANoteComesOutWhateverTheHostDoesAroundARestore) {
    // Three echoes of one note, 100, 250 and 500 ms (4800, 12000, 24000 samples) later,
    // while the host restores the same rules in the ways hosts do: before the first
    // cycle, between two cycles (a host that pauses its audio thread for it), around a
    // deactivate, and from the state it saved itself.
    const auto echo = [](int note, int ms) {
        return j::rule(
            j::output(j::protocol(j::withChannel(144, j::value(1)), j::value(note), j::value(100)),
                      ms),
            j::voice(j::noteOn(j::any()), j::any(), "PassThrough"));
    };
    const auto doc = j::document({echo(70, 100), echo(71, 250), echo(72, 500)});
    enum class Restore { beforeFirstCycle, betweenCycles, aroundDeactivate, fromSavedState };
    for (const Restore how : {Restore::beforeFirstCycle, Restore::betweenCycles,
                              Restore::aroundDeactivate, Restore::fromSavedState}) {
        auto p = start(effectURI, doc, how != Restore::beforeFirstCycle);
        if (how == Restore::beforeFirstCycle) {
            p->restoreProperty(doc, host().map(LV2_ATOM__String));
            p->activate();
        }
        constexpr std::uint32_t block = 1024;
        p->midi(100, {0x90, 60, 64});
        std::vector<OutEvent> seen;
        for (std::int64_t cycle = 0; cycle < 30; ++cycle) {
            if (cycle == 3) { // the first echo is still 2 cycles away
                if (how == Restore::betweenCycles) {
                    p->restoreProperty(doc, host().map(LV2_ATOM__String));
                } else if (how == Restore::aroundDeactivate) {
                    p->deactivate();
                    p->restoreProperty(doc, host().map(LV2_ATOM__String));
                    p->activate();
                } else if (how == Restore::fromSavedState) {
                    p->restoreStateString(p->saveStateString());
                }
            }
            for (OutEvent e : p->run(block)) {
                e.frames += cycle * block;
                seen.push_back(e);
            }
        }
        EXPECT_EQ(seen, (std::vector<OutEvent>{
                            midiOut(100, {0x90, 60, 64}), midiOut(4900, {0x91, 70, 100}),
                            midiOut(12100, {0x91, 71, 100}), midiOut(24100, {0x91, 72, 100})}))
            << static_cast<int>(how);
    }
}

TEST(PluginHost, DelayRestoredBeforeActivateUsesTheHostRate) {
    const auto doc = j::document({j::rule(
        j::output(j::protocol(j::justStatus(144), j::value(1), j::value(2)), 100), j::onLoad())});
    // 100 ms at 48 kHz is 4800 samples, never the 4410 of the unit's default rate.
    for (const auto& [rate, due] :
         {std::pair{48000.0, 4800}, std::pair{44100.0, 4410}, std::pair{96000.0, 9600}}) {
        HostedPlugin::Options options;
        options.sampleRate = rate;
        auto p = start(effectURI, doc, true, options);
        std::vector<std::int64_t> seen;
        for (int cycle = 0; cycle < 24; ++cycle) {
            for (const auto& e : p->run(512)) {
                seen.push_back(cycle * 512 + e.frames);
            }
        }
        EXPECT_EQ(seen, std::vector<std::int64_t>{due}) << rate;
    }
}

TEST(PluginHost, TransportPositionsStartContinueAndStop) {
    auto p = start(effectURI,
                   j::document({
                       j::rule(j::output(j::protocol(j::justStatus(144), j::value(1), j::value(1))),
                               j::host("Start")),
                       j::rule(j::output(j::protocol(j::justStatus(144), j::value(2), j::value(1))),
                               j::host("Continue")),
                       j::rule(j::output(j::protocol(j::justStatus(144), j::value(3), j::value(1))),
                               j::host("Stop")),
                   }));
    EXPECT_TRUE(p->run(256).empty()); // stopped, all flags clear: nothing
    p->position(0, 1.0, 0);
    EXPECT_EQ(p->run(256), (std::vector<OutEvent>{midiOut(0, {0x90, 1, 1})}));
    EXPECT_TRUE(p->run(256).empty()); // still rolling: no change
    p->position(0, 0.0, std::nullopt);
    EXPECT_EQ(p->run(256), (std::vector<OutEvent>{midiOut(0, {0x90, 3, 1})}));
    p->position(0, 0.0, 48000); // relocated while stopped: flags unchanged
    EXPECT_TRUE(p->run(256).empty());
    p->position(0, 1.0, std::nullopt);
    EXPECT_EQ(p->run(256), (std::vector<OutEvent>{midiOut(0, {0x90, 2, 1})}));
    // A position taken in a pre-roll counts at the next cycle that renders.
    p->position(0, 0.0, std::nullopt);
    EXPECT_TRUE(p->run(0).empty());
    EXPECT_EQ(p->run(256), (std::vector<OutEvent>{midiOut(0, {0x90, 3, 1})}));
}

TEST(PluginHost, StateSavedByLilvReadsBackWithNonASCIIText) {
    const auto doc = j::document({j::rule(j::output(j::sysEx({1, 2, 3})),
                                          j::voice(j::noteOn(j::any()), j::any(), "EatMatching"),
                                          "Überton ♯ – 音 \U0001F3B9")});
    auto a = start(effectURI, doc);
    const auto saved = a->savedJSON();
    ASSERT_TRUE(saved.has_value());
    EXPECT_NE(saved->find("Überton ♯ – 音 \U0001F3B9"), std::string::npos);
    const std::string ttl = a->saveStateString();

    auto b = start(instrumentURI);
    b->restoreStateString(ttl);
    EXPECT_EQ(b->savedJSON(), saved);
    b->midi(0, {0x90, 1, 1});
    EXPECT_EQ(b->run(64), (std::vector<OutEvent>{midiOut(0, {0xF0, 1, 2, 3, 0xF7})}));
}

TEST(PluginHost, RestoringNothingOrAnEmptyValueEmptiesTheRules) {
    const auto doc =
        j::document({j::rule(j::output(j::protocol(j::justStatus(144), j::value(1), j::value(1))),
                             j::voice(j::noteOn(j::any()), j::any(), "EatMatching"))});
    struct Case {
        std::optional<std::string> value;
        const char* type;
    };
    for (const Case& c : {Case{std::nullopt, LV2_ATOM__String}, Case{"", LV2_ATOM__String}}) {
        auto p = start(effectURI, doc);
        p->restoreProperty(c.value, host().map(c.type));
        EXPECT_EQ(p->savedJSON(), std::optional<std::string>(R"({"rules":[]})")) << c.type;
        p->midi(0, {0x90, 60, 1});
        EXPECT_EQ(p->run(64), (std::vector<OutEvent>{midiOut(0, {0x90, 60, 1})}));
    }
}

// A readable document under another type than atom:String (as a later version might
// store it) is not read: no rule runs, the log says what type it came as, and it is
// saved back as it came, type and flags included, also through a host's project file.
TEST(PluginHost, AStateOfAnotherTypeIsKeptWithItsTypeAndFlags) {
    const auto doc =
        j::document({j::rule(j::output(j::protocol(j::justStatus(144), j::value(1), j::value(1))),
                             j::voice(j::noteOn(j::any()), j::any(), "EatMatching"))});
    struct Case {
        const char* type;
        std::uint32_t flags;
    };
    for (const Case& c : {Case{LV2_ATOM__Chunk, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE},
                          Case{"urn:midi-tessivane:test-later-type", LV2_STATE_IS_POD}}) {
        SCOPED_TRACE(c.type);
        HostedPlugin::Options options;
        options.withLog = true;
        auto p = start(effectURI, doc, true, options);
        p->restoreProperty(doc, host().map(c.type), c.flags);
        p->midi(0, {0x90, 60, 1});
        EXPECT_EQ(p->run(64), (std::vector<OutEvent>{midiOut(0, {0x90, 60, 1})}));
        const auto messages = p->logMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].second.find(std::string("stored as ") + c.type + ", not as text"),
                  std::string::npos)
            << messages[0].second;

        const std::string stored = doc + '\0'; // the bytes restoreProperty handed over
        const auto saved = p->savedValue();
        EXPECT_EQ(saved.bytes, stored);
        EXPECT_EQ(saved.type, host().map(c.type));
        EXPECT_EQ(saved.flags, c.flags);

        auto other = start(instrumentURI);
        other->restoreStateString(p->saveStateString());
        const auto reloaded = other->savedValue();
        EXPECT_EQ(reloaded.bytes, stored);
        EXPECT_EQ(reloaded.type, host().map(c.type));

        // A readable restore sets the rules anew, as text.
        p->restoreProperty(doc, host().map(LV2_ATOM__String));
        EXPECT_EQ(p->savedJSON(), doc);
    }
}

// A project saved by a newer version (a rule kind this one does not know) or damaged
// text: no rule runs, but saving gives back the very text that was restored, so one
// save cannot wipe the project's rules; the host's log says why, once per restore.
TEST(PluginHost, AnUnreadableStateIsKeptAndSavedBackUnchanged) {
    const std::string readable =
        j::rule(j::output(j::protocol(j::justStatus(144), j::value(1), j::value(1))),
                j::voice(j::noteOn(j::any()), j::any(), "EatMatching"), "Known");
    const std::string future =
        R"({"name":"From a newer version","trigger":{"OnLoad":{}},)"
        R"("output":{"message":{"Arpeggio":{"_0":[1,2,3]}},"delay":{"ms":0}}})";
    for (const std::string& text :
         {R"({"rules":[)" + readable + "," + future + "]}", std::string("{not json \u00e9 ♯")}) {
        HostedPlugin::Options options;
        options.withLog = true;
        auto p = start(effectURI, text, true, options);
        EXPECT_EQ(p->savedJSON(), text);
        p->midi(0, {0x90, 60, 1}); // no rule runs: passed on
        EXPECT_EQ(p->run(64), (std::vector<OutEvent>{midiOut(0, {0x90, 60, 1})}));

        // Through a host's project file and into another instance, still whole.
        auto other = start(instrumentURI);
        other->restoreStateString(p->saveStateString());
        EXPECT_EQ(other->savedJSON(), text);

        const auto messages = p->logMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].first, LV2_LOG__Warning);
        EXPECT_NE(messages[0].second.find("could not be read"), std::string::npos);

        // A readable restore sets the rules anew: from then on they are what is saved.
        const std::string replacement = j::document({readable});
        p->restoreProperty(replacement, host().map(LV2_ATOM__String));
        EXPECT_EQ(p->savedJSON(), replacement);
        EXPECT_EQ(p->logMessages().size(), 1u);
    }
}

// The host's log keeps the stored format's own words before the detail, and passes on
// nothing but valid UTF-8, whatever bytes the parser quotes from the document.
TEST(PluginHost, TheLogOfAnUnreadableStateKeepsTheFormatsWordsAndIsValidText) {
    const struct {
        std::string text;
        std::string says;
    } cases[] = {
        {R"({"rules":[{"name":"n","trigger":{"Someday":{}},)"
         R"("output":{"message":{"SystemExclusive":{"_0":[]}},"delay":{"ms":0}}}]})",
         "Invalid number of keys found, expected one. Unknown kind \"Someday\""},
        {"{\"rules\":[{\"name\":\"ab\xFF\xC3\"}]}", "'\"ab\uFFFD'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        HostedPlugin::Options options;
        options.withLog = true;
        auto p = start(effectURI, c.text, true, options);
        const auto messages = p->logMessages();
        ASSERT_EQ(messages.size(), 1u);
        const std::string& line = messages[0].second;
        EXPECT_NE(line.find(c.says), std::string::npos) << line;
        EXPECT_EQ(line.find_first_of("\xFF\xC3"), std::string::npos) << line;
    }
}

TEST(PluginHost, TinyOutputBuffersNeverOverflow) {
    const auto doc = j::document({j::rule(j::output(j::sysEx(std::vector<int>(40, 5))),
                                          j::voice(j::noteOn(j::any()), j::any(), "PassThrough"))});
    // Each forwarded note takes 24 bytes of a sequence, the 42-byte message 64.
    Bytes sysex{0xF0};
    sysex.insert(sysex.end(), 40, 5);
    sysex.push_back(0xF7);
    struct Case {
        std::uint32_t capacity;
        std::size_t events;
    };
    for (const Case& c : {Case{0, 0}, Case{4, 0}, Case{8, 0}, Case{31, 0}, Case{8 + 64, 1},
                          Case{8 + 64 + 24, 2}, Case{8 + 64 + 24 + 63, 2}}) {
        auto p = start(effectURI, doc);
        for (std::uint32_t f = 0; f < 5; ++f) {
            p->midi(f, {0x90, 60, 1});
        }
        const auto out = p->run(64, c.capacity);
        EXPECT_FALSE(p->outputOverflowed()) << c.capacity;
        EXPECT_EQ(p->lastOutputFault(), nullptr) << c.capacity;
        EXPECT_EQ(out.size(), c.events) << c.capacity;
        // The next cycle with a normal buffer sends what did not fit, in order at its
        // first frame, then its own.
        std::vector<OutEvent> expected;
        for (std::uint32_t f = 0; f < 5; ++f) {
            expected.push_back(midiOut(0, sysex));
            expected.push_back(midiOut(0, {0x90, 60, 1}));
        }
        expected.erase(expected.begin(), expected.begin() + std::ptrdiff_t(c.events));
        expected.push_back(midiOut(0, {0x80, 60, 0}));
        p->midi(0, {0x80, 60, 0});
        EXPECT_EQ(p->run(64), expected) << c.capacity;
    }
}

TEST(PluginHost, AMessageTooLongForAnyCycleIsDroppedAloneAndACycleWithoutRoomKeepsItsOutput) {
    // 70,000 bytes of system exclusive against the 65,536-byte buffer the bundle asks
    // for: it can never go out, but the notes after it must.
    const auto doc = j::document({
        j::rule(j::output(j::protocol(j::justStatus(192), j::value(9))), j::onLoad()),
        j::rule(j::output(j::sysEx(std::vector<int>(70'000, 5))),
                j::voice(j::noteOn(j::any()), j::any(), "PassThrough")),
        j::rule(j::output(j::protocol(j::justStatus(176), j::value(1), j::value(1)), 1),
                j::voice(j::noteOn(j::any()), j::any(), "PassThrough")),
    });
    auto p = start(effectURI, doc);
    // No room for a single event: the cycle still renders, and all it sends waits for
    // the next cycle with room (which tells that the long message can never fit).
    p->midi(0, {0x90, 60, 1});
    EXPECT_TRUE(p->run(64, 8).empty());
    EXPECT_FALSE(p->outputOverflowed());
    for (int cycle = 0; cycle < 3; ++cycle) {
        for (std::uint32_t f = 0; f < 3; ++f)
            p->midi(f * 10, {0x90, std::uint8_t(60 + f), 1});
        const auto out = p->run(256);
        std::vector<OutEvent> expected;
        if (cycle == 0) {
            // In the order sent: the on-load rule, the note's echo (due within that
            // cycle), the note itself.
            expected.push_back(midiOut(0, {0xC0, 9}));
            expected.push_back(midiOut(0, {0xB0, 1, 1}));
            expected.push_back(midiOut(0, {0x90, 60, 1}));
        }
        for (std::uint32_t f = 0; f < 3; ++f)
            expected.push_back(midiOut(f * 10, {0x90, std::uint8_t(60 + f), 1}));
        // Each note's echo, 48 samples (1 ms) after it.
        for (std::uint32_t f = 0; f < 3; ++f)
            expected.push_back(midiOut(48 + f * 10, {0xB0, 1, 1}));
        std::stable_sort(expected.begin(), expected.end(),
                         [](const OutEvent& a, const OutEvent& b) { return a.frames < b.frames; });
        EXPECT_EQ(out, expected) << cycle;
    }
}

TEST(PluginHost, ADenseCycleGoesOutWholeWhileTheOutputHasRoom) {
    // 5,000 note-ons and 5,000 note-offs in one 4,096-frame cycle into a 1 MiB output:
    // every one goes out, in order. A host that announces no sequence size gets the
    // floor's storage: beyond it the cycle overflows, and the host's log is told.
    struct Case {
        std::optional<std::int32_t> sequenceSize;
        std::size_t events;
        std::size_t written;
    };
    constexpr std::uint32_t oneMiB = 1024 * 1024;
    for (const Case& c : {Case{oneMiB, 10'000, 10'000}, Case{std::nullopt, 12'000, 10'922}}) {
        HostedPlugin::Options options;
        options.sequenceSize = c.sequenceSize;
        options.withLog = true;
        auto p = start(effectURI, "", true, options);
        const auto notes = denseNotes(c.events, 4096);
        for (const auto& n : notes)
            p->midi(n.frame, {n.bytes.begin(), n.bytes.end()});
        const auto out = p->run(4096, oneMiB);
        EXPECT_EQ(p->lastOutputFault(), nullptr);
        ASSERT_EQ(out.size(), c.written);
        for (std::size_t i = 0; i < out.size(); ++i) {
            ASSERT_EQ(out[i],
                      midiOut(notes[i].frame, {notes[i].bytes.begin(), notes[i].bytes.end()}))
                << i;
        }
        p->deactivate();
        const auto messages = p->logMessages();
        if (c.written == c.events) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].second.find("more MIDI than it could hold"), std::string::npos);
        }
    }
}

TEST(PluginHost, OutputIsAlwaysInTimeOrder) {
    // A delayed echo due at frame 42 of the next cycle is sent before that cycle's
    // events at frames 10 and 20, and the input itself arrives out of order.
    const auto doc = j::document(
        {j::rule(j::output(j::protocol(j::justStatus(176), j::value(1), j::value(1)), 1),
                 j::voice(j::noteOn(j::any()), j::any(), "PassThrough"))});
    auto p = start(effectURI, doc);
    p->midi(250, {0x90, 1, 1}); // echo 1 ms (48 samples) later: 298, the next cycle's frame 42
    ASSERT_EQ(p->run(256).size(), 1U);
    p->midi(20, {0xB0, 2, 2});
    p->midi(10, {0xB0, 3, 3}); // a host's mistake: earlier than the event before it
    EXPECT_EQ(p->run(256),
              (std::vector<OutEvent>{midiOut(10, {0xB0, 3, 3}), midiOut(20, {0xB0, 2, 2}),
                                     midiOut(42, {0xB0, 1, 1})}));
}

TEST(PluginHost, SurvivesMisbehavingHosts) {
    // Required feature missing: no instance.
    HostedPlugin::Options noMap;
    noMap.withMap = false;
    HostedPlugin missing(host(), effectURI, noMap);
    EXPECT_FALSE(missing.ok());

    // run before activate: an empty sequence, nothing spent.
    auto p = start(effectURI,
                   j::document({j::rule(j::output(j::protocol(j::justStatus(192), j::value(9))),
                                        j::onLoad())}),
                   /*activate=*/false);
    p->midi(0, {0x90, 1, 1});
    EXPECT_TRUE(p->run(64).empty());
    EXPECT_TRUE(p->lastOutputWasSequence());
    p->activate();
    EXPECT_EQ(p->run(64), (std::vector<OutEvent>{midiOut(0, {0xC0, 9})}));

    // Ports unconnected: run does nothing harmful.
    lilv_instance_connect_port(p->instance(), 0, nullptr);
    lilv_instance_connect_port(p->instance(), 1, nullptr);
    lilv_instance_connect_port(p->instance(), 7, nullptr); // no such port
    lilv_instance_run(p->instance(), 64);

    // An input port that holds no sequence.
    auto q = start(instrumentURI);
    EXPECT_TRUE(q->run(64).empty());
}

TEST(PluginHost, RestoreFromAnotherThreadWhileCyclesRun) {
    const auto a =
        j::document({j::rule(j::output(j::protocol(j::justStatus(144), j::value(1), j::value(1))),
                             j::voice(j::noteOn(j::any()), j::any(), "EatMatching"))});
    const auto b = j::document({});
    auto p = start(effectURI, a);
    // Stopped and joined however the test ends: an assertion below returns while it runs.
    std::jthread restorer([&](std::stop_token stop) {
        for (int i = 0; !stop.stop_requested(); ++i) {
            p->restoreProperty(i % 2 ? a : b, host().map(LV2_ATOM__String));
        }
    });
    for (int cycle = 0; cycle < 2000; ++cycle) {
        p->midi(0, {0x90, 60, 1});
        const auto out = p->run(64);
        ASSERT_EQ(out.size(), 1U); // either rule set gives exactly one message
    }
}

} // namespace
} // namespace tessivane::lv2::test
