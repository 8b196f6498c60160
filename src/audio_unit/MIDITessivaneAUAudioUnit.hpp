#pragma once
// The unit a host loads: no audio, one input and one output bus, no parameters, one
// MIDI output. Each render cycle runs the cycle's MIDI through the rule processor and
// sends the results through the host's MIDI output; every incoming event and every
// sent message goes to the two log callbacks; the rules travel in the full state.
//
// Host-facing calls are those of the base class (see platform/au/AUAudioUnit.hpp);
// the view controller's are those of EditorAccess, and it calls them only through
// that interface; none of them makes the render thread wait.

#include "audio_unit/EditorAccess.hpp"
#include "audio_unit/EventLogEntry.hpp"
#include "audio_unit/EventLogRing.hpp"
#include "audio_unit/WaitingOutput.hpp"
#include "engine/MessageList.hpp"
#include "engine/RuleProcessor.hpp"
#include "platform/au/AUAudioUnit.hpp"
#include "platform/dispatch/RenderPublished.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessivane::audio_unit {

class MIDITessivaneAUAudioUnit final : public platform::AUAudioUnit, public EditorAccess {
  public:
    // Called on the render thread with each record; it must not block or allocate
    // (the view controller's only writes into a ring).
    using LogCallback = std::function<void(const EventLogRecord&)>;

    static constexpr double busSampleRate = 44100;
    static constexpr platform::AVAudioChannelCount busChannelCount = 2;
    static constexpr platform::AVAudioChannelCount busMaximumChannelCount = 8;
    static constexpr const char* midiOutputName = "MIDITessivane";
    static constexpr const char* fullStateKey = "midi-tessivane-state";
    // Beside the document, a host that stores typed values (LV2) says how it stored it,
    // when not as text: the type's name (an integer when the host names no types) and
    // its flags. A document of another type is never read, only kept (see setFullState).
    static constexpr const char* fullStateTypeKey = "midi-tessivane-state-type";
    static constexpr const char* fullStateFlagsKey = "midi-tessivane-state-flags";
    static constexpr std::int32_t renderResourcesError =
        platform::kAudioUnitErr_FailedInitialization; // -10875
    static constexpr double minimumViewSize = 200;

    // Host thread. Create it with AUAudioUnit::instantiate<MIDITessivaneAUAudioUnit>.
    MIDITessivaneAUAudioUnit(const platform::AudioComponentDescription& description,
                             platform::AudioComponentInstantiationOptions options);

    // Host thread.
    std::vector<std::string> MIDIOutputNames() const override { return {midiOutputName}; }
    // Host thread; each side's bus and array are made on first use.
    std::shared_ptr<platform::AUAudioUnitBusArray> inputBusses() override;
    std::shared_ptr<platform::AUAudioUnitBusArray> outputBusses() override;
    // Any non-render thread. The tree is always the empty one: a set is ignored.
    std::shared_ptr<platform::AUParameterTree> parameterTree() override { return parameterTree_; }
    void setParameterTree(std::shared_ptr<platform::AUParameterTree>) override {}
    // Host thread, never while rendering. Fails with -10875 when the buses' channel
    // counts differ; otherwise sets the processor's sample rate from the output bus.
    std::optional<platform::AUError> allocateRenderResources() override;
    // Host thread. The block holds the unit weakly and returns noErr once it is gone.
    platform::AUInternalRenderBlock internalRenderBlock() override;
    // Host thread. The base state plus the rules as JSON under "midi-tessivane-state";
    // while an unreadable document is kept (see setFullState), that document instead,
    // byte for byte, with the type and flags it came with.
    std::optional<platform::AUStateDictionary> fullState() override;
    // Host thread. Replaces the rules (a value that does not decode leaves none), hands
    // the dictionary to the base class, then announces a change of allParameterValues
    // so that an open editor reloads. None changes nothing.
    //
    // A document that is there but cannot be read (a rule kind of a newer version,
    // damaged text, anything stored under another type than text, whatever it holds)
    // runs no rules, yet it is kept and saved back unchanged, type included, until the
    // rules are set anew (setRulesFromEditor with other rules or an import, or another
    // restore): one save must not turn a project's rules into an empty list. The reason
    // is then available from stateReadFailure().
    void setFullState(std::optional<platform::AUStateDictionary> state) override;

    // Any non-render thread (the editor's): sets the processor's rules. True when what
    // a save writes changed: the rules differ from those it had, or an import replaced
    // a kept unreadable document (an empty rule file included). An edit that changes no
    // rule (an editor echoing back the empty list it reloaded) leaves such a document kept.
    bool setRulesFromEditor(const std::vector<model::Rule>& rules,
                            RulesSource source = RulesSource::edit) override;

