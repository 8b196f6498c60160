#include "UnitHarness.hpp"

#include "model/RuleCoding.hpp"
#include "model/Text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

using namespace tessivane::audio_unit;
using namespace tessivane::audio_unit::testing;

using HT = HostTransportTriggerVariantsV2;

// ---- construction, buses, parameters, names ------------------------------------------

TEST(MIDITessivaneAUAudioUnit, DeclaresItsBusesParametersAndOutput) {
    UnitHarness h;
    auto& unit = *h.unit;
    EXPECT_EQ(unit.MIDIOutputNames(), std::vector<std::string>{"MIDITessivane"});

    for (const auto& busses : {unit.inputBusses(), unit.outputBusses()}) {
        ASSERT_EQ(busses->count(), 1u);
        EXPECT_EQ(&busses->ownerAudioUnit(), &unit);
        const auto& bus = (*busses)[0];
        EXPECT_EQ(bus->format(),
                  AVAudioFormat(AVAudioCommonFormat::PCMFormatFloat32, 44100, 2, false));
        EXPECT_EQ(bus->maximumChannelCount(), 8u);
    }
    EXPECT_EQ(unit.inputBusses()->busType(), AUAudioUnitBusType::Input);
    EXPECT_EQ(unit.outputBusses()->busType(), AUAudioUnitBusType::Output);
    EXPECT_EQ(unit.inputBusses(), unit.inputBusses()); // made once

    const auto tree = unit.parameterTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->allParameters().empty());
    unit.setParameterTree(AUParameterTree::createTreeWithChildren(
        {std::make_shared<AUParameter>("p", "P", 1, 0.0f, 1.0f, 0.0f)}));
    EXPECT_EQ(unit.parameterTree(), tree);
}

TEST(MIDITessivaneAUAudioUnit, ABaseInitializerFailureReachesTheCaller) {
    AUError error;
    EXPECT_EQ(
        AUAudioUnit::instantiate<MIDITessivaneAUAudioUnit>(AudioComponentDescription{}, 0, &error),
        nullptr);
    EXPECT_EQ(error.domain, NSOSStatusErrorDomain);
    EXPECT_EQ(error.code, kAudioComponentErr_InvalidComponentID);
}

// ---- render resources ----------------------------------------------------------------

TEST(MIDITessivaneAUAudioUnit, AllocationFailsWhenChannelCountsDiffer) {
    UnitHarness h;
    ASSERT_FALSE((*h.unit->outputBusses())[0]->setFormat(AVAudioFormat::standard(48000, 1)));
    const auto error = h.unit->allocateRenderResources();
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, (AUError{NSOSStatusErrorDomain, -10875}));
    EXPECT_FALSE(h.unit->renderResourcesAllocated());
    EXPECT_EQ(h.unit->processor.sampleRate.load(), 44100u);
}

TEST(MIDITessivaneAUAudioUnit, AllocationTakesTheOutputRateForLaterRuleSets) {
    UnitHarness h;
    h.setRules({rule(delayed(marker(1), 100), onLoad())});
    for (const auto& busses : {h.unit->inputBusses(), h.unit->outputBusses()}) {
        ASSERT_FALSE((*busses)[0]->setFormat(AVAudioFormat::standard(48000.9, 2)));
    }
    ASSERT_EQ(h.unit->allocateRenderResources(), std::nullopt);
    EXPECT_TRUE(h.unit->renderResourcesAllocated());
    EXPECT_EQ(h.unit->processor.sampleRate.load(), 48000u); // truncated

    // Rules set before keep their delays; the next set converts at the new rate.
    const auto delay = [&] {
        return h.unit->processor.dispatchQueue.sync(
            [&] { return h.unit->processor.onLoadTable().at(0).delay; });
    };
    EXPECT_EQ(delay(), 4410);
    h.setRules(h.rules());
    EXPECT_EQ(delay(), 4800);

    // Deallocation keeps the processor and its rules.
    h.unit->deallocateRenderResources();
    EXPECT_FALSE(h.unit->renderResourcesAllocated());
    EXPECT_EQ(h.rules().size(), 1u);
}

// ---- render cycles -------------------------------------------------------------------

TEST(MIDITessivaneAUAudioUnit, NoRulesForwardsTheEventAndLogsBothWays) {
    struct Case {
        const char* name;
        std::uint8_t cable;
    };
    for (const Case c : {Case{"cable 0", 0}, Case{"cable 3 goes out on cable 0", 3}}) {
        SCOPED_TRACE(c.name);
        UnitHarness h;
        EXPECT_EQ(h.cycle(900, 512, {midiEvent(1000, {0x90, 60, 100}, c.cable)}), noErr);
        EXPECT_EQ(h.sent, (std::vector<Sent>{{1000, 0, {0x90, 60, 100}}}));
        EXPECT_EQ(h.inLog, std::vector<EventLogEntry>{midiEntry(1000, {0x90, 60, 100})});
        EXPECT_EQ(h.outLog, std::vector<EventLogEntry>{midiEntry(1000, {0x90, 60, 100})});
    }
}

