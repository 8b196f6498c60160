#pragma once
// The URIDs the plug-in speaks, mapped once at instantiate (non-real-time) so that
// run() only compares integers.

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include "lv2/Identifiers.hpp"

namespace tessivane::lv2 {

struct Urids {
    LV2_URID atomSequence = 0;
    LV2_URID atomChunk = 0;
    LV2_URID atomObject = 0;
    LV2_URID atomBlank = 0;
    LV2_URID atomString = 0;
    LV2_URID atomInt = 0;
    LV2_URID atomLong = 0;
    LV2_URID atomFloat = 0;
    LV2_URID atomDouble = 0;
    LV2_URID midiEvent = 0;
    LV2_URID timePosition = 0;
    LV2_URID timeFrame = 0;
    LV2_URID timeSpeed = 0;
    LV2_URID stateChanged = 0;
    LV2_URID stateProperty = 0; // the full-state entry's key

    // Instantiate thread only: the host's map may lock or allocate.
    static Urids map(const LV2_URID_Map& m) {
        auto u = [&](const char* uri) { return m.map(m.handle, uri); };
        Urids r;
        r.atomSequence = u(LV2_ATOM__Sequence);
        r.atomChunk = u(LV2_ATOM__Chunk);
        r.atomObject = u(LV2_ATOM__Object);
        r.atomBlank = u(LV2_ATOM__Blank);
        r.atomString = u(LV2_ATOM__String);
        r.atomInt = u(LV2_ATOM__Int);
        r.atomLong = u(LV2_ATOM__Long);
        r.atomFloat = u(LV2_ATOM__Float);
        r.atomDouble = u(LV2_ATOM__Double);
        r.midiEvent = u(LV2_MIDI__MidiEvent);
        r.timePosition = u(LV2_TIME__Position);
        r.timeFrame = u(LV2_TIME__frame);
        r.timeSpeed = u(LV2_TIME__speed);
        r.stateChanged = u(LV2_STATE__StateChanged);
        r.stateProperty = u(stateURI);
        return r;
    }
};

} // namespace tessivane::lv2
