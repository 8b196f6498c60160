/*
 * Converts the unit's full-state dictionary to and from the one LV2 state property. storeFullState
 * writes the byte-buffer entry either as atom:String or, when a type key sits beside it, under
 * that type with the recorded flags. retrieveFullState rebuilds that dictionary, so a value
 * retrieved with another type keeps its type and flags and is stored back the same way.
 */
#include "lv2/StateCoding.hpp"

#include <string>

namespace tessivane::lv2 {

LV2_State_Status storeFullState(const platform::AUStateDictionary& fullState,
                                LV2_State_Store_Function store, LV2_State_Handle handle,
                                const Urids& u, const LV2_URID_Map& map) {
    // With no store function this reports an error; a missing or non-buffer entry below still
    // counts as success.
    if (store == nullptr) {
        return LV2_STATE_ERR_UNKNOWN;
    }
    const auto it = fullState.find(fullStateKey);
    if (it == fullState.end()) {
        return LV2_STATE_SUCCESS;
    }
    const auto* data = std::get_if<platform::AUStateData>(&it->second);
    if (data == nullptr) {
        return LV2_STATE_SUCCESS;
    }
    // These defaults apply when no flags were recorded; recorded flags always get IS_POD added.
    std::uint32_t flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    if (const auto f = fullState.find(fullStateFlagsKey); f != fullState.end()) {
        if (const auto* given = std::get_if<std::int64_t>(&f->second)) {
            // As the host gave them, but plain data: what is stored is a copy of the bytes.
            flags = static_cast<std::uint32_t>(*given) | LV2_STATE_IS_POD;
        }
    }
    if (const auto t = fullState.find(fullStateTypeKey); t != fullState.end()) {
        // Type stays 0 when the key holds neither a string nor an integer, or when map cannot map
        // the URI; both cases give ERR_BAD_TYPE.
        LV2_URID type = 0;
        if (const auto* uri = std::get_if<std::string>(&t->second)) {
            type = map.map(map.handle, uri->c_str());
        } else if (const auto* urid = std::get_if<std::int64_t>(&t->second)) {
            type = static_cast<LV2_URID>(*urid);
        }
        if (type == 0) {
            return LV2_STATE_ERR_BAD_TYPE;
        }
        return store(handle, u.stateProperty, data->data(), data->size(), type, flags);
    }
    // An atom:String's body is its text with the closing NUL counted in its size.
    std::string text(data->begin(), data->end());
    return store(handle, u.stateProperty, text.c_str(), text.size() + 1, u.atomString, flags);
}

platform::AUStateDictionary retrieveFullState(LV2_State_Retrieve_Function retrieve,
                                              LV2_State_Handle handle, const Urids& u,
                                              const LV2_URID_Unmap* unmap) {
    platform::AUStateDictionary d;
    if (retrieve == nullptr) {
        return d;
    }
    std::size_t size = 0;
    std::uint32_t type = 0;
    std::uint32_t flags = 0;
    const void* value = retrieve(handle, u.stateProperty, &size, &type, &flags);
    if (value == nullptr) {
        return d;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(value);
    if (type == u.atomString) {
        // Strips every trailing NUL, so "ab\0" of size 3 becomes 2 bytes, and NULs the data itself
        // ended with are lost too.
        while (size > 0 && bytes[size - 1] == '\0') {
            --size;
        }
    } else {
        // Without unmap, or when unmap knows no URI, the raw URID is kept instead.
        const char* uri = unmap != nullptr ? unmap->unmap(unmap->handle, type) : nullptr;
        if (uri != nullptr) {
            d[fullStateTypeKey] = std::string(uri);
        } else {
            d[fullStateTypeKey] = std::int64_t(type);
        }
    }
    d[fullStateKey] = platform::AUStateData(bytes, bytes + size);
    d[fullStateFlagsKey] = std::int64_t(flags);
    return d;
}

} // namespace tessivane::lv2
