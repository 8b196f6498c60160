#pragma once
// The LV2 state interface's side of the full state: the "midi-tessivane-state" entry
// travels as an atom:String under its own property. A value of another type (as a
// later version might store it) comes in with its type and flags beside it, so that the
// unit keeps it and it goes back to the host as it came.
//
// Threads: whatever thread the host calls save/restore on (never run()).

#include "lv2/Urids.hpp"
#include "platform/au/AUStateDictionary.hpp"

#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

namespace tessivane::lv2 {

inline constexpr const char* fullStateKey = "midi-tessivane-state";
// How the host stored a value that is not text: the type's URI (its URID when the host
// gave no unmap) and the host's flags.
inline constexpr const char* fullStateTypeKey = "midi-tessivane-state-type";
inline constexpr const char* fullStateFlagsKey = "midi-tessivane-state-flags";

// Stores the entry of `fullState` (when it holds one as a byte buffer) through the
// host's store function: as an atom:String, or under the type and flags beside it.
LV2_State_Status storeFullState(const platform::AUStateDictionary& fullState,
                                LV2_State_Store_Function store, LV2_State_Handle handle,
                                const Urids& u, const LV2_URID_Map& map);

// The dictionary that restores what the host retrieves: the entry as a byte buffer, with
// the type (unless an atom:String) and the flags it came with; nothing when the host has
// no value (which the unit reads as rules that do not decode).
platform::AUStateDictionary retrieveFullState(LV2_State_Retrieve_Function retrieve,
                                              LV2_State_Handle handle, const Urids& u,
                                              const LV2_URID_Unmap* unmap);

} // namespace tessivane::lv2
