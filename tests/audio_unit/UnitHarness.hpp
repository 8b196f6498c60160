/*
 * Provides a test host around the MIDI unit: the constructor instantiates it, routes its MIDI
 * output into `sent` and its input and output logs into `inLog` and `outLog`, and fetches the
 * render block. The output can be made to fail on a chosen call (`failOnSend`) or to fill up after
 * `room` messages. `useTransport` installs a transport block that reports `flags` and
 * `samplePosition` as they are at each call. `cycle` runs one render with `now` as the sample time
 * and the given events linked in order.
 */
#pragma once
// A small host for unit tests: makes the unit, records what it sends and logs, plays a
// transport, and runs render cycles over a list of render events.

#include "audio_unit/MIDITessivaneAUAudioUnit.hpp"
#include "support/RuleBuilders.hpp"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace tessivane::audio_unit::testing {

using namespace tessivane::platform;
using namespace tessivane::model;
using namespace tessivane::testsupport;

inline const AudioComponentDescription testDescription{
    kAudioUnitType_MIDIProcessor, fourCharCode("mtsv"), fourCharCode("Test"), 0, 0};

struct Sent {
    std::int64_t time;
    std::uint8_t cable;
    Bytes bytes;
    // The defaulted equality lets whole `sent` vectors be compared against expected lists.
    bool operator==(const Sent&) const = default;
};

// A control change of `controller` at 127, so that what a host receives says which rule
// sent it.
inline RuleOutputVariantsV2 marker(Byte controller) {
    // For example, marker(4) is a control change for controller 4 at value 127.
    return protocol(justStatus(StatusV2::CC), byteValue(controller), byteValue(127));
}

class UnitHarness {
  public:
    explicit UnitHarness(bool withOutput = true, bool withLogs = true) {
        unit = AUAudioUnit::instantiate<MIDITessivaneAUAudioUnit>(testDescription, 0, nullptr);
        if (withOutput) {
            unit->setMIDIOutputEventBlock([this](AUEventSampleTime t, std::uint8_t cable,
                                                 std::int64_t length,
                                                 const std::uint8_t* bytes) -> OSStatus {
                // The call count rises before any check, so failed and full calls are counted too.
                ++sendCalls;
                // A failing call neither records its message nor uses up room; for example, with
                // failOnSend = 3 only the third call fails.
                if (sendCalls == failOnSend) return failStatus;
                // With room = 2, two messages are recorded and the third call returns
                // kMIDIOutputFull; -1 is never decremented, so the output never fills.
                if (room == 0) return kMIDIOutputFull;
                if (room > 0) --room;
                sent.push_back(Sent{t, cable, Bytes(bytes, bytes + length)});
                return noErr;
            });
        }
        if (withLogs) {
            // Each log callback stores the entry built from the record, which allocates.
            unit->setLogInput([this](const EventLogRecord& r) { inLog.push_back(r.entry()); });
            unit->setLogOutput([this](const EventLogRecord& r) { outLog.push_back(r.entry()); });
        }
        render = unit->internalRenderBlock();
    }

    // Until this is called, the unit has no transport block.
    void useTransport() {
        unit->setTransportStateBlock(
            [this](AUHostTransportStateFlags* f, double* position, double*, double*) {
                if (f) *f = flags;
                if (position) *position = samplePosition;
                return true;
            });
    }

    void setRules(std::vector<Rule> rules) { unit->processor.setRules(std::move(rules)); }
    std::vector<Rule> rules() {
        // The rules are read synchronously through the processor's dispatch queue rather than
        // directly.
        return unit->processor.dispatchQueue.sync([&] { return unit->processor.rules(); });
    }

    // The events are linked into the chain the render block reads, and the vector lives until
    // render returns.
    OSStatus cycle(std::int64_t now, std::uint32_t frames, std::vector<AURenderEvent> events = {}) {
        const AudioTimeStamp stamp{double(now)};
        AudioUnitRenderActionFlags actionFlags = 0;
        return render(&actionFlags, &stamp, frames, 0, nullptr, linkRenderEvents(events), nullptr);
    }

    std::shared_ptr<MIDITessivaneAUAudioUnit> unit;
    AUInternalRenderBlock render;
    std::vector<Sent> sent;
    std::vector<EventLogEntry> inLog, outLog;
    int sendCalls = 0;
    int failOnSend = 0; // 1-based call that fails; 0: none
    OSStatus failStatus = -1;
    int room = -1; // messages the output still takes before it is full; -1: no limit
    AUHostTransportStateFlags flags = 0;
    double samplePosition = 0;
};

inline AURenderEvent midiEvent(std::int64_t time, std::initializer_list<std::uint8_t> bytes,
                               std::uint8_t cable = 0) {
    // The bytes are passed as a span over the initializer list, which lives for this call.
    return AURenderEvent::makeMIDI(time, cable,
                                   std::span<const std::uint8_t>(bytes.begin(), bytes.size()));
}

// Builds expected log entries to compare with `inLog` and `outLog`.
inline EventLogEntry midiEntry(std::int64_t time, Bytes bytes) {
    return EventLogEntry{time, EventLogEntryVariants::MIDI{std::move(bytes)}};
}
inline EventLogEntry hostEntry(std::int64_t time, HostTransportTriggerVariantsV2 kind) {
    return EventLogEntry{time, EventLogEntryVariants::Host{kind}};
}

} // namespace tessivane::audio_unit::testing
