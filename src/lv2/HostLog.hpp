#pragma once
// The host's log (the optional log:log feature), for what the user should learn while
// no editor is drawn: a project whose rules cannot be read, a failure at an entry
// point. Without the feature the message goes to standard error.
//
// Threads: any (log:log may be called from any thread); `from` on the instantiating one.

#include "model/Text.hpp"

#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/urid/urid.h>

#include <cstddef>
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
    // One log line stays readable whatever a message quotes (an exception's text, say).
    static constexpr std::size_t longestMessage = 1000;

    void write(LV2_URID type, const std::string& message) const noexcept {
        // Cut without allocating (this may be the report of running out of memory), in
        // whole characters: hosts hand the line on to text widgets and files that expect
        // UTF-8. A message that does not end its sentence gets its full stop.
        char text[longestMessage];
        const model::MessageStart start = model::messageStart(message, text);
        const char* ending = "";
        if (!start.whole) {
            ending = "\u2026";
        } else if (start.size == 0 || std::strchr(".!?", text[start.size - 1]) == nullptr) {
            ending = ".";
        }
        const int length = static_cast<int>(start.size);
        if (log_ != nullptr) {
            log_->printf(log_->handle, type, "MIDI Tessivane: %.*s%s\n", length, text, ending);
        } else {
            std::fprintf(stderr, "MIDI Tessivane: %.*s%s\n", length, text, ending);
        }
    }

    const LV2_Log_Log* log_ = nullptr;
    LV2_URID error_ = 0;
    LV2_URID warning_ = 0;
};

} // namespace tessivane::lv2
