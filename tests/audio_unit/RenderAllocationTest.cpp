// Whole render cycles allocate nothing, with the log callbacks the do-nothing ones and
// with the editor's, which write into rings.
// Its own binary, because it replaces the global allocation functions to count calls.

#include "UnitHarness.hpp"
#include "audio_unit/EventLogRing.hpp"
#include "support/AllocationCounter.hpp"

#include <gtest/gtest.h>

#include <array>

using tessivane::testsupport::countAllocations;

using namespace tessivane::audio_unit::testing;

namespace {

// A host whose MIDI output writes into fixed storage, as the Linux glue does.
struct FixedOutputHost {
    // The unit is held by shared pointer, and the output and transport blocks below capture
    // `this`, so the host must stay in place (not be copied or moved) while the unit can call
    // them.
    std::shared_ptr<tessivane::audio_unit::MIDITessivaneAUAudioUnit> unit;
    AUInternalRenderBlock render;
    // Fixed 64 KiB store for outgoing MIDI, so sending a message never grows a container during
    // render.
    std::array<std::uint8_t, 1 << 16> bytes{};
    std::size_t used = 0;
    long messages = 0;
    // Read by the transport block on each call; the test changes it between cycles to start and
    // stop the host transport.
    AUHostTransportStateFlags flags = 0;

    FixedOutputHost() {
        unit = AUAudioUnit::instantiate<tessivane::audio_unit::MIDITessivaneAUAudioUnit>(
            testDescription, 0, nullptr);
        unit->setMIDIOutputEventBlock([this](AUEventSampleTime, std::uint8_t, std::int64_t length,
                                             const std::uint8_t* data) -> OSStatus {
            // When a message would run past the end, writing starts again at offset 0 and
            // overwrites older bytes instead of growing; `messages` still counts every call.
            if (used + std::size_t(length) > bytes.size()) used = 0;
            std::copy(data, data + length, bytes.begin() + std::ptrdiff_t(used));
            used += std::size_t(length);
            ++messages;
            return noErr;
        });
        unit->setTransportStateBlock(
            [this](AUHostTransportStateFlags* f, double* position, double*, double*) {
                if (f) *f = flags;
                if (position) *position = 0;
                return true;
            });
        // Each note-on in the input triggers three outgoing messages: the forwarded note, a
        // note-off echo two samples later and a 32-byte sysex.
        const auto noteOnAny = onMessage(noteOnIn(anyValue()));
        const Rule echo = rule(
            delayed(protocol(StatusV2::noteOff, triggerChannel(), fromTrigger(), fromTrigger()), 2),
            noteOnAny, "echo later");
        const Rule sysex = rule(sysexOut(Bytes(32, 0x11)), noteOnAny, "sysex");
        // Markers 1 and 2 fire on load (2 after five samples), 3 on host start and 4 on host stop,
        // so the transport and delayed-output paths also run during the counted cycles.
        std::vector<Rule> rules{rule(marker(1), onLoad()),
                                rule(delayed(marker(2), 5), onLoad()),
                                rule(marker(3), onHost(hostStart())),
                                rule(marker(4), onHost(hostStop())),
                                echo,
                                sysex};
        unit->processor.setRules(rules);
        // The first input and output bus get a 48 kHz stereo format before render resources are
        // allocated; the returned results are ignored.
        for (const auto& busses : {unit->inputBusses(), unit->outputBusses()}) {
            (void)(*busses)[0]->setFormat(AVAudioFormat::standard(48000, 2));
        }
        (void)unit->allocateRenderResources();
        render = unit->internalRenderBlock();
    }

    OSStatus cycle(std::int64_t now, std::uint32_t frames, std::span<AURenderEvent> events) {
        const AudioTimeStamp stamp{double(now)};
        // Unlike the harness, no action-flags pointer is passed.
        return render(nullptr, &stamp, frames, 0, nullptr, linkRenderEvents(events), nullptr);
    }
};

} // namespace

