#pragma once
// What a host relies on in the output sequence a plug-in leaves after a cycle, checked
// the same way by both test hosts: a sequence no larger than its buffer (no body at all
// when the buffer has no room for one), whose events are whole, fill it exactly, come in
// time order, lie inside the cycle, and are non-empty MIDI or objects.

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/urid/urid.h>

#include <cstddef>
#include <cstdint>

namespace tessivane::testsupport {

struct OutputTypes {
    LV2_URID sequence, midiEvent, object;
};

// What is wrong with `seq` after a cycle of `frames` with `capacity` bytes of room after
// the atom header, or null when nothing is. `events`, when given, counts the events.
inline const char* outputFault(const LV2_Atom_Sequence& seq, std::uint32_t frames,
                               std::uint32_t capacity, const OutputTypes& types,
                               std::size_t* events = nullptr) {
    if (seq.atom.type != types.sequence) return "output is not a sequence";
    if (seq.atom.size > capacity) return "output larger than its buffer";
    if (capacity < sizeof(LV2_Atom_Sequence_Body)) {
        return seq.atom.size != 0 ? "output without room for a body has a size" : nullptr;
    }
    if (seq.atom.size < sizeof(LV2_Atom_Sequence_Body)) return "output sequence without its body";
    const auto* body = reinterpret_cast<const std::uint8_t*>(&seq.body);
    std::uint32_t at = sizeof(LV2_Atom_Sequence_Body);
    std::int64_t last = 0;
    while (at < seq.atom.size) {
        if (seq.atom.size - at < sizeof(LV2_Atom_Event))
            return "event header past the sequence's end";
        const auto* ev = reinterpret_cast<const LV2_Atom_Event*>(body + at);
        const std::uint32_t whole = sizeof(LV2_Atom_Event) + lv2_atom_pad_size(ev->body.size);
        if (whole > seq.atom.size - at) return "event body past the sequence's end";
        if (ev->time.frames < last) return "events out of time order";
        if (ev->time.frames < 0 || (ev->time.frames >= frames && ev->time.frames != 0)) {
            return "event time outside the cycle";
        }
        last = ev->time.frames;
        if (ev->body.type == types.midiEvent) {
            if (ev->body.size == 0) return "empty MIDI event written";
        } else if (ev->body.type != types.object) {
            return "event of an unexpected type";
        }
        if (events) ++*events;
        at += whole;
    }
    return nullptr;
}

} // namespace tessivane::testsupport