    // Why the last restore could not read its document, numbered so that each failure
    // is told once; nothing once the rules were set anew. Any thread.
    std::optional<StateReadFailure> stateReadFailure() const override;
    // The same, unless an editor recorded it as shown (the editor's alert comes once
    // per such restore, however often an editor opens). Any thread.
    std::optional<StateReadFailure> unshownStateReadFailure() const override;
    void stateReadFailureShown(std::uint64_t number) override;

    // The rest of what the editor does (see EditorAccess).
    std::vector<model::Rule> copyRules() override { return processor.copyRules(); }
    engine::RuleProcessor::InstantMessageResult
    addInstantMessage(const model::RuleOutputVariantsV2& message) override {
        return processor.addInstantMessage(message);
    }
    std::unique_ptr<Observation>
    addAllParameterValuesObserver(std::function<void()> handler) override;
    std::optional<std::vector<platform::AUParameterAddress>> parameterAddresses() override;
    std::unique_ptr<Observation>
    addParameterObserver(platform::AUParameterObserver observer) override;
    void connectLogs(std::size_t records, std::size_t outBytes) override;
    std::size_t drainLogs(std::size_t limit, std::vector<EventLogEntry>& in,
                          std::vector<EventLogEntry>& out) override;
    void disconnectLogs() override;
    void keepEditorLogs(EditorLogs logs) override;
    EditorLogs editorLogs() const override;
    // Main thread. Sizes of at least 200 by 200, and 0 by 0.
    std::set<std::size_t> supportedViewConfigurations(
        const std::vector<platform::AUAudioUnitViewConfiguration>& availableViewConfigurations)
        override;

    // Render thread (the processor's send function): sends each message in order on
    // `cable` through the host's MIDI output and logs it. Without an output block the
    // messages are dropped, unlogged. A message the output can never take
    // (kMIDIOutputMessageTooLong) is logged as dropped and skipped.
    //
    // A message the output has no room for in this cycle (kMIDIOutputFull) waits, with
    // the rest of the list and every later message of the cycle, for the next cycle:
    // that cycle sends what waits before anything else, at its first frame, and only
    // then logs each as sent. Only when not all of them can wait (see
    // reserveWaitingOutput) is anything lost: the first is logged as unsent, none of
    // them waits, and kMIDIOutputFull ends the cycle. Any other failure of the
    // output also ends the cycle at once, logging the refused message as unsent.
    platform::OSStatus sendMIDIMessages(std::int64_t sampleTime, std::uint8_t cable,
                                        engine::MessageList messages);

    // Host thread, while no cycle runs: room for `messages` messages of `bytes` bytes
    // together to wait for a cycle with room in the output; what waits is dropped. Made
    // with a smaller default; the LV2 plug-in sizes it as it sizes its cycle.
    void reserveWaitingOutput(std::size_t messages, std::size_t bytes) {
        waiting_.reserve(messages, bytes);
    }
    // Render thread, or while no cycle runs: how many messages wait for the output.
    std::size_t waitingOutputCount() const { return waiting_.size(); }

    // Render thread, around a render: tells the output log that `count` incoming events
    // of the cycle at `sampleTime` never reached the render block (the host side could
    // not hold them all), so their outputs are missing. Nothing while logs are paused.
    void logUnprocessedInput(std::int64_t sampleTime, std::uint64_t count);

    // Any thread. Called on the render thread with each record; an empty callback does
    // nothing (no record is even built). A replaced callback is let go on a setter's
    // thread, never on the render thread.
    void setLogInput(LogCallback callback);
    void setLogOutput(LogCallback callback);
    bool hasLogInput() const;
    bool hasLogOutput() const;
    // Any thread. While disabled the render thread calls neither callback and builds no
    // record: the view controller pauses its logs while its editor is closed, so that a
    // closed editor costs the render thread one flag read per cycle. Enabled at first.
    void setLogsEnabled(bool enabled) override {
        logsEnabled_.store(enabled, std::memory_order_relaxed);
    }

    // Long-lived engine of this unit. Set rules and send-now messages through its own
    // setRules/addInstantMessage (neither waits for the render thread); read with
    // copyRules.
    engine::RuleProcessor processor;

  private:
    // The two callbacks as the render thread reads them: replaced together, each set
    // publishing a new pair (the callback it does not replace is shared, not copied).
    struct LogCallbacks {
        std::shared_ptr<const LogCallback> input;
        std::shared_ptr<const LogCallback> output;
    };
    using LogSection = platform::RenderPublished<LogCallbacks>::Section;

