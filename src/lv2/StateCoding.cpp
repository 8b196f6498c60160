#include "lv2/StateCoding.hpp"

#include <string>

namespace tessivane::lv2 {

LV2_State_Status storeFullState(const platform::AUStateDictionary& fullState,
                                LV2_State_Store_Function store, LV2_State_Handle handle,
                                const Urids& u) {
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
    // An atom:String's body is its text with the closing NUL counted in its size.
    std::string text(data->begin(), data->end());
    return store(handle, u.stateProperty, text.c_str(), text.size() + 1, u.atomString,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

platform::AUStateDictionary retrieveFullState(LV2_State_Retrieve_Function retrieve,
                                              LV2_State_Handle handle, const Urids& u) {
    platform::AUStateDictionary d;
    if (retrieve == nullptr) {
        return d;
    }
    std::size_t size = 0;
    std::uint32_t type = 0;
    std::uint32_t flags = 0;
    const void* value = retrieve(handle, u.stateProperty, &size, &type, &flags);
    if (value == nullptr || type != u.atomString) {
        return d;
    }
    const auto* text = static_cast<const char*>(value);
    while (size > 0 && text[size - 1] == '\0') {
        --size;
    }
    d[fullStateKey] = platform::AUStateData(text, text + size);
    return d;
}

} // namespace tessivane::lv2
