/*
 * Builds the two LV2 descriptors, which share every entry point except instantiation; that one
 * differs only in the PluginKind it passes on. Each entry point wraps its work in a try that
 * catches everything, after first calling checkEntryFault so that tests can force a throw. The
 * handle-taking entry points other than cleanup return early on a null handle. A run that throws
 * is handed to runFailed, and the failures collected that way are reported at deactivate and
 * before each save. extensionData serves the state interface and two instance-access tables,
 * chosen by URI.
 */
#include "lv2/Descriptor.hpp"

#include "lv2/EntryFault.hpp"
#include "lv2/Identifiers.hpp"
#include "lv2/Plugin.hpp"

#include <lv2/state/state.h>

#include <cstring>

namespace tessivane::lv2 {

// The C entry points a host calls. They check the handle a host passes, and no
// exception ever leaves them: a host is written in C and would not survive one.
namespace {

Plugin* plugin(LV2_Handle h) {
    return static_cast<Plugin*>(h);
}

// Ownership of the new Plugin passes to the host through release(); cleanup deletes it. On any
// failure the host gets null, and the log call sits in its own try, so even a failure to log
// cannot throw out.
LV2_Handle instantiate(PluginKind kind, double rate, const LV2_Feature* const* features) {
    try {
        checkEntryFault("instantiate");
        return Plugin::create(kind, rate, features).release();
    } catch (...) {
        try {
            HostLog::from(features).error("the plug-in could not be made (out of memory?)");
        } catch (...) {
        }
        return nullptr;
    }
}

LV2_Handle instantiateEffect(const LV2_Descriptor*, double rate, const char*,
                             const LV2_Feature* const* features) {
    return instantiate(PluginKind::effect, rate, features);
}

LV2_Handle instantiateInstrument(const LV2_Descriptor*, double rate, const char*,
                                 const LV2_Feature* const* features) {
    return instantiate(PluginKind::instrument, rate, features);
}

void connectPort(LV2_Handle h, std::uint32_t port, void* data) {
    if (h != nullptr) {
        try {
            checkEntryFault("connect_port");
            plugin(h)->connectPort(port, data);
        } catch (...) {
            // the port stays as it was; run() handles an unconnected one
        }
    }
}

void activate(LV2_Handle h) {
    if (h != nullptr) {
        try {
            checkEntryFault("activate");
            plugin(h)->activate();
        } catch (...) {
            // the plug-in stays inactive and silent
        }
    }
}

// When run throws, runFailed gets the same frame count so the plug-in can still handle the cycle
// it could not render.
void run(LV2_Handle h, std::uint32_t frames) {
    if (h != nullptr) {
        try {
            checkEntryFault("run");
            plugin(h)->run(frames);
        } catch (...) {
            plugin(h)->runFailed(frames);
        }
    }
}

// Failures recorded by runFailed are reported once the plug-in is inactive.
void deactivate(LV2_Handle h) {
    if (h != nullptr) {
        try {
            checkEntryFault("deactivate");
            plugin(h)->deactivate();
            plugin(h)->reportRunFailures();
        } catch (...) {
        }
    }
}

// The fault check is caught on its own so the delete always happens. Deleting a null handle is a
// no-op, so no check is needed.
void cleanup(LV2_Handle h) {
    try {
        checkEntryFault("cleanup");
    } catch (...) {
    }
    delete plugin(h);
}

// Pending run failures are reported before the state is stored. A null handle or any exception
// yields LV2_STATE_ERR_UNKNOWN.
LV2_State_Status save(LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle,
                      std::uint32_t, const LV2_Feature* const*) {
    if (h == nullptr) {
        return LV2_STATE_ERR_UNKNOWN;
    }
    try {
        checkEntryFault("save");
        plugin(h)->reportRunFailures();
        return plugin(h)->save(store, handle);
    } catch (...) {
        return LV2_STATE_ERR_UNKNOWN;
    }
}

LV2_State_Status restore(LV2_Handle h, LV2_State_Retrieve_Function retrieve,
                         LV2_State_Handle handle, std::uint32_t, const LV2_Feature* const*) {
    if (h == nullptr) {
        return LV2_STATE_ERR_UNKNOWN;
    }
    try {
        checkEntryFault("restore");
        return plugin(h)->restore(retrieve, handle);
    } catch (...) {
        return LV2_STATE_ERR_UNKNOWN;
    }
}

const LV2_State_Interface stateInterface = {save, restore};

InstanceInterface* instance(LV2_Handle h) {
    return h != nullptr ? plugin(h) : nullptr;
}
const InstanceAccess instanceAccess = {instance};
// Under the plain name: marks the instance as ours to editors of other builds, and
// gives an editor of an earlier build, which would use it, no instance to use.
const InstanceAccess otherBuildsAccess = {[](LV2_Handle) -> InstanceInterface* { return nullptr; }};

// The build-specific URI returns the live instance, the plain one the table that always answers
// null, and any other URI, or a null one, returns null.
const void* extensionData(const char* uri) {
    if (uri == nullptr) {
        return nullptr;
    }
    if (std::strcmp(uri, LV2_STATE__interface) == 0) {
        return &stateInterface;
    }
    if (std::strcmp(uri, instanceAccessBuildURI()) == 0) {
        return &instanceAccess;
    }
    if (std::strcmp(uri, instanceAccessURI) == 0) {
        return &otherBuildsAccess;
    }
    return nullptr;
}

const LV2_Descriptor effect = {effectURI, instantiateEffect, connectPort, activate,
                               run,       deactivate,        cleanup,     extensionData};
const LV2_Descriptor instrument = {
    instrumentURI, instantiateInstrument, connectPort, activate, run, deactivate,
    cleanup,       extensionData};

} // namespace

const LV2_Descriptor* effectDescriptor() {
    return &effect;
}
const LV2_Descriptor* instrumentDescriptor() {
    return &instrument;
}

} // namespace tessivane::lv2