    // Any non-render thread: publishes the pair with `callback` in the place of one.
    void replaceLogCallback(std::shared_ptr<const LogCallback> LogCallbacks::*which,
                            LogCallback callback);
    // Render thread: sendMIDIMessages with the output log callback given.
    platform::OSStatus send(const LogCallback* log, std::int64_t sampleTime, std::uint8_t cable,
                            engine::MessageList messages);
    // send with a log callback, or with messages waiting (then `log` may be null); kept
    // apart so that the unlogged path stays small.
    [[gnu::noinline]] platform::OSStatus sendLogged(const LogCallback* log, std::int64_t sampleTime,
                                                    std::uint8_t cable,
                                                    engine::MessageList messages);
    // The unlogged path's failure: `status` as the output refused the message of
    // `messages` whose bytes start at `message`; a full output makes it and the rest wait.
    [[gnu::cold, gnu::noinline]] platform::OSStatus
    refused(platform::OSStatus status, std::int64_t sampleTime, std::uint8_t cable,
            engine::MessageList messages, const std::uint8_t* message);
    // Render thread: puts the messages of `messages` from `first` on behind those
    // waiting, all of them or (kMIDIOutputFull, logged as unsent) none. Cold: the busy
    // path never meets a full output.
    [[gnu::cold, gnu::noinline]] platform::OSStatus
    wait(const LogCallback* log, std::int64_t sampleTime, std::uint8_t cable,
         engine::MessageList messages, std::size_t first);
    // Render thread, at the start of a cycle: offers what waits to the output at `now`,
    // in order, until it takes no more.
    void sendWaiting(const LogCallback* log, std::int64_t now);
    // Render thread, after a cycle that a failing send ended: logs the MIDI events from
    // `rest` on, which it never processed.
    static void logUnprocessedRest(const LogCallback& log, const platform::AURenderEvent* rest);
    // Render thread: one cycle.
    platform::OSStatus render(const platform::AudioTimeStamp* timestamp,
                              platform::AUAudioFrameCount frameCount,
                              const platform::AURenderEvent* events);
    // Render thread, inside the cycle's RenderCycle (the published tables, no lock):
    // the cycle's steps in order. A failing status leaves in endedAt_ the first event it
    // did not process.
    template <class Send>
    platform::OSStatus renderSteps(const platform::AUHostTransportStateBlock& transportBlock,
                                   const LogCallback* logIn, Send& send, std::int64_t now,
                                   std::int64_t end, const platform::AURenderEvent* events);
    // Render thread, inside the cycle's RenderCycle: the cycle's MIDI events, the step
    // that runs once per event. Kept out of renderSteps so that the compiler gives the
    // busy loop its registers.
    template <class Send>
    [[gnu::noinline, gnu::flatten]] platform::OSStatus
    renderEvents(const LogCallback* logIn, Send& send, std::int64_t end,
                 const platform::AURenderEvent* events);

    std::once_flag inputOnce_;
    std::shared_ptr<platform::AUAudioUnitBus> inputBus_;
    std::shared_ptr<platform::AUAudioUnitBusArray> inputBusses_;
    std::once_flag outputOnce_;
    std::shared_ptr<platform::AUAudioUnitBus> outputBus_;
    std::shared_ptr<platform::AUAudioUnitBusArray> outputBusses_;
    std::shared_ptr<platform::AUParameterTree> parameterTree_;
    // Replaced by the view controller while the render thread may be logging; a null
    // callback means "do nothing". Published the same way as the processor's tables:
    // the setters (under logMutex_, which only they take) publish a new pair and free
    // the pairs the render thread has left; the render thread reads the published pair
    // inside a section, with no lock.
    mutable std::mutex logMutex_;
    platform::RenderPublished<LogCallbacks> logCallbacks_{std::make_shared<const LogCallbacks>()};
    std::atomic<bool> logsEnabled_{true};
    // The editor's side of the logs: the rings the callbacks fill (drained on the
    // editor's thread), and what the last editor showed. Never the render thread.
    mutable std::mutex editorLogMutex_;
    std::shared_ptr<EventLogRing> inLogRing_;
    std::shared_ptr<EventLogRing> outLogRing_;
    EditorLogs editorLogs_;
    // Render thread only.
    platform::AUHostTransportStateFlags previousTransportState_ = 0;
    // Messages that met a full output, waiting for the next cycle (render thread only,
    // sized off it).
    WaitingOutput waiting_;
    // Where the cycle that a failing send ended stopped: its first event not processed.
    const platform::AURenderEvent* endedAt_ = nullptr;

    // The text of an unreadable restored document, kept for saving, and why it could
    // not be read. The processor's queue (host and editor threads, never the render
    // thread) covers them: they change inside the barrier of the rule write they go
    // with, so that rules and kept text always change together, and are read in plain calls.
    struct KeptState {
        platform::AUStateData data;
        // The entries beside it (fullStateTypeKey, fullStateFlagsKey), when present.
        std::optional<platform::AUStateValue> type;
        std::optional<platform::AUStateValue> flags;
    };
    std::optional<KeptState> keptState_;
    std::optional<StateReadFailure> stateReadFailure_;
    std::uint64_t stateReadFailures_ = 0;
    // The number of the last failure an editor showed (editors' threads; only grows).
    std::atomic<std::uint64_t> shownStateReadFailure_{0};
};

} // namespace tessivane::audio_unit
