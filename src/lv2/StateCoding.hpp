#pragma once
// The LV2 state interface's side of the full state: the "midi-tessivane-state" entry
// travels as an atom:String under its own property.
//
// Threads: whatever thread the host calls save/restore on (never run()).

#include "lv2/Urids.hpp"
#include "platform/au/AUStateDictionary.hpp"

#include <lv2/state/state.h>

namespace tessivane::lv2 {

inline constexpr const char* fullStateKey = "midi-tessivane-state";

// Stores the entry of `fullState` (when it holds one as a byte buffer) through the
// host's store function.
LV2_State_Status storeFullState(const platform::AUStateDictionary& fullState,
                                LV2_State_Store_Function store, LV2_State_Handle handle,
                                const Urids& u);

// The dictionary that restores what the host retrieves: the entry as a byte buffer
// when the property holds an atom:String, else a dictionary without it (which the
// unit reads as rules that do not decode).
platform::AUStateDictionary retrieveFullState(LV2_State_Retrieve_Function retrieve,
                                              LV2_State_Handle handle, const Urids& u);

} // namespace tessivane::lv2