TEST(MIDITessivaneAUAudioUnit, EventLengthIsClampedToTheRecordsThreeBytes) {
    UnitHarness h;
    auto longEvent = midiEvent(5, {0xB0, 7, 1});
    longEvent.MIDI.length = 9;
    auto emptyEvent = midiEvent(6, {0xB0, 7, 1});
    emptyEvent.MIDI.length = 0;
    EXPECT_EQ(h.cycle(0, 64, {longEvent, emptyEvent}), noErr);
    EXPECT_EQ(h.inLog, (std::vector<EventLogEntry>{midiEntry(5, {0xB0, 7, 1}), midiEntry(6, {})}));
    EXPECT_EQ(h.sent, (std::vector<Sent>{{5, 0, {0xB0, 7, 1}}, {6, 0, {}}}));
}

TEST(MIDITessivaneAUAudioUnit, OnlyPlainMIDIEventsAreLoggedAndForwarded) {
    UnitHarness h;
    const std::array<std::uint8_t, 4> sysex{0xF0, 0x7D, 0x01, 0xF7};
    const std::array<std::uint32_t, 1> words{0x20903C64};
    EXPECT_EQ(
        h.cycle(0, 64,
                {AURenderEvent::makeSysEx(1, 0, sysex), AURenderEvent::makeParameter(2, 0, 0.5f),
                 AURenderEvent::makeParameter(3, 0, 0.5f, 16),
                 AURenderEvent::makeEventList(4, 0, words), midiEvent(5, {0x80, 60, 0})}),
        noErr);
    EXPECT_EQ(h.inLog, std::vector<EventLogEntry>{midiEntry(5, {0x80, 60, 0})});
    EXPECT_EQ(h.sent, (std::vector<Sent>{{5, 0, {0x80, 60, 0}}}));
}

TEST(MIDITessivaneAUAudioUnit, CycleOrderIsOnLoadSendNowDelayedTransportThenEvents) {
    UnitHarness h;
    h.useTransport();
    h.flags = AUHostTransportStateMoving;
    h.setRules({rule(marker(1), onLoad()), rule(delayed(marker(2), 1), onLoad()),
                rule(marker(4), onHost(hostStart()))});
    h.unit->processor.addInstantMessage(
        RuleOutputVariantsV2::Protocol{StatusByteV2::JustStatus{StatusV2::CC},
                                       GenericByteV2::Value{3}, GenericByteV2::Value{127}});
    // The 1 ms delay (44 samples) falls into the second cycle, before its transport and events.
    EXPECT_EQ(h.cycle(0, 32, {midiEvent(10, {0x90, 1, 1})}), noErr);
    h.flags = 0;
    EXPECT_EQ(h.cycle(32, 32, {midiEvent(40, {0x90, 2, 2})}), noErr);
    EXPECT_EQ(h.sent, (std::vector<Sent>{{0, 0, {0xB0, 1, 127}},
                                         {0, 0, {0xB0, 3, 127}},
                                         {0, 0, {0xB0, 4, 127}},
                                         {10, 0, {0x90, 1, 1}},
                                         {44, 0, {0xB0, 2, 127}},
                                         {40, 0, {0x90, 2, 2}}}));
    EXPECT_EQ(h.inLog,
              (std::vector<EventLogEntry>{hostEntry(0, hostStart()), midiEntry(10, {0x90, 1, 1}),
                                          hostEntry(32, hostStop()), midiEntry(40, {0x90, 2, 2})}));
}

