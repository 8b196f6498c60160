#pragma once
// A plug-in's full state through its LV2 state interface, as both test hosts hand it
// over and read it back: one value under one key.

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace tessivane::testsupport {

inline constexpr std::uint32_t plainStateFlags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;

// Hands the plug-in a value of `size` bytes, `type` and `flags` under `key` (nothing at
// all when `value` is null), copied into storage of exactly that size so that a
// sanitizer sees a read past it.
inline LV2_State_Status restoreStateValue(const LV2_State_Interface& state, LV2_Handle instance,
                                          LV2_URID key, const void* value, std::size_t size,
                                          LV2_URID type, std::uint32_t flags = plainStateFlags) {
    struct Source {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t size;
        LV2_URID key, type;
        std::uint32_t flags;
        bool present;
    } src{std::make_unique<std::uint8_t[]>(size), size, key, type, flags, value != nullptr};
    if (value != nullptr && size > 0) {
        std::memcpy(src.bytes.get(), value, size);
    }
    auto retrieve = [](LV2_State_Handle h, std::uint32_t k, std::size_t* sz, std::uint32_t* t,
                       std::uint32_t* flags) -> const void* {
        auto* s = static_cast<Source*>(h);
        if (k != s->key || !s->present) {
            return nullptr;
        }
        *sz = s->size;
        *t = s->type;
        *flags = s->flags;
        return s->bytes.get();
    };
    const LV2_Feature* none[] = {nullptr};
    return state.restore(instance, retrieve, &src, 0, none);
}

// What the plug-in stored under `key` when asked to save.
struct SavedStateValue {
    LV2_State_Status status = LV2_STATE_SUCCESS;
    std::optional<std::string> text; // the value, when it is a NUL-terminated atom:String
    bool wrongType = false;          // a value was stored, but not as such a string
    // The value as stored, whatever its type (nothing stored: bytes absent).
    std::optional<std::string> bytes;
    LV2_URID type = 0;
    std::uint32_t flags = 0;
};

inline SavedStateValue saveStateValue(const LV2_State_Interface& state, LV2_Handle instance,
                                      LV2_URID key, LV2_URID stringType) {
    struct Sink {
        LV2_URID key, stringType;
        SavedStateValue saved;
    } sink{key, stringType, {}};
    auto store = [](LV2_State_Handle h, std::uint32_t k, const void* value, std::size_t size,
                    std::uint32_t type, std::uint32_t flags) -> LV2_State_Status {
        auto* s = static_cast<Sink*>(h);
        if (k != s->key) {
            return LV2_STATE_SUCCESS;
        }
        const auto* text = static_cast<const char*>(value);
        s->saved.bytes = std::string(text, size);
        s->saved.type = type;
        s->saved.flags = flags;
        if (type != s->stringType || size == 0 || text[size - 1] != '\0') {
            s->saved.wrongType = true;
        } else {
            s->saved.text = std::string(text, size - 1);
        }
        return LV2_STATE_SUCCESS;
    };
    const LV2_Feature* none[] = {nullptr};
    sink.saved.status =
        state.save(instance, store, &sink, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, none);
    return sink.saved;
}

} // namespace tessivane::testsupport
