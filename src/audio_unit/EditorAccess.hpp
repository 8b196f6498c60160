#pragma once
// Everything the view controller does with its unit, and nothing more.
//
// Why an abstract class: on Linux the editor lives in a binary of its own, which
// links the unit's code a second time. A call the editor makes on the plug-in's unit
// must run the plug-in binary's copy of that code, never the editor's, because each
// binary has its own copy of every function-local static, inline variable and
// template instance: a non-virtual call from the editor would work on the unit's
// members with the editor's copies of those. Virtual calls go through the vtable that
// the unit's constructor set, in the binary that made the unit.
//
// The same reason shapes what crosses: the log rings and the callbacks that fill them
// are made on the unit's side (connectLogs), so that nothing the unit keeps refers to
// code of the editor's binary once the editor let go of them (disconnectLogs); a host
// may unload the editor's binary after closing it.
//
// Threads: as each operation says; none of them on the render thread.

#include "audio_unit/EventLogRing.hpp"
#include "engine/RuleProcessor.hpp"
#include "model/Rule.hpp"
#include "platform/au/AUKeyValueObservation.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessivane::audio_unit {

class EditorAccess {
  public:
    // How the editor came by the rules it sets: an edit of the list (a reload echoed
    // back included), or an import, which replaces whatever was there.
    enum class RulesSource { edit, import };
    // Why the last restore could not read its document, numbered so that each failure
    // is told once.
    struct StateReadFailure {
        std::uint64_t number = 0;
        std::string reason;
    };
    struct LogRings {
        std::shared_ptr<EventLogRing> in;
        std::shared_ptr<EventLogRing> out;
    };

    // Any non-render thread: the processor's rules (a plain call on its queue).
    virtual std::vector<model::Rule> copyRules() = 0;
    // Any non-render thread: sets the processor's rules; true when what a save writes
    // changed.
    virtual bool setRulesFromEditor(const std::vector<model::Rule>& rules,
                                    RulesSource source = RulesSource::edit) = 0;
    // Any non-render thread: a message to send in the next cycle.
    virtual engine::RuleProcessor::InstantMessageResult
    addInstantMessage(const model::RuleOutputVariantsV2& message) = 0;
    // Any thread: why the last restore could not read its rules; none once they were set anew.
    virtual std::optional<StateReadFailure> stateReadFailure() const = 0;
    // Any thread: an observation of allParameterValues; the handler runs on the
    // announcing thread and must only post.
    virtual platform::AUKeyValueObservation
    observeAllParameterValues(std::function<void()> handler) = 0;
    // Any thread. New rings (of `records` records; the outgoing one with room for
    // `outBytes` bytes of long messages) that the render thread fills from now on,
    // replacing any earlier ones.
    virtual LogRings connectLogs(std::size_t records, std::size_t outBytes) = 0;
    // Any thread: the render thread stops filling them.
    virtual void disconnectLogs() = 0;
    // Any thread: while disabled the render thread builds no record at all.
    virtual void setLogsEnabled(bool enabled) = 0;

  protected:
    EditorAccess() = default;
    ~EditorAccess() = default;
    EditorAccess(const EditorAccess&) = default;
    EditorAccess& operator=(const EditorAccess&) = default;
};

} // namespace tessivane::audio_unit