TEST(MIDITessivaneAUAudioUnit, TransportChangesAreClassifiedAndRunHostRules) {
    struct Step {
        AUHostTransportStateFlags flags;
        double position;
        std::optional<HT> logged; // and the host rule of that kind sends its CC
    };
    constexpr auto moving = AUHostTransportStateMoving;
    const std::vector<Step> steps{
        {0, 0, std::nullopt},                                            // stopped, as at the start
        {moving, 0, hostStart()},                                        // start
        {moving, 0, std::nullopt},                                       // unchanged
        {moving | AUHostTransportStateRecording, 48000, hostContinue()}, // any bit counts
        {0, 48000, hostStop()},                                          // stop
        {moving, 48000, hostContinue()},                                 // continue
        {moving | AUHostTransportStateChanged, 0, hostStart()},          // the changed bit too
    };
    UnitHarness h;
    h.useTransport();
    h.setRules({rule(marker(10), onHost(hostStart())), rule(marker(11), onHost(hostContinue())),
                rule(marker(12), onHost(hostStop()))});
    std::int64_t now = 0;
    for (std::size_t i = 0; i < steps.size(); ++i, now += 100) {
        SCOPED_TRACE("step " + std::to_string(i));
        h.inLog.clear();
        h.sent.clear();
        h.flags = steps[i].flags;
        h.samplePosition = steps[i].position;
        ASSERT_EQ(h.cycle(now, 100), noErr);
        if (!steps[i].logged) {
            EXPECT_TRUE(h.inLog.empty());
            EXPECT_TRUE(h.sent.empty());
            continue;
        }
        EXPECT_EQ(h.inLog, std::vector<EventLogEntry>{hostEntry(now, *steps[i].logged)});
        const Byte cc = Byte(10 + steps[i].logged->ordinal());
        EXPECT_EQ(h.sent, (std::vector<Sent>{{now, 0, {0xB0, cc, 127}}}));
    }
}

TEST(MIDITessivaneAUAudioUnit, FirstCycleReportingAnyFlagIsAChange) {
    UnitHarness h;
    h.useTransport();
    h.flags = AUHostTransportStateChanged;
    EXPECT_EQ(h.cycle(0, 64), noErr);
    EXPECT_EQ(h.inLog, std::vector<EventLogEntry>{hostEntry(0, hostStop())});
}

TEST(MIDITessivaneAUAudioUnit, WithoutATransportBlockNoHostEventsOccur) {
    UnitHarness h;
    h.setRules({rule(marker(10), onHost(hostStart())), rule(marker(12), onHost(hostStop()))});
    h.flags = AUHostTransportStateMoving; // not reachable: no block is set
    for (std::int64_t now : {0, 64, 128})
        EXPECT_EQ(h.cycle(now, 64), noErr);
    EXPECT_TRUE(h.inLog.empty());
    EXPECT_TRUE(h.sent.empty());
}

TEST(MIDITessivaneAUAudioUnit, AMessageTheOutputCanNeverTakeIsLoggedAsDroppedAndSendingGoesOn) {
    UnitHarness h;
    h.unit->setMIDIOutputEventBlock([&](AUEventSampleTime t, std::uint8_t cable,
                                        std::int64_t length, const std::uint8_t* bytes) {
        if (length > 16) return kMIDIOutputMessageTooLong;
        h.sent.push_back(Sent{t, cable, Bytes(bytes, bytes + length)});
        return noErr;
    });
    h.setRules({rule(sysexOut(Bytes(100, 0x11)), onMessage(noteOnIn(anyValue())), "long")});
    EXPECT_EQ(h.cycle(0, 64, {midiEvent(1, {0x90, 60, 100}), midiEvent(2, {0x90, 61, 100})}),
              noErr);
    EXPECT_EQ(h.sent, (std::vector<Sent>{{1, 0, {0x90, 60, 100}}, {2, 0, {0x90, 61, 100}}}));
    Bytes head{0xF0};
    head.insert(head.end(), 7, 0x11);
    const EventLogEntry dropped{1, EventLogEntryVariants::Dropped{head, 102}};
    ASSERT_EQ(h.outLog.size(), 4u);
    EXPECT_EQ(h.outLog[0], dropped);
    EXPECT_EQ(h.outLog[1], midiEntry(1, {0x90, 60, 100}));
    EXPECT_EQ(h.outLog[2].timestamp, 2);
}

TEST(MIDITessivaneAUAudioUnit, AFailingSendEndsTheCycleWithItsStatus) {
    UnitHarness h;
    h.failOnSend = 2;
    h.failStatus = -42;
    for (Byte cc : {1, 2, 3}) {
        h.unit->processor.addInstantMessage(
            RuleOutputVariantsV2::Protocol{StatusByteV2::JustStatus{StatusV2::CC},
                                           GenericByteV2::Value{cc}, GenericByteV2::Value{0}});
    }
    EXPECT_EQ(h.cycle(0, 64, {midiEvent(1, {0x90, 60, 100})}), -42);
    EXPECT_EQ(h.sendCalls, 2); // the third is never offered
    EXPECT_EQ(h.sent, (std::vector<Sent>{{0, 0, {0xB0, 1, 0}}}));
    // The refused message is logged as not sent, and the event the ended cycle never
    // reached as not processed: the cycle's end is never silent.
    EXPECT_EQ(h.outLog,
              (std::vector<EventLogEntry>{midiEntry(0, {0xB0, 1, 0}),
                                          {0, EventLogEntryVariants::Unsent{{0xB0, 2, 0}, 3}},
                                          {1, EventLogEntryVariants::NotProcessed{1, true}}}));
    EXPECT_TRUE(h.inLog.empty()); // the cycle ended before the events
}

