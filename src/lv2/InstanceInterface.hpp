#pragma once
// The one thing that crosses between a bundle's two binaries: the plug-in's binary hands
// it out, the editor's binary uses it.
//
// Each bundle has a plug-in binary (no editor, nothing that draws, so that a host
// without X11 or GL can load it) and an editor binary. Both link the same libraries
// statically, so each has its own copy of every function-local static, inline
// variable, template instance and main queue. The editor therefore never calls
// non-virtual code on the plug-in's objects where such state could matter: it asks this
// interface, whose virtual calls run the plug-in binary's code, for the instance's unit,
// and holds the unit only as its own virtual EditorAccess (rules read and write,
// send-now, the logs and what the last editor showed of them, state-read failures and
// whether one was shown, the observations), so the compiler keeps it to that. What is stateful at
// the LV2 level (run failures, the state-changed mark, the one editor per instance) is asked here
// too.
//
// How the editor gets it: the host gives it the instance (instance-access) and the
// plug-in's extension_data (data-access); extension_data under instanceAccessBuildURI()
// returns an InstanceAccess, which turns the instance's handle into this interface. An
// instance of another plug-in answers null there, so the editor never mistakes one for
// ours.
//
// The name carries the build (a hash of the sources and settings of both binaries),
// because nothing else keeps the two binaries' class layouts in step: after the bundles
// were reinstalled while a host runs, a reopened editor may come from the new binary
// while the instance runs the old one. Such an instance answers its own build's name,
// never ours, and answers instanceAccessURI, the plain name that every build of our
// plug-in answers: the editor, seeing no answer under its own name but one under the
// plain name, knows the instance is ours but of another build, and opens without it to
// say so. It only tests that answer for presence, never uses it: in builds from before
// the name carried the build it is that build's InstanceAccess. Builds since answer it
// with an InstanceAccess that turns every handle into null, so an editor of such an
// earlier build refuses the instance as one of another plug-in instead of using it.
//
// Threads: the editor's (the host's UI thread), except where an operation says.

#include <lv2/core/lv2.h>

#include <cstdint>
#include <memory>

namespace tessivane::audio_unit {
class EditorAccess;
}

namespace tessivane::lv2 {

enum class PluginKind { effect, instrument };

// Answered by every build of our plug-in (see above); each build hands its interface
// out only under instanceAccessBuildURI().
inline constexpr const char* instanceAccessURI = "urn:midi-tessivane:instance";
// instanceAccessURI, ":build-" and the name of this build. Any thread.
const char* instanceAccessBuildURI();

class InstanceInterface {
  public:
    virtual PluginKind kind() const = 0;
    // The instance's unit, shared: an editor's view controller holds it too. Only as
    // EditorAccess, so that the editor cannot call the unit's own (non-virtual) code.
    virtual std::shared_ptr<audio_unit::EditorAccess> audioUnit() = 0;
    // How many processing cycles failed so far (any thread).
    virtual std::uint64_t runFailures() const = 0;
    // Tells the host, in the next run's output, that the state it would save changed
    // (any thread).
    virtual void markStateChanged() = 0;
    // One editor at a time per instance: false when one is open already.
    virtual bool claimEditor() = 0;
    virtual void releaseEditor() = 0;

  protected:
    InstanceInterface() = default;
    ~InstanceInterface() = default;
    InstanceInterface(const InstanceInterface&) = default;
    InstanceInterface& operator=(const InstanceInterface&) = default;
};

// What the plug-in's extension_data returns under instanceAccessBuildURI() (and, turning
// every handle into null, under instanceAccessURI).
struct InstanceAccess {
    InstanceInterface* (*instance)(LV2_Handle handle);
};

} // namespace tessivane::lv2
