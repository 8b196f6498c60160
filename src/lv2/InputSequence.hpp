#pragma once
// Reading the host's input sequence: MIDI events and time:Position objects, each with
// its frame offset in the cycle.
//
// Threads: render thread (run()); reads only, never allocates.

#include "lv2/Urids.hpp"

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace tessivane::lv2 {

// A number from an atom of any of the numeric types hosts use for time:Position
// fields; nothing for other types.
inline std::optional<double> atomNumber(const LV2_Atom* a, const Urids& u) {
    if (a == nullptr) {
        return std::nullopt;
    }
    if (a->type == u.atomFloat && a->size >= sizeof(float)) {
        return reinterpret_cast<const LV2_Atom_Float*>(a)->body;
    }
    if (a->type == u.atomDouble && a->size >= sizeof(double)) {
        return reinterpret_cast<const LV2_Atom_Double*>(a)->body;
    }
    if (a->type == u.atomLong && a->size >= sizeof(std::int64_t)) {
        return static_cast<double>(reinterpret_cast<const LV2_Atom_Long*>(a)->body);
    }
    if (a->type == u.atomInt && a->size >= sizeof(std::int32_t)) {
        return reinterpret_cast<const LV2_Atom_Int*>(a)->body;
    }
    return std::nullopt;
}

inline std::optional<std::int64_t> atomInteger(const LV2_Atom* a, const Urids& u) {
    if (a != nullptr && a->type == u.atomLong && a->size >= sizeof(std::int64_t)) {
        return reinterpret_cast<const LV2_Atom_Long*>(a)->body;
    }
    // A floating-point frame outside the 64-bit range (or not a number) is no position:
    // converting it would be undefined.
    if (auto d = atomNumber(a, u); d && *d >= -0x1p63 && *d < 0x1p63) {
        return static_cast<std::int64_t>(*d);
    }
    return std::nullopt;
}

// The frame and speed properties of a time:Position object whose body (after its
// atom header) is `size` bytes. Properties, and values, that would reach past the
// object are not read: the first such ends the walk. The first of each key counts.
inline void positionFields(const LV2_Atom_Object* obj, std::uint32_t size, const Urids& u,
                           const LV2_Atom*& frame, const LV2_Atom*& speed) {
    const auto* at = reinterpret_cast<const std::uint8_t*>(&obj->body) + sizeof(obj->body);
    const auto* end = reinterpret_cast<const std::uint8_t*>(&obj->body) + size;
    while (static_cast<std::size_t>(end - at) >= sizeof(LV2_Atom_Property_Body)) {
        const auto* prop = reinterpret_cast<const LV2_Atom_Property_Body*>(at);
        const std::uint64_t whole =
            sizeof(LV2_Atom_Property_Body) + std::uint64_t{prop->value.size};
        if (whole > static_cast<std::uint64_t>(end - at)) {
            return;
        }
        if (prop->key == u.timeFrame && frame == nullptr) {
            frame = &prop->value;
        } else if (prop->key == u.timeSpeed && speed == nullptr) {
            speed = &prop->value;
        }
        const std::uint64_t step = (whole + 7) / 8 * 8; // may reach past the end
        if (step >= static_cast<std::uint64_t>(end - at)) {
            return;
        }
        at += step;
    }
}

// Calls onMIDI(frameOffset, bytes, size) for every MIDI event of size 1 or more and
// onPosition(frameOffset, speed, frame) for every time:Position object, in sequence
// order. Frame offsets outside the cycle (a host's mistake) are clamped into it.
// A port that holds no sequence yields nothing. Only the bytes the sequence's size
// declares are read: an event whose size reaches past them ends the sequence.
template <class OnMIDI, class OnPosition>
void readInputSequence(const LV2_Atom_Sequence* seq, const Urids& u, std::uint32_t frames,
                       OnMIDI&& onMIDI, OnPosition&& onPosition) {
    if (seq == nullptr || seq->atom.type != u.atomSequence ||
        seq->atom.size < sizeof(LV2_Atom_Sequence_Body)) {
        return;
    }
    const std::int64_t lastFrame = frames > 0 ? static_cast<std::int64_t>(frames) - 1 : 0;
    const auto* at = reinterpret_cast<const std::uint8_t*>(&seq->body) + sizeof(seq->body);
    const auto* end = reinterpret_cast<const std::uint8_t*>(&seq->body) + seq->atom.size;
    while (static_cast<std::size_t>(end - at) >= sizeof(LV2_Atom_Event)) {
        const auto* ev = reinterpret_cast<const LV2_Atom_Event*>(at);
        const std::uint64_t whole = sizeof(LV2_Atom_Event) + std::uint64_t{ev->body.size};
        if (whole > static_cast<std::uint64_t>(end - at)) {
            return;
        }
        const auto offset =
            static_cast<std::uint32_t>(std::clamp<std::int64_t>(ev->time.frames, 0, lastFrame));
        if (ev->body.type == u.midiEvent) {
            if (ev->body.size > 0) {
                onMIDI(offset, static_cast<const std::uint8_t*>(LV2_ATOM_BODY_CONST(&ev->body)),
                       ev->body.size);
            }
        } else if ((ev->body.type == u.atomObject || ev->body.type == u.atomBlank) &&
                   ev->body.size >= sizeof(LV2_Atom_Object_Body)) {
            const auto* obj = reinterpret_cast<const LV2_Atom_Object*>(&ev->body);
            if (obj->body.otype == u.timePosition) {
                const LV2_Atom* frame = nullptr;
                const LV2_Atom* speed = nullptr;
                positionFields(obj, ev->body.size, u, frame, speed);
                onPosition(offset, atomNumber(speed, u), atomInteger(frame, u));
            }
        }
        // The next event starts at the next 8-byte boundary, which may lie past the end.
        const std::uint64_t step = (whole + 7) / 8 * 8;
        if (step >= static_cast<std::uint64_t>(end - at)) {
            return;
        }
        at += step;
    }
}

} // namespace tessivane::lv2