TEST(MIDITessivaneAUAudioUnit, AnOutputThatTakesLessThanACycleSendsGetsTheRestInLaterCycles) {
    // An output with room for 20 messages a cycle, 30 events a cycle for five cycles:
    // the rest waits, goes first in each later cycle at its first frame, and what comes
    // in meanwhile waits behind it. The waiting room (64 messages) is reused as it
    // empties from the front.
    UnitHarness h;
    h.unit->reserveWaitingOutput(64, 1024);
    std::vector<Bytes> played;
    std::int64_t now = 0;
    for (int cycle = 0; cycle < 8; ++cycle, now += 64) {
        std::vector<AURenderEvent> events;
        for (int k = 0; cycle < 5 && k < 30; ++k) {
            const Byte note = Byte(cycle * 30 + k);
            events.push_back(midiEvent(now + k, {0x90, note, 100}));
            played.push_back({0x90, note, 100});
        }
        h.room = 20;
        ASSERT_EQ(h.cycle(now, 64, events), noErr) << cycle;
    }
    EXPECT_EQ(h.unit->waitingOutputCount(), 0u);
    ASSERT_EQ(h.sent.size(), played.size());
    ASSERT_EQ(h.outLog.size(), played.size());
    for (std::size_t i = 0; i < played.size(); ++i) {
        EXPECT_EQ(h.sent[i].bytes, played[i]) << i;
        EXPECT_EQ(h.outLog[i], midiEntry(h.sent[i].time, played[i])) << i;
    }
    // Cycle 3 begins with what cycle 2 had no room for, at its first frame.
    EXPECT_EQ(h.sent[60], (Sent{192, 0, played[60]}));
}

TEST(MIDITessivaneAUAudioUnit, AListTheOutputFillsUpInWaitsFromTheMessageItRefused) {
    // Three send-now messages go out as one list; the output takes one per cycle. Logged
    // or not, the rest wait from the one refused on, each sent once.
    for (const bool logs : {true, false}) {
        UnitHarness h(true, logs);
        for (Byte cc : {1, 2, 3})
            h.unit->processor.addInstantMessage(marker(cc));
        for (std::int64_t now : {0, 64, 128, 192}) {
            h.room = 1;
            ASSERT_EQ(h.cycle(now, 64), noErr);
        }
        EXPECT_EQ(h.sent,
                  (std::vector<Sent>{
                      {0, 0, {0xB0, 1, 127}}, {64, 0, {0xB0, 2, 127}}, {128, 0, {0xB0, 3, 127}}}));
        if (logs) {
            EXPECT_EQ(h.outLog, (std::vector<EventLogEntry>{midiEntry(0, {0xB0, 1, 127}),
                                                            midiEntry(64, {0xB0, 2, 127}),
                                                            midiEntry(128, {0xB0, 3, 127})}));
        }
    }
}

TEST(MIDITessivaneAUAudioUnit, WithoutAnOutputBlockMessagesAreDroppedUnlogged) {
    UnitHarness h(/*withOutput=*/false);
    EXPECT_EQ(h.cycle(0, 64, {midiEvent(1, {0x90, 60, 100})}), noErr);
    EXPECT_EQ(h.inLog.size(), 1u);
    EXPECT_TRUE(h.outLog.empty());
}

TEST(MIDITessivaneAUAudioUnit, RenderBlockDoesNothingOnceTheUnitIsGone) {
    UnitHarness h;
    h.setRules({rule(marker(1), onLoad())});
    h.unit.reset();
    EXPECT_EQ(h.cycle(0, 64, {midiEvent(1, {0x90, 60, 100})}), noErr);
    EXPECT_TRUE(h.sent.empty());
    EXPECT_TRUE(h.inLog.empty());
}

TEST(MIDITessivaneAUAudioUnit, RenderWithoutATimeStampIsRefused) {
    UnitHarness h;
    EXPECT_EQ(h.render(nullptr, nullptr, 64, 0, nullptr, nullptr, nullptr),
              kAudioUnitErr_InvalidParameter);
    EXPECT_TRUE(h.sent.empty());
}

