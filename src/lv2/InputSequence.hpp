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
    if (auto d = atomNumber(a, u)) {
        return static_cast<std::int64_t>(*d);
    }
    return std::nullopt;
}

// Calls onMIDI(frameOffset, bytes, size) for every MIDI event of size 1 or more and
// onPosition(frameOffset, speed, frame) for every time:Position object, in sequence
// order. Frame offsets outside the cycle (a host's mistake) are clamped into it.
// A port that holds no sequence yields nothing.
template <class OnMIDI, class OnPosition>
void readInputSequence(const LV2_Atom_Sequence* seq, const Urids& u, std::uint32_t frames,
                       OnMIDI&& onMIDI, OnPosition&& onPosition) {
    if (seq == nullptr || seq->atom.type != u.atomSequence ||
        seq->atom.size < sizeof(LV2_Atom_Sequence_Body)) {
        return;
    }
    const std::int64_t lastFrame = frames > 0 ? static_cast<std::int64_t>(frames) - 1 : 0;
    LV2_ATOM_SEQUENCE_FOREACH(seq, ev) {
        const auto offset =
            static_cast<std::uint32_t>(std::clamp<std::int64_t>(ev->time.frames, 0, lastFrame));
        if (ev->body.type == u.midiEvent) {
            if (ev->body.size > 0) {
                onMIDI(offset, static_cast<const std::uint8_t*>(LV2_ATOM_BODY_CONST(&ev->body)),
                       ev->body.size);
            }
        } else if (ev->body.type == u.atomObject || ev->body.type == u.atomBlank) {
            const auto* obj = reinterpret_cast<const LV2_Atom_Object*>(&ev->body);
            if (obj->body.otype == u.timePosition) {
                const LV2_Atom* frame = nullptr;
                const LV2_Atom* speed = nullptr;
                lv2_atom_object_get(obj, u.timeFrame, &frame, u.timeSpeed, &speed, 0);
                onPosition(offset, atomNumber(speed, u), atomInteger(frame, u));
            }
        }
    }
}

} // namespace tessivane::lv2
