#pragma once
// A seam for tests: makes a host-facing entry point throw, to show that no exception
// ever leaves one. Unset (null) in every host; checking it costs one atomic load.
//
// Threads: set before the entry points run; read by each of them.

#include <atomic>

namespace tessivane::lv2 {

using EntryFault = void (*)(const char* entryPoint);

inline std::atomic<EntryFault>& entryFault() {
    static std::atomic<EntryFault> fault{nullptr};
    return fault;
}

// Called first inside each entry point's guard.
inline void checkEntryFault(const char* entryPoint) {
    if (const EntryFault fault = entryFault().load(std::memory_order_relaxed)) fault(entryPoint);
}

} // namespace tessivane::lv2