TEST(MIDITessivaneAUAudioUnit, ExtremeSampleTimesSaturate) {
    UnitHarness h;
    auto event = midiEvent(std::numeric_limits<std::int64_t>::max(), {0xF8});
    const AudioTimeStamp stamp{1e30};
    EXPECT_EQ(
        h.render(nullptr, &stamp, 64, 0, nullptr, linkRenderEvents(std::span(&event, 1)), nullptr),
        noErr);
    EXPECT_EQ(h.sent.size(), 1u);
}

// ---- log callbacks -------------------------------------------------------------------

TEST(MIDITessivaneAUAudioUnit, LogCallbacksCanBeClearedAndReplaced) {
    UnitHarness h;
    EXPECT_TRUE(h.unit->hasLogInput());
    h.unit->setLogInput(nullptr);
    h.unit->setLogOutput({});
    EXPECT_FALSE(h.unit->hasLogInput());
    EXPECT_FALSE(h.unit->hasLogOutput());
    EXPECT_EQ(h.cycle(0, 64, {midiEvent(1, {0x90, 60, 100})}), noErr);
    EXPECT_TRUE(h.inLog.empty());
    EXPECT_TRUE(h.outLog.empty());
    EXPECT_EQ(h.sent.size(), 1u);
}

TEST(MIDITessivaneAUAudioUnit, AReplacedLogCallbackLivesUntilTheRenderThreadHasLetGoOfIt) {
    UnitHarness h(/*withOutput=*/true, /*withLogs=*/false);
    // The token lives as long as the callback that holds it.
    const auto token = std::make_shared<int>(0);
    int calls = 0;
    MIDITessivaneAUAudioUnit& unit = *h.unit;
    // Replaced while the cycle runs (from inside it, standing in for another thread at
    // that moment): the callback, running at that very moment, must stay whole.
    unit.setLogInput([token, &calls, &unit](const EventLogRecord&) {
        ++calls;
        unit.setLogInput(nullptr);
        EXPECT_EQ(token.use_count(), 2);
    });
    ASSERT_EQ(h.cycle(0, 64, {midiEvent(1, {0x90, 60, 100}), midiEvent(2, {0x90, 61, 100})}),
              noErr);
    EXPECT_EQ(calls, 2); // the cycle keeps the callbacks it started with
    EXPECT_EQ(token.use_count(), 2);
    // The cycle is over: the next setter lets it go, on its own thread.
    unit.setLogOutput(nullptr);
    EXPECT_EQ(token.use_count(), 1);
    ASSERT_EQ(h.cycle(64, 64, {midiEvent(65, {0x90, 60, 100})}), noErr);
    EXPECT_EQ(calls, 2);

    // Replaced between cycles, it goes at once: nothing waits for a render thread that
    // may never come again.
    const auto other = std::make_shared<int>(0);
    unit.setLogOutput([other](const EventLogRecord&) {});
    unit.setLogOutput(nullptr);
    EXPECT_EQ(other.use_count(), 1);
}

// ---- full state ----------------------------------------------------------------------

namespace {

AUStateData bytesOf(const std::string& text) {
    return AUStateData(text.begin(), text.end());
}

} // namespace

TEST(MIDITessivaneAUAudioUnit, FullStateRoundTripsTheRules) {
    UnitHarness source;
    const std::vector<Rule> rules{rule(delayed(marker(1), 250), onLoad()),
                                  rule(marker(2), onHost(hostStop()))};
    source.setRules(rules);
    const auto state = source.unit->fullState();
    ASSERT_TRUE(state);
    EXPECT_EQ(std::get<AUStateData>(state->at("midi-tessivane-state")),
              bytesOf(writePluginData(PluginData{rules})));
    EXPECT_TRUE(state->contains(kAUPresetTypeKey)); // the base's entries stay

    UnitHarness target;
    int announced = 0;
    auto observation = target.unit->observeAllParameterValues([&] {
        ++announced;
        EXPECT_EQ(target.rules(), rules); // already replaced when announced
    });
    target.unit->setFullState(state);
    EXPECT_EQ(target.rules(), rules);
    EXPECT_EQ(announced, 1);
}

