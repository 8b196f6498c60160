#pragma once
// One busy cycle for the dense-cycle tests of both test hosts: note-ons and note-offs by
// turns, spread over the cycle in time order, and the atom sequence that carries them.

#include <lv2/atom/forge.h>
#include <lv2/midi/midi.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstdint>
#include <vector>

namespace tessivane::testsupport {

struct TimedNote {
    std::uint32_t frame;
    std::array<std::uint8_t, 3> bytes;
    bool operator==(const TimedNote&) const = default;
};

// `count` notes over `frames`: even ones note-ons, odd ones the matching note-offs.
inline std::vector<TimedNote> denseNotes(std::size_t count, std::uint32_t frames) {
    std::vector<TimedNote> notes(count);
    for (std::size_t k = 0; k < count; ++k) {
        const auto note = static_cast<std::uint8_t>((k / 2) % 128);
        notes[k] = {static_cast<std::uint32_t>(k * frames / count),
                    {static_cast<std::uint8_t>(k % 2 == 0 ? 0x90 : 0x80), note,
                     static_cast<std::uint8_t>(k % 2 == 0 ? 100 : 0)}};
    }
    return notes;
}

// The notes as a whole atom sequence (header included), 8-byte aligned.
inline std::vector<std::uint64_t> sequenceOf(const std::vector<TimedNote>& notes,
                                             LV2_URID_Map& map) {
    std::vector<std::uint64_t> storage(2 + notes.size() * 3);
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, &map);
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(storage.data()),
                              storage.size() * 8);
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_sequence_head(&forge, &frame, 0);
    const LV2_URID midiEvent = map.map(map.handle, LV2_MIDI__MidiEvent);
    for (const TimedNote& n : notes) {
        lv2_atom_forge_frame_time(&forge, n.frame);
        lv2_atom_forge_atom(&forge, 3, midiEvent);
        lv2_atom_forge_write(&forge, n.bytes.data(), 3);
    }
    lv2_atom_forge_pop(&forge, &frame);
    return storage;
}

} // namespace tessivane::testsupport
