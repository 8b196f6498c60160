#pragma once
// The render events of one cycle: a linked list whose header names each event's type,
// with the platform's type values. Plain MIDI events (type 8) carry the platform's
// AUMIDIEvent record; system-exclusive, parameter and event-list events exist so that a
// unit can tell them apart and skip them.
//
// Threads: built by the host glue before it calls the render block, in storage it owns
// for the cycle; read on the render thread. Nothing here allocates.

#include "platform/au/AUMIDIEvent.hpp"
#include "platform/au/AUParameterTree.hpp"
#include "platform/au/AUTypes.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

namespace tessivane::platform {

enum class AURenderEventType : std::uint8_t {
    Parameter = 1,
    ParameterRamp = 2,
    MIDI = 8,
    MIDISysEx = 9,
    MIDIEventList = 10,
};

struct AURenderEvent;

struct AURenderEventHeader {
    const AURenderEvent* next = nullptr;
    AUEventSampleTime eventSampleTime = 0;
    AURenderEventType eventType = AURenderEventType::MIDI;
};

// Types Parameter and ParameterRamp.
struct AUParameterEvent {
    AUAudioFrameCount rampDurationSampleFrames;
    AUParameterAddress parameterAddress;
    AUValue value;
};

// Type MIDISysEx: a whole system-exclusive message, 0xF0 to 0xF7, in the host's storage.
struct AUMIDISysExEvent {
    std::uint8_t cable;
    std::uint32_t length;
    const std::uint8_t* data;
};

// Type MIDIEventList: universal-packet words, in the host's storage.
struct AUMIDIEventListEvent {
    std::uint8_t cable;
    std::uint32_t wordCount;
    const std::uint32_t* words;
};

// Payload structs are trivial so that they can share the union; the factories below
// fill every field.
struct AURenderEvent {
    AURenderEventHeader head;
    union {
        AUMIDIEvent MIDI{};
        AUParameterEvent parameter;
        AUMIDISysExEvent sysEx;
        AUMIDIEventListEvent eventList;
    };

    // A plain MIDI event; a message longer than three bytes keeps its first three and
    // its length (readers clamp).
    static AURenderEvent makeMIDI(AUEventSampleTime sampleTime, std::uint8_t cable,
                                  std::span<const std::uint8_t> bytes) {
        AURenderEvent event;
        event.head = {nullptr, sampleTime, AURenderEventType::MIDI};
        event.MIDI.eventSampleTime = sampleTime;
        event.MIDI.eventType = static_cast<std::uint8_t>(AURenderEventType::MIDI);
        event.MIDI.cable = cable;
        event.MIDI.length =
            static_cast<std::uint16_t>(bytes.size() > 0xFFFF ? 0xFFFF : bytes.size());
        for (std::size_t i = 0; i < 3 && i < bytes.size(); ++i)
            event.MIDI.data[i] = bytes[i];
        return event;
    }
    static AURenderEvent makeSysEx(AUEventSampleTime sampleTime, std::uint8_t cable,
                                   std::span<const std::uint8_t> bytes) {
        AURenderEvent event;
        event.head = {nullptr, sampleTime, AURenderEventType::MIDISysEx};
        event.sysEx =
            AUMIDISysExEvent{cable, static_cast<std::uint32_t>(bytes.size()), bytes.data()};
        return event;
    }
    static AURenderEvent makeParameter(AUEventSampleTime sampleTime, AUParameterAddress address,
                                       AUValue value, AUAudioFrameCount rampDuration = 0) {
        AURenderEvent event;
        event.head = {nullptr, sampleTime,
                      rampDuration == 0 ? AURenderEventType::Parameter
                                        : AURenderEventType::ParameterRamp};
        event.parameter = AUParameterEvent{rampDuration, address, value};
        return event;
    }
    static AURenderEvent makeEventList(AUEventSampleTime sampleTime, std::uint8_t cable,
                                       std::span<const std::uint32_t> words) {
        AURenderEvent event;
        event.head = {nullptr, sampleTime, AURenderEventType::MIDIEventList};
        event.eventList =
            AUMIDIEventListEvent{cable, static_cast<std::uint32_t>(words.size()), words.data()};
        return event;
    }
};

// Links events stored side by side (a host's per-cycle array) into one list, in array
// order, and returns its head (null for none).
inline const AURenderEvent* linkRenderEvents(std::span<AURenderEvent> events) {
    for (std::size_t i = 0; i + 1 < events.size(); ++i)
        events[i].head.next = &events[i + 1];
    if (!events.empty()) events.back().head.next = nullptr;
    return events.empty() ? nullptr : &events.front();
}

} // namespace tessivane::platform
