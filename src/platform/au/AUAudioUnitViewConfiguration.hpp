#pragma once
// One editor size a host offers; the unit answers which ones it supports.
// Plain value; any thread.

namespace tessivane::platform {

struct AUAudioUnitViewConfiguration {
    double width = 0;
    double height = 0;
    bool hostHasController = false;
    bool operator==(const AUAudioUnitViewConfiguration&) const = default;
};

} // namespace tessivane::platform
