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
// are made and drained on the unit's side (connectLogs, drainLogs), and so are the
// observations (whose virtual destructors, run on the unit's side, take the editor's
// handlers back and wait for a notification still running with one), so that nothing
// the unit keeps refers to code of the editor's binary once the editor let go of them;
// a host may unload the editor's binary after closing it.
//
// What an editor must find again when it is opened anew also lives here, in the unit:
// every opening makes a new view controller, and the editor's binary may even have been
// unloaded in between.
//
// Threads: as each operation says; none of them on the render thread.

#include "audio_unit/EventLogEntry.hpp"
#include "engine/RuleProcessor.hpp"
#include "model/Rule.hpp"
#include "platform/au/AUParameterTree.hpp"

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
    // An observation the unit made: it lasts as long as this object. Its destruction
    // runs the unit's code and waits for a notification running on another thread that
    // may still call the handler; after it, the unit holds nothing of the handler.
    class Observation {
      public:
        virtual ~Observation() = default;
        Observation(const Observation&) = delete;
        Observation& operator=(const Observation&) = delete;

      protected:
        Observation() = default;
    };
    // What an editor's two logs showed, oldest first; the unit keeps this many of each.
    static constexpr std::size_t keptLogEntries = 100;
    struct EditorLogs {
        std::vector<EventLogEntry> in;
        std::vector<EventLogEntry> out;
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
    // Any thread: that failure, unless an editor of this unit has shown it already.
    virtual std::optional<StateReadFailure> unshownStateReadFailure() const = 0;
    // Any thread: an editor has shown failure `number` (and so every earlier one).
    virtual void stateReadFailureShown(std::uint64_t number) = 0;

    // Any non-render thread: an observation of allParameterValues; the handler runs on
    // the announcing thread and must only post.
    virtual std::unique_ptr<Observation>
    addAllParameterValuesObserver(std::function<void()> handler) = 0;
    // Any non-render thread: the addresses of the parameter tree's parameters, in order;
    // none without a tree.
    virtual std::optional<std::vector<platform::AUParameterAddress>> parameterAddresses() = 0;
    // Any non-render thread: an observer of the parameter tree's value changes (null
    // without a tree); it runs on the thread that sets a value and must only post.
    virtual std::unique_ptr<Observation>
    addParameterObserver(platform::AUParameterObserver observer) = 0;

    // Any non-render thread. New rings (of `records` records; the outgoing one with room
    // for `outBytes` bytes of long messages) that the render thread fills from now on,
    // replacing any earlier ones.
    virtual void connectLogs(std::size_t records, std::size_t outBytes) = 0;
    // The editor's thread: appends the newest `limit` records of each ring not read yet to
    // `in` and `out` (see EventLogRing::drain); returns how many it appended.
    virtual std::size_t drainLogs(std::size_t limit, std::vector<EventLogEntry>& in,
                                  std::vector<EventLogEntry>& out) = 0;
    // Any non-render thread: the render thread stops filling the rings, which go.
    virtual void disconnectLogs() = 0;
    // Any thread: while disabled the render thread builds no record at all.
    virtual void setLogsEnabled(bool enabled) = 0;
    // Any non-render thread: what a closing editor's logs showed (the newest
    // keptLogEntries of each are kept), for the next editor to show; and what is kept.
    virtual void keepEditorLogs(EditorLogs logs) = 0;
    virtual EditorLogs editorLogs() const = 0;

  protected:
    EditorAccess() = default;
    ~EditorAccess() = default;
    EditorAccess(const EditorAccess&) = default;
    EditorAccess& operator=(const EditorAccess&) = default;
};

} // namespace tessivane::audio_unit