// The parameter chooses whether the log callbacks push into editor rings (true) or stay the
// do-nothing ones (false).
class RenderAllocation : public ::testing::TestWithParam<bool> {};

TEST_P(RenderAllocation, WholeCyclesAllocateNothing) {
    FixedOutputHost host;
    // Rings as the editor's connection makes them; nobody drains them here (a closed
    // editor), so they keep overwriting their oldest records.
    auto in = std::make_shared<tessivane::audio_unit::EventLogRing>(1024, 0);
    auto out = std::make_shared<tessivane::audio_unit::EventLogRing>(1024, 256 * 1024);
    if (GetParam()) {
        host.unit->setLogInput(
            [in](const tessivane::audio_unit::EventLogRecord& r) { in->push(r); });
        host.unit->setLogOutput(
            [out](const tessivane::audio_unit::EventLogRecord& r) { out->push(r); });
    }
    const std::array<std::uint8_t, 4> sysexIn{0xF0, 1, 2, 0xF7};
    // One sysex, one parameter change, then 64 note-ons at indices 2 to 65.
    std::array<AURenderEvent, 66> events;
    events[0] = AURenderEvent::makeSysEx(0, 0, sysexIn);
    events[1] = AURenderEvent::makeParameter(0, 0, 1.0f);
    for (std::size_t i = 2; i < events.size(); ++i) {
        // Index i gives a note-on on channel i % 16 with note i on cable i % 4; for example, i =
        // 17 gives bytes 0x91, 17, 100 on cable 1.
        events[i] = midiEvent(0, {std::uint8_t(0x90 | (i % 16)), std::uint8_t(i), 100},
                              std::uint8_t(i % 4));
    }

    OSStatus status = noErr;
    // Only allocations made inside this lambda are counted, that is, the 200 render cycles and
    // nothing set up before them.
    const long count = countAllocations([&] {
                           for (std::int64_t cycle = 0; cycle < 200 && status == noErr; ++cycle) {
                               const std::int64_t now = cycle * 256;
                               for (std::size_t i = 2; i < events.size(); ++i) {
                                   // The head and MIDI times are both set to now + i, which stays
                                   // inside the 256-frame cycle because i is below 66.
                                   events[i].head.eventSampleTime = events[i].MIDI.eventSampleTime =
                                       now + std::int64_t(i);
                               }
                               // Cycles 0–49 and 100–149 are stopped, and cycles 50–99 and 150–199
                               // are moving, so the host starts at cycles 50 and 150 and stops at
                               // cycle 100.
                               host.flags = (cycle / 50) % 2 ? AUHostTransportStateMoving
                                                             : 0; // start and stop now and then
                               status = host.cycle(now, 256, events);
                           }
                       }).allocations;
    EXPECT_EQ(status, noErr);
    EXPECT_EQ(count, 0);
    // Everything went out: forwarded events, sysex and delayed echoes, on-load and transport rules.
    EXPECT_GT(host.messages, 200 * 64 * 3);
    if (GetParam()) {
        std::size_t logged = 0;
        // The output ring was never drained during the cycles, yet 100 records are read back, so
        // the callbacks did write into it.
        out->drain(100, [&](tessivane::audio_unit::EventLogEntry) { ++logged; });
        EXPECT_EQ(logged, 100u);
    }
}

INSTANTIATE_TEST_SUITE_P(Logs, RenderAllocation, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "EditorRings" : "NoLogs"; });

TEST(RenderAllocationCounting, SeesAnAllocatingLogCallback) {
    FixedOutputHost host;
    // Building an entry from each record allocates, and the count must see that, so the zero
    // expected above shows the counter is not blind.
    host.unit->setLogInput([](const tessivane::audio_unit::EventLogRecord& r) { (void)r.entry(); });
    std::array<AURenderEvent, 1> events{midiEvent(1, {0x90, 60, 100})};
    EXPECT_GT(countAllocations([&] { EXPECT_EQ(host.cycle(0, 64, events), noErr); }).allocations,
              0);
}