TEST(MIDITessivaneAUAudioUnit, FullStateThatDoesNotDecodeLeavesNoRules) {
    struct Case {
        const char* name;
        std::optional<AUStateValue> value; // none: key missing
        bool keptText;                     // unreadable text is saved back as it came
    };
    const std::vector<Case> cases{
        {"invalid JSON", bytesOf("{\"rules\": ["), true},
        {"missing key", std::nullopt, false},
        {"a string, not a byte buffer", std::string(R"({"rules":[]})"), false},
        {"a number", std::int64_t(7), false},
        {"valid JSON of the wrong shape", bytesOf(R"({"rulez":[]})"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UnitHarness h;
        h.setRules({rule(marker(1), onLoad())});
        int announced = 0;
        auto observation = h.unit->observeAllParameterValues([&] { ++announced; });
        AUStateDictionary state{{"host-entry", std::string("kept")}};
        if (c.value) state["midi-tessivane-state"] = *c.value;
        h.unit->setFullState(state);
        EXPECT_TRUE(h.rules().empty());
        EXPECT_EQ(announced, 1);
        // The base received the dictionary: its entries come back on save.
        const auto saved = h.unit->fullState();
        EXPECT_EQ(std::get<std::string>(saved->at("host-entry")), "kept");
        EXPECT_EQ(std::get<AUStateData>(saved->at("midi-tessivane-state")),
                  c.keptText ? std::get<AUStateData>(*c.value) : bytesOf(R"({"rules":[]})"));
        EXPECT_EQ(h.unit->stateReadFailure().has_value(), c.keptText);
    }
}

// A document stored under another type (as a later version might store it) is never
// read, even when it would decode: it is kept with its type and flags, and only an edit
// that changes the rules, or an import (even of no rules), gives way to new rules.
TEST(MIDITessivaneAUAudioUnit, ADocumentOfAnotherTypeIsKeptAsItCameUntilAnImport) {
    const auto readable = bytesOf(writePluginData(PluginData{{rule(marker(1), onLoad())}}));
    const std::string type = "urn:example:rules-of-a-later-version";
    UnitHarness h;
    h.unit->setFullState(AUStateDictionary{
        {MIDITessivaneAUAudioUnit::fullStateKey, readable},
        {MIDITessivaneAUAudioUnit::fullStateTypeKey, type},
        {MIDITessivaneAUAudioUnit::fullStateFlagsKey, std::int64_t(1)},
    });
    EXPECT_TRUE(h.rules().empty());
    ASSERT_TRUE(h.unit->stateReadFailure());
    EXPECT_NE(h.unit->stateReadFailure()->reason.find("stored as " + type + ", not as text"),
              std::string::npos);
    auto saved = [&] { return h.unit->fullState().value(); };
    auto expectKept = [&] {
        const auto state = saved();
        EXPECT_EQ(std::get<AUStateData>(state.at(MIDITessivaneAUAudioUnit::fullStateKey)),
                  readable);
        EXPECT_EQ(std::get<std::string>(state.at(MIDITessivaneAUAudioUnit::fullStateTypeKey)),
                  type);
        EXPECT_EQ(std::get<std::int64_t>(state.at(MIDITessivaneAUAudioUnit::fullStateFlagsKey)), 1);
    };
    expectKept();

    using Source = MIDITessivaneAUAudioUnit::RulesSource;
    EXPECT_FALSE(h.unit->setRulesFromEditor({})); // the editor's echo of its reload
    expectKept();
    EXPECT_TRUE(h.unit->setRulesFromEditor({}, Source::import)); // an empty rule file
    const auto state = saved();
    EXPECT_EQ(std::get<AUStateData>(state.at(MIDITessivaneAUAudioUnit::fullStateKey)),
              bytesOf(R"({"rules":[]})"));
    EXPECT_FALSE(state.contains(MIDITessivaneAUAudioUnit::fullStateTypeKey));
    EXPECT_FALSE(state.contains(MIDITessivaneAUAudioUnit::fullStateFlagsKey));
    EXPECT_FALSE(h.unit->stateReadFailure());
    // Nothing kept any more: importing no rules again changes nothing a save writes.
    EXPECT_FALSE(h.unit->setRulesFromEditor({}, Source::import));
    EXPECT_TRUE(h.unit->setRulesFromEditor({rule(marker(2), onLoad())}, Source::import));
}

// The host names the type: the alert and the host's log show that name as text, whole
// characters only and not without end, whatever bytes the host gave.
TEST(MIDITessivaneAUAudioUnit, AnotherTypesNameIsToldAsValidShortText) {
    const std::string type = "urn:x:\xff" + std::string(1000, 'a') + "\xce";
    UnitHarness h;
    h.unit->setFullState(AUStateDictionary{
        {MIDITessivaneAUAudioUnit::fullStateKey, bytesOf(R"({"rules":[]})")},
        {MIDITessivaneAUAudioUnit::fullStateTypeKey, type},
    });
    ASSERT_TRUE(h.unit->stateReadFailure());
    const std::string reason = h.unit->stateReadFailure()->reason;
    EXPECT_EQ(tessivane::model::validUTF8(reason), reason);
    EXPECT_NE(reason.find("stored as urn:x:\uFFFD"), std::string::npos);
    EXPECT_LT(reason.size(), 600u);
}

// The reason a restore tells the host's log and the editor: whole sentences, short
// whatever the document holds, naming what is wrong in it.
TEST(MIDITessivaneAUAudioUnit, AnUnreadableRestoreIsToldInShortWholeSentences) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"rules":[{"name":")" + std::string(10 * 1024 * 1024, 'n'), "missing closing quote"},
        {R"({"rules":[{)", "expected string literal"},
        {R"({"rules":[{"output":{"message":{"SystemExclusive":{"_0":[]}},"delay":{"ms":0}},)"
         R"("trigger":{"Someday":{}},"name":""}]})",
         "Invalid number of keys found, expected one. Unknown kind \"Someday\""},
    };
    for (const auto& [text, fault] : cases) {
        SCOPED_TRACE(fault);
        UnitHarness h;
        h.unit->setFullState(AUStateDictionary{{"midi-tessivane-state", bytesOf(text)}});
        const auto failure = h.unit->stateReadFailure();
        ASSERT_TRUE(failure);
        const std::string& reason = failure->reason;
        EXPECT_LE(reason.size(), 600u) << reason.substr(0, 1000);
        EXPECT_NE(reason.find(fault), std::string::npos) << reason;
        // The reader's sentence ends before the next begins.
        EXPECT_NE(reason.find(". No rule runs;"), std::string::npos) << reason;
        EXPECT_TRUE(reason.ends_with('.')) << reason;
    }
}

TEST(MIDITessivaneAUAudioUnit, RestoringNoStateChangesNothing) {
    UnitHarness h;
    const std::vector<Rule> rules{rule(marker(1), onLoad())};
    h.setRules(rules);
    int announced = 0;
    auto observation = h.unit->observeAllParameterValues([&] { ++announced; });
    h.unit->setFullState(std::nullopt);
    EXPECT_EQ(h.rules(), rules);
    EXPECT_EQ(announced, 0);
}

// ---- view configurations -------------------------------------------------------------

TEST(MIDITessivaneAUAudioUnit, SupportsViewsOfAtLeast200By200AndTheZeroOne) {
    UnitHarness h;
    EXPECT_EQ(h.unit->supportedViewConfigurations(
                  {{100, 100, false}, {200, 200, false}, {0, 0, true}, {800, 150, false}}),
              (std::set<std::size_t>{1, 2}));
    EXPECT_EQ(h.unit->supportedViewConfigurations({{0, 300, false}, {200, 0, false}}),
              std::set<std::size_t>{});
}

// ---- threads -------------------------------------------------------------------------

TEST(MIDITessivaneAUAudioUnit, RestoreAndCallbackSwapsWhileRendering) {
    UnitHarness h(/*withOutput=*/true, /*withLogs=*/false);
    const std::vector<Rule> rules{rule(marker(1), onLoad()), rule(marker(2), onHost(hostStart()))};
    h.setRules(rules);
    const auto saved = h.unit->fullState();

    std::atomic<bool> done{false};
    std::atomic<long> logged{0};
    // Joined however the test ends: an assertion below returns while it runs.
    std::jthread host([&] {
        for (int i = 0; i < 200; ++i) {
            h.unit->setFullState(saved);
            h.unit->setLogInput(
                [&](const EventLogRecord&) { logged.fetch_add(1, std::memory_order_relaxed); });
            h.unit->setLogOutput(i % 2 ? MIDITessivaneAUAudioUnit::LogCallback{}
                                       : [](const EventLogRecord&) {});
            (void)h.unit->fullState();
        }
        done = true;
    });
    std::int64_t now = 0;
    std::size_t cycles = 0;
    while (!done || cycles < 10) {
        ASSERT_EQ(h.cycle(now, 64, {midiEvent(now + 1, {0x90, 60, 100})}), noErr);
        now += 64;
        ++cycles;
    }
    host.join();
    EXPECT_EQ(h.rules(), rules);
    EXPECT_EQ(h.sent.size(), cycles + 1); // one forwarded event per cycle and the on-load rule once
}

TEST(MIDITessivaneAUAudioUnit, RenderingGoesOnWhileARuleWriterIsStoppedInsideItsWrite) {
    UnitHarness h(/*withOutput=*/true, /*withLogs=*/false);
    h.setRules({rule(marker(1), onMessage(noteOnIn(anyValue())))});
    std::atomic<long> cycles{0};
    std::atomic<bool> stopRender{false};
    std::jthread render([&] {
        for (std::int64_t now = 0; !stopRender.load(); now += 64) {
            EXPECT_EQ(h.cycle(now, 64, {midiEvent(now + 1, {0x90, 60, 100})}), noErr);
            cycles.fetch_add(1);
        }
    });
    const auto waitForCycles = [&](long count) {
        // A generous bound that only a stuck render thread reaches.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (cycles.load() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return cycles.load() >= count;
    };

    // A writer stopped where a rule write holds the queue's barrier (a thread preempted
    // in the middle of its publish step), and a second writer queued behind it.
    std::mutex parkMutex;
    std::condition_variable parkChanged;
    bool parked = false, released = false;
    std::jthread stoppedWriter([&] {
        h.unit->processor.dispatchQueue.syncBarrier([&] {
            std::unique_lock lock(parkMutex);
            parked = true;
            parkChanged.notify_all();
            parkChanged.wait(lock, [&] { return released; });
        });
    });
    {
        std::unique_lock lock(parkMutex);
        parkChanged.wait(lock, [&] { return parked; });
    }
    std::jthread nextWriter(
        [&] { h.unit->setRulesFromEditor({rule(marker(2), onMessage(noteOnIn(anyValue())))}); });

    // Cycles go on with the rules they had, and a send-now request neither waits for
    // the writers nor for the next rules.
    const bool progressed = waitForCycles(cycles.load() + 50);
    EXPECT_EQ(h.unit->processor.addInstantMessage(marker(3)),
              tessivane::engine::RuleProcessor::InstantMessageResult::queued);
    const bool sentNow = waitForCycles(cycles.load() + 2);
    {
        std::lock_guard lock(parkMutex);
        released = true;
    }
    parkChanged.notify_all();
    stoppedWriter.join();
    nextWriter.join();
    // The new rules take over at a later step; then the render thread stops.
    const bool tookOver = waitForCycles(cycles.load() + 2);
    stopRender = true;
    render.join();

    EXPECT_TRUE(progressed);
    EXPECT_TRUE(sentNow);
    EXPECT_TRUE(tookOver);
    const auto firstOf = [&](Byte controller) {
        return std::find_if(h.sent.begin(), h.sent.end(), [&](const Sent& s) {
            return s.bytes == Bytes{0xB0, controller, 127};
        });
    };
    ASSERT_NE(firstOf(1), h.sent.end());
    ASSERT_NE(firstOf(3), h.sent.end());
    ASSERT_NE(firstOf(2), h.sent.end());
    EXPECT_LT(firstOf(3), firstOf(2)); // sent while the writers were still stopped
    EXPECT_EQ(std::count_if(h.sent.begin(), h.sent.end(),
                            [](const Sent& s) {
                                return s.bytes == Bytes{0xB0, 3, 127};
                            }),
              1);
}

// A restore of an unreadable document empties the rules and keeps the document; one
// lock covers both, so a save on another thread meanwhile writes either the kept
// document or rules that were set, never the empty list between them (which would lose
// the project's rules at the next save), and the reason it reports goes with it.
TEST(MIDITessivaneAUAudioUnit, ASaveBesideRestoresAndEditsSeesRulesAndKeptDocumentTogether) {
    UnitHarness h;
    const auto unreadable = bytesOf(R"({"rules":[{)");
    const std::vector<Rule> restored{rule(marker(1), onLoad())};
    const std::vector<Rule> edited{rule(marker(2), onLoad())};
    const auto readable = bytesOf(writePluginData(PluginData{restored}));
    const auto editedText = bytesOf(writePluginData(PluginData{edited}));
    h.unit->setFullState(AUStateDictionary{{MIDITessivaneAUAudioUnit::fullStateKey, readable}});
    std::atomic<bool> done{false};
    std::jthread host([&] {
        for (int i = 0; i < 2000; ++i) {
            h.unit->setFullState(
                AUStateDictionary{{MIDITessivaneAUAudioUnit::fullStateKey, unreadable}});
            h.unit->setFullState(
                AUStateDictionary{{MIDITessivaneAUAudioUnit::fullStateKey, readable}});
        }
        done = true;
    });
    std::jthread editor([&] {
        while (!done)
            h.unit->setRulesFromEditor(edited);
    });
    long saves = 0;
    while (!done || saves < 10) {
        const auto saved =
            std::get<AUStateData>(h.unit->fullState()->at(MIDITessivaneAUAudioUnit::fullStateKey));
        ASSERT_TRUE(saved == unreadable || saved == readable || saved == editedText)
            << std::string(saved.begin(), saved.end());
        ++saves;
    }
    host.join();
    editor.join();
    // The last restore was readable: nothing is kept, and no failure is told.
    EXPECT_FALSE(h.unit->stateReadFailure());
    EXPECT_NE(
        std::get<AUStateData>(h.unit->fullState()->at(MIDITessivaneAUAudioUnit::fullStateKey)),
        unreadable);
}
