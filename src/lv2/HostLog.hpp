#pragma once
// The host's log (the optional log:log feature), for what the user should learn while
// no editor is drawn: a project whose rules cannot be read, a failure at an entry
// point. Without the feature the message goes to standard error.
//
// Threads: any (log:log may be called from any thread); `from` on the instantiating one.

#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/urid/urid.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace tessivane::lv2 {

class HostLog {
  public:
    HostLog() = default;

    static HostLog from(const LV2_Feature* const* features) {
        HostLog h;
        const LV2_URID_Map* map = nullptr;
        for (auto f = features; f != nullptr && *f != nullptr; ++f) {
            if (std::strcmp((*f)->URI, LV2_LOG__log) == 0)
                h.log_ = static_cast<const LV2_Log_Log*>((*f)->data);
            else if (std::strcmp((*f)->URI, LV2_URID__map) == 0)
                map = static_cast<const LV2_URID_Map*>((*f)->data);
        }
        if (h.log_ != nullptr &&
            (h.log_->printf == nullptr || map == nullptr || map->map == nullptr)) {
            h.log_ = nullptr;
        }
        if (h.log_ != nullptr) {
            h.error_ = map->map(map->handle, LV2_LOG__Error);
            h.warning_ = map->map(map->handle, LV2_LOG__Warning);
        }
        return h;
    }

    void error(const std::string& message) const { write(error_, message); }
    void warning(const std::string& message) const { write(warning_, message); }

  private:
    void write(LV2_URID type, const std::string& message) const noexcept {
        if (log_ != nullptr) {
            log_->printf(log_->handle, type, "MIDI Tessivane: %s\n", message.c_str());
        } else {
            std::fprintf(stderr, "MIDI Tessivane: %s\n", message.c_str());
        }
    }

    const LV2_Log_Log* log_ = nullptr;
    LV2_URID error_ = 0;
    LV2_URID warning_ = 0;
};

} // namespace tessivane::lv2
