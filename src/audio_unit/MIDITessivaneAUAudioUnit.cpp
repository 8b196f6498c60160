#include "audio_unit/MIDITessivaneAUAudioUnit.hpp"

#include "model/RuleCoding.hpp"
#include "model/Text.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <string_view>
#include <utility>

namespace tessivane::audio_unit {

using namespace platform;
using model::HostTransportTriggerVariantsV2;

namespace {

// The host's sample time, truncated toward zero; a value outside the signed 64-bit
// range (or not a number) saturates instead of being undefined.
std::int64_t toSampleTime(double sampleTime) {
    if (std::isnan(sampleTime)) return 0;
    if (sampleTime >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (sampleTime <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(sampleTime);
}

std::int64_t saturatingAdd(std::int64_t a, std::uint32_t b) {
    return a > std::numeric_limits<std::int64_t>::max() - std::int64_t(b)
               ? std::numeric_limits<std::int64_t>::max()
               : a + std::int64_t(b);
}

std::uint64_t toSampleRate(double sampleRate) {
    if (!(sampleRate > 0)) return 0;
    if (sampleRate >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(sampleRate);
}

HostTransportTriggerVariantsV2 transportKind(AUHostTransportStateFlags flags, double position) {
    if ((flags & AUHostTransportStateMoving) == 0) return HostTransportTriggerVariantsV2::Stop{};
    if (position > 0) return HostTransportTriggerVariantsV2::Continue{};
    return HostTransportTriggerVariantsV2::Start{};
}

std::shared_ptr<AUAudioUnitBus> makeBus() {
    auto bus = std::make_shared<AUAudioUnitBus>(AVAudioFormat(
        AVAudioCommonFormat::PCMFormatFloat32, MIDITessivaneAUAudioUnit::busSampleRate,
        MIDITessivaneAUAudioUnit::busChannelCount, false));
    bus->setMaximumChannelCount(MIDITessivaneAUAudioUnit::busMaximumChannelCount);
    return bus;
}

} // namespace

MIDITessivaneAUAudioUnit::MIDITessivaneAUAudioUnit(const AudioComponentDescription& description,
                                                   AudioComponentInstantiationOptions options)
    : AUAudioUnit(description, options),
      parameterTree_(AUParameterTree::createTreeWithChildren({})) {}

std::shared_ptr<AUAudioUnitBusArray> MIDITessivaneAUAudioUnit::inputBusses() {
    std::call_once(inputOnce_, [this] {
        inputBus_ = makeBus();
        inputBusses_ = std::make_shared<AUAudioUnitBusArray>(
            *this, AUAudioUnitBusType::Input,
            std::vector<std::shared_ptr<AUAudioUnitBus>>{inputBus_});
    });
    return inputBusses_;
}

std::shared_ptr<AUAudioUnitBusArray> MIDITessivaneAUAudioUnit::outputBusses() {
    std::call_once(outputOnce_, [this] {
        outputBus_ = makeBus();
        outputBusses_ = std::make_shared<AUAudioUnitBusArray>(
            *this, AUAudioUnitBusType::Output,
            std::vector<std::shared_ptr<AUAudioUnitBus>>{outputBus_});
    });
    return outputBusses_;
}

std::optional<AUError> MIDITessivaneAUAudioUnit::allocateRenderResources() {
    // The buses are made on first use; a host may allocate without ever asking for them.
    inputBusses();
    const auto outputs = outputBusses();
    if (inputBus_->format().channelCount() != outputBus_->format().channelCount()) {
        return AUError::osStatus(renderResourcesError);
    }
    if (auto error = AUAudioUnit::allocateRenderResources()) return error;
    // Written outside the processor's queue on purpose: rules already set keep the delays
    // they were compiled with; the new rate applies from the next rule set.
    processor.sampleRate.store(toSampleRate((*outputs)[0]->format().sampleRate()));
    return std::nullopt;
}

// Inline: it runs once per message sent, and render is its busy caller. Kept as small
// as it is so that the compiler does inline it: all but the unlogged path with nothing
// waiting lies elsewhere.
inline OSStatus MIDITessivaneAUAudioUnit::send(const LogCallback* log, std::int64_t sampleTime,
                                               std::uint8_t cable, engine::MessageList messages) {
    // Read on every call, by reference (see render).
    const AUMIDIOutputEventBlock& output = MIDIOutputEventBlock();
    if (!output || messages.empty()) return noErr;
    // Logged, or behind messages that wait for room (nothing overtakes them).
    if (log || !waiting_.empty()) return sendLogged(log, sampleTime, cable, messages);
    for (engine::MessageBytes message : messages) {
        const OSStatus status =
            output(sampleTime, cable, std::int64_t(message.size()), message.data());
        // One that can never fit is skipped (see sendLogged).
        if (status != noErr && status != kMIDIOutputMessageTooLong)
            return refused(status, sampleTime, cable, messages, message.data());
    }
    return noErr;
}

AUInternalRenderBlock MIDITessivaneAUAudioUnit::internalRenderBlock() {
    // Weak, so that a host keeping the block does not keep the unit; a unit not made
    // through a shared pointer gets a block that does nothing.
    std::weak_ptr<AUAudioUnit> weakUnit = weak_from_this();
    return [weakUnit](AudioUnitRenderActionFlags*, const AudioTimeStamp* timestamp,
                      AUAudioFrameCount frameCount, std::int64_t, AudioBufferList*,
                      const AURenderEvent* events, const AURenderPullInputBlock*) -> OSStatus {
        const auto unit = weakUnit.lock();
        if (!unit) return noErr;
        return static_cast<MIDITessivaneAUAudioUnit*>(unit.get())
            ->render(timestamp, frameCount, events);
    };
}

OSStatus MIDITessivaneAUAudioUnit::render(const AudioTimeStamp* timestamp,
                                          AUAudioFrameCount frameCount,
                                          const AURenderEvent* events) {
    if (!timestamp) return kAudioUnitErr_InvalidParameter;
    // Read once per cycle, by reference: copying the block could allocate.
    const AUHostTransportStateBlock& transportBlock = transportStateBlock();
    const std::int64_t now = toSampleTime(timestamp->sampleTime);
    const std::int64_t end = saturatingAdd(now, frameCount);
    // The cycle reads what other threads publish (rules, callbacks) without waiting for
    // them; what they replace meanwhile stays alive until the cycle ends.
    const engine::RuleProcessor::RenderCycle cycle(processor);
    const LogSection logSection(logCallbacks_);
    // The callbacks as they stand at the start of the cycle; one replaced meanwhile
    // takes over from the next cycle. Paused (the editor is closed): not one record is
    // built this cycle.
    const LogCallbacks& logs = *logCallbacks_.read();
    const bool logging = logsEnabled_.load(std::memory_order_relaxed);
    const LogCallback* const logIn = logging ? logs.input.get() : nullptr;
    const LogCallback* const logOut = logging ? logs.output.get() : nullptr;
    // What the last cycle had no room for goes first, ahead of everything of this one.
    sendWaiting(logOut, now);
    auto send = [this, out = logOut](std::int64_t sampleTime, std::uint8_t cable,
                                     engine::MessageList messages) {
        return this->send(out, sampleTime, cable, messages);
    };
    endedAt_ = events;
    const OSStatus status = renderSteps(transportBlock, logIn, send, now, end, events);
    // Taken whether logged or not, so that a count never carries over into a later cycle.
    const auto dropped = processor.takeDroppedDelayedMessages();
    if (logOut) {
        if (status != noErr) logUnprocessedRest(*logOut, endedAt_);
        if (dropped.count > 0)
            (*logOut)(EventLogRecord::delayedDropped(dropped.firstTime, dropped.count));
    }
    return status;
}

void MIDITessivaneAUAudioUnit::logUnprocessedRest(const LogCallback& log,
                                                  const AURenderEvent* rest) {
    std::uint64_t count = 0;
    std::int64_t first = 0;
    for (const AURenderEvent* event = rest; event; event = event->head.next) {
        if (event->head.eventType != AURenderEventType::MIDI) continue;
        if (count++ == 0) first = event->MIDI.eventSampleTime;
    }
    if (count > 0) log(EventLogRecord::notProcessed(first, count, true));
}

void MIDITessivaneAUAudioUnit::sendWaiting(const LogCallback* log, std::int64_t now) {
    if (waiting_.empty()) return;
    const AUMIDIOutputEventBlock& output = MIDIOutputEventBlock();
    if (!output) {
        // Gone like any message sent without an output.
        waiting_.clear();
        return;
    }
    do {
        const WaitingOutput::Message message = waiting_.front();
        const OSStatus status =
            output(now, message.cable, std::int64_t(message.bytes.size()), message.bytes.data());
        if (status == kMIDIOutputMessageTooLong) {
            if (log) (*log)(EventLogRecord::dropped(now, message.bytes));
        } else if (status != noErr) {
            // Still no room: the rest waits for the next cycle, and what this cycle sends
            // waits behind it.
            return;
        } else if (log) {
            (*log)(EventLogRecord::midi(now, message.bytes));
        }
        waiting_.pop();
    } while (!waiting_.empty());
}

OSStatus MIDITessivaneAUAudioUnit::refused(OSStatus status, std::int64_t sampleTime,
                                           std::uint8_t cable, engine::MessageList messages,
                                           const std::uint8_t* message) {
    if (status != kMIDIOutputFull) return status;
    // Found again here rather than counted on the busy path. Messages lie end to end, so
    // an empty one may start where the next does: the last that starts there.
    std::size_t first = 0;
    while (first + 1 < messages.size() && messages[first + 1].data() <= message)
        ++first;
    return wait(nullptr, sampleTime, cable, messages, first);
}

OSStatus MIDITessivaneAUAudioUnit::wait(const LogCallback* log, std::int64_t sampleTime,
                                        std::uint8_t cable, engine::MessageList messages,
                                        std::size_t first) {
    // A message longer than all that may wait is never held (it would hold up every
    // cycle after it); the rest wait whole or not at all, so that a list whose send
    // failed can be sent again whole without sending any of it twice.
    std::size_t count = 0;
    std::size_t bytes = 0;
    for (std::size_t i = first; i < messages.size(); ++i) {
        const std::size_t length = messages[i].size();
        if (!waiting_.couldEverHold(length)) continue;
        ++count;
        bytes += length;
    }
    if (!waiting_.hasRoomFor(count, bytes)) {
        if (log) (*log)(EventLogRecord::unsent(sampleTime, messages[first]));
        return kMIDIOutputFull;
    }
    for (std::size_t i = first; i < messages.size(); ++i) {
        const engine::MessageBytes message = messages[i];
        if (waiting_.couldEverHold(message.size()))
            waiting_.push(cable, message);
        else if (log)
            (*log)(EventLogRecord::dropped(sampleTime, message));
    }
    return noErr;
}

template <class Send>
OSStatus MIDITessivaneAUAudioUnit::renderSteps(const AUHostTransportStateBlock& transportBlock,
                                               const LogCallback* logIn, Send& send,
                                               std::int64_t now, std::int64_t end,
                                               const AURenderEvent* events) {
    OSStatus status = processor.processOnLoad(send, now, end);
    if (status != noErr) return status;
    status = processor.sendInstantMessages(now, send);
    if (status != noErr) return status;
    status = processor.processDelayedMessages(send, end);
    if (status != noErr) return status;

    if (transportBlock) {
        AUHostTransportStateFlags flags = 0;
        double position = 0;
        transportBlock(&flags, &position, nullptr, nullptr);
        // The whole value counts, so recording or cycling toggling while moving is a change too.
        if (flags != previousTransportState_) {
            previousTransportState_ = flags;
            const HostTransportTriggerVariantsV2 kind = transportKind(flags, position);
            if (logIn) (*logIn)(EventLogRecord::host(now, kind));
            status = processor.processHostTransport(send, kind, now, end);
            if (status != noErr) return status;
        }
    }

    return renderEvents(logIn, send, end, events);
}

template <class Send>
OSStatus MIDITessivaneAUAudioUnit::renderEvents(const LogCallback* logIn, Send& send,
                                                std::int64_t end, const AURenderEvent* events) {
    for (const AURenderEvent* event = events; event; event = event->head.next) {
        // System exclusive, parameter and event-list events are not ours to log or forward.
        if (event->head.eventType != AURenderEventType::MIDI) continue;
        const AUMIDIEvent& midi = event->MIDI;
        // Logged before processing, so that consumed events show too.
        if (logIn) {
            const std::size_t count = std::min<std::size_t>(midi.length, 3);
            (*logIn)(EventLogRecord::midi(midi.eventSampleTime,
                                          std::span<const std::uint8_t>(midi.data, count)));
        }
        const OSStatus status = processor.processMIDIEvent(midi, send, end);
        if (status != noErr) {
            endedAt_ = event->head.next;
            return status;
        }
    }
    return noErr;
}

OSStatus MIDITessivaneAUAudioUnit::sendMIDIMessages(std::int64_t sampleTime, std::uint8_t cable,
                                                    engine::MessageList messages) {
    const LogSection logSection(logCallbacks_);
    const LogCallback* const out = logCallbacks_.read()->output.get();
    return send(logsEnabled_.load(std::memory_order_relaxed) ? out : nullptr, sampleTime, cable,
                messages);
}

void MIDITessivaneAUAudioUnit::logUnprocessedInput(std::int64_t sampleTime, std::uint64_t count) {
    const LogSection logSection(logCallbacks_);
    const LogCallback* const out = logCallbacks_.read()->output.get();
    if (count > 0 && out && logsEnabled_.load(std::memory_order_relaxed))
        (*out)(EventLogRecord::notProcessed(sampleTime, count));
}

OSStatus MIDITessivaneAUAudioUnit::sendLogged(const LogCallback* logged, std::int64_t sampleTime,
                                              std::uint8_t cable, engine::MessageList messages) {
    if (!waiting_.empty()) return wait(logged, sampleTime, cable, messages, 0);
    const LogCallback& log = *logged;
    const AUMIDIOutputEventBlock& output = MIDIOutputEventBlock();
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const engine::MessageBytes message = messages[i];
        const OSStatus status =
            output(sampleTime, cable, std::int64_t(message.size()), message.data());
        if (status == kMIDIOutputMessageTooLong) {
            // It would fail in every cycle: ending the cycle here would drop everything
            // after it, cycle after cycle. Only this message goes.
            log(EventLogRecord::dropped(sampleTime, message));
            continue;
        }
        // No room left in this cycle: it waits for the next, and is logged once it goes.
        if (status == kMIDIOutputFull) return wait(logged, sampleTime, cable, messages, i);
        if (status != noErr) {
            // The output refused it otherwise: the cycle ends here, and the log says so
            // rather than going quiet.
            log(EventLogRecord::unsent(sampleTime, message));
            return status;
        }
        log(EventLogRecord::midi(sampleTime, message));
    }
    return noErr;
}

std::optional<AUStateDictionary> MIDITessivaneAUAudioUnit::fullState() {
    // Should the base supply nothing, the rules are still saved.
    AUStateDictionary state = AUAudioUnit::fullState().value_or(AUStateDictionary{});
    // The base gives back the last restored dictionary: how that document was stored
    // describes only a document still kept.
    state.erase(fullStateTypeKey);
    state.erase(fullStateFlagsKey);
    // The rules and the kept document as they stand together, read in one plain call;
    // the rules are only held there, and copied after it.
    std::shared_ptr<const std::vector<model::Rule>> rules;
    const bool kept = processor.dispatchQueue.sync([&] {
        if (!keptState_) {
            rules = processor.heldRules();
            return false;
        }
        state[fullStateKey] = keptState_->data;
        if (keptState_->type) state[fullStateTypeKey] = *keptState_->type;
        if (keptState_->flags) state[fullStateFlagsKey] = *keptState_->flags;
        return true;
    });
    if (kept) return state;
    const std::string json = model::writePluginData(model::PluginData{*rules});
    state[fullStateKey] = AUStateData(json.begin(), json.end());
    return state;
}

namespace {

// The "Error" alert's text for a document that is there but could not be read.
std::string unreadableStateReason(const std::string& why) {
    return "The rules saved with this project could not be read: " + why +
           " No rule runs; the saved rules are kept as they are and saved back unchanged "
           "until the rules are edited, imported or restored.";
}

const AUStateValue* entryOf(const AUStateDictionary& state, const char* key) {
    const auto entry = state.find(key);
    return entry == state.end() ? nullptr : &entry->second;
}

} // namespace

void MIDITessivaneAUAudioUnit::setFullState(std::optional<AUStateDictionary> state) {
    if (!state) return;
    // A missing key, a value that is no byte buffer and an empty one leave an empty rule
    // list. A document that is there but cannot be read is kept, as it came.
    std::vector<model::Rule> rules;
    std::optional<KeptState> kept;
    std::optional<std::string> reason;
    const auto* entry = entryOf(*state, fullStateKey);
    const auto* data = entry ? std::get_if<AUStateData>(entry) : nullptr;
    if (data && !data->empty()) {
        const std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
        if (const AUStateValue* type = entryOf(*state, fullStateTypeKey)) {
            // Not read, even when it would decode: another type is another version's way
            // of storing its rules, and what that version means by them is not known here.
            // The host's name for the type is shown as text: whole characters, not too long.
            const auto* name = std::get_if<std::string>(type);
            reason = unreadableStateReason(
                "they are stored as " +
                (name ? model::cutForMessage(*name, 200) : std::string("a value of another type")) +
                ", not as text.");
        } else if (auto decoded = model::readPluginDataExplained(text)) {
            rules = std::move(decoded.value().rules);
        } else {
            // For a document of the current form the error names its own fault, not the
            // old bare-array form's type mismatch.
            reason = unreadableStateReason(decoded.error().what());
        }
        if (reason) {
            const AUStateValue* type = entryOf(*state, fullStateTypeKey);
            const AUStateValue* flags = entryOf(*state, fullStateFlagsKey);
            kept = KeptState{*data, type ? std::optional(*type) : std::nullopt,
                             flags ? std::optional(*flags) : std::nullopt};
        }
    }
    // Decoded and compiled on this thread; the render thread takes the new tables up
    // without waiting. The kept document changes with the rules, inside the same barrier.
    processor.setRules(std::move(rules), [&](const std::vector<model::Rule>&) {
        keptState_ = std::move(kept);
        if (reason)
            stateReadFailure_ = StateReadFailure{++stateReadFailures_, std::move(*reason)};
        else
            stateReadFailure_.reset();
    });
    AUAudioUnit::setFullState(std::move(state));
    announceAllParameterValuesChange();
}

bool MIDITessivaneAUAudioUnit::setRulesFromEditor(const std::vector<model::Rule>& rules,
                                                  RulesSource source) {
    // Compiled and compared on this thread, whatever the number of rules; the render
    // thread never waits for either. Compared inside the barrier, against the rules
    // this set replaces, so that the answer and the kept document's fate hold for them.
    // Set even when equal: the tables are rebuilt at the sample rate of this moment.
    bool changed = false;
    processor.setRules(rules, [&](const std::vector<model::Rule>& replaced) {
        changed = replaced != rules || (source == RulesSource::import && keptState_);
        if (changed) {
            keptState_.reset();
            stateReadFailure_.reset();
        }
    });
    return changed;
}

std::optional<MIDITessivaneAUAudioUnit::StateReadFailure>
MIDITessivaneAUAudioUnit::stateReadFailure() const {
    return processor.dispatchQueue.sync([&] { return stateReadFailure_; });
}

std::optional<MIDITessivaneAUAudioUnit::StateReadFailure>
MIDITessivaneAUAudioUnit::unshownStateReadFailure() const {
    auto failure = stateReadFailure();
    if (failure && failure->number > shownStateReadFailure_.load()) return failure;
    return std::nullopt;
}

void MIDITessivaneAUAudioUnit::stateReadFailureShown(std::uint64_t number) {
    std::uint64_t shown = shownStateReadFailure_.load();
    while (shown < number && !shownStateReadFailure_.compare_exchange_weak(shown, number)) {
    }
}

std::set<std::size_t> MIDITessivaneAUAudioUnit::supportedViewConfigurations(
    const std::vector<AUAudioUnitViewConfiguration>& availableViewConfigurations) {
    std::set<std::size_t> supported;
    for (std::size_t i = 0; i < availableViewConfigurations.size(); ++i) {
        const auto& c = availableViewConfigurations[i];
        if ((c.width >= minimumViewSize && c.height >= minimumViewSize) ||
            (c.width == 0 && c.height == 0)) {
            supported.insert(i);
        }
    }
    return supported;
}

void MIDITessivaneAUAudioUnit::replaceLogCallback(
    std::shared_ptr<const LogCallback> LogCallbacks::*which, LogCallback callback) {
    auto replaced = callback ? std::make_shared<const LogCallback>(std::move(callback)) : nullptr;
    std::lock_guard lock(logMutex_);
    auto pair = std::make_shared<LogCallbacks>(*logCallbacks_.current());
    (*pair).*which = std::move(replaced);
    // The pairs the render thread has left go here, on this thread.
    [[maybe_unused]] const auto unreachable = logCallbacks_.publish(std::move(pair));
}

void MIDITessivaneAUAudioUnit::setLogInput(LogCallback callback) {
    replaceLogCallback(&LogCallbacks::input, std::move(callback));
}

void MIDITessivaneAUAudioUnit::setLogOutput(LogCallback callback) {
    replaceLogCallback(&LogCallbacks::output, std::move(callback));
}

void MIDITessivaneAUAudioUnit::connectLogs(std::size_t records, std::size_t outBytes) {
    // The callbacks hold the rings, not whoever reads them: the render thread never
    // owns the editor, even briefly.
    auto in = std::make_shared<EventLogRing>(records, 0);
    auto out = std::make_shared<EventLogRing>(records, outBytes);
    setLogInput([ring = in](const EventLogRecord& record) { ring->push(record); });
    setLogOutput([ring = out](const EventLogRecord& record) { ring->push(record); });
    std::lock_guard lock(editorLogMutex_);
    inLogRing_ = std::move(in);
    outLogRing_ = std::move(out);
}

std::size_t MIDITessivaneAUAudioUnit::drainLogs(std::size_t limit, std::vector<EventLogEntry>& in,
                                                std::vector<EventLogEntry>& out) {
    std::lock_guard lock(editorLogMutex_);
    if (!inLogRing_ || !outLogRing_) return 0;
    return inLogRing_->drain(limit, [&](EventLogEntry e) { in.push_back(std::move(e)); }) +
           outLogRing_->drain(limit, [&](EventLogEntry e) { out.push_back(std::move(e)); });
}

void MIDITessivaneAUAudioUnit::disconnectLogs() {
    setLogInput({});
    setLogOutput({});
    std::lock_guard lock(editorLogMutex_);
    inLogRing_.reset();
    outLogRing_.reset();
}

void MIDITessivaneAUAudioUnit::keepEditorLogs(EditorLogs logs) {
    for (auto* log : {&logs.in, &logs.out}) {
        if (log->size() > keptLogEntries)
            log->erase(log->begin(), log->end() - std::ptrdiff_t(keptLogEntries));
    }
    std::lock_guard lock(editorLogMutex_);
    editorLogs_ = std::move(logs);
}

EditorAccess::EditorLogs MIDITessivaneAUAudioUnit::editorLogs() const {
    std::lock_guard lock(editorLogMutex_);
    return editorLogs_;
}

namespace {

// The editor's observations, made and ended by the unit's code.
class KeyValueObservation final : public EditorAccess::Observation {
  public:
    explicit KeyValueObservation(AUKeyValueObservation token) : token_(std::move(token)) {}

  private:
    AUKeyValueObservation token_;
};

class ParameterObservation final : public EditorAccess::Observation {
  public:
    ParameterObservation(const std::shared_ptr<AUParameterTree>& tree,
                         AUParameterObserverToken token)
        : tree_(tree), token_(token) {}
    ~ParameterObservation() override {
        if (const auto tree = tree_.lock()) tree->removeParameterObserver(token_);
    }
    ParameterObservation(const ParameterObservation&) = delete;
    ParameterObservation& operator=(const ParameterObservation&) = delete;

  private:
    std::weak_ptr<AUParameterTree> tree_;
    AUParameterObserverToken token_;
};

} // namespace

std::unique_ptr<EditorAccess::Observation>
MIDITessivaneAUAudioUnit::addAllParameterValuesObserver(std::function<void()> handler) {
    return std::make_unique<KeyValueObservation>(observeAllParameterValues(std::move(handler)));
}

std::optional<std::vector<AUParameterAddress>> MIDITessivaneAUAudioUnit::parameterAddresses() {
    const auto tree = parameterTree();
    if (!tree) return std::nullopt;
    std::vector<AUParameterAddress> addresses;
    for (const auto& parameter : tree->allParameters())
        addresses.push_back(parameter->address());
    return addresses;
}

std::unique_ptr<EditorAccess::Observation>
MIDITessivaneAUAudioUnit::addParameterObserver(AUParameterObserver observer) {
    const auto tree = parameterTree();
    if (!tree) return nullptr;
    return std::make_unique<ParameterObservation>(
        tree, tree->tokenByAddingParameterObserver(std::move(observer)));
}

bool MIDITessivaneAUAudioUnit::hasLogInput() const {
    std::lock_guard lock(logMutex_);
    return logCallbacks_.current()->input != nullptr;
}

bool MIDITessivaneAUAudioUnit::hasLogOutput() const {
    std::lock_guard lock(logMutex_);
    return logCallbacks_.current()->output != nullptr;
}

} // namespace tessivane::audio_unit
