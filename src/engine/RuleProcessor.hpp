#pragma once
// The rule engine: compiles the rule list into tables when it is set, and runs the
// render-time operations that match incoming MIDI and transport changes against them.
//
// Threads. The render thread never waits for another thread, whatever that thread does:
//  - rules(): any non-render thread, inside a plain `dispatchQueue.sync`; copyRules()
//    takes the queue itself and copies outside it;
//  - setRules(): any non-render thread, outside the queue. It compiles the new tables
//    first, then publishes them under a barrier, the one lock of rule writes, which
//    keeps writers and rule reads apart, not the render thread: the render thread reads
//    the published tables through an atomic pointer. Tables it can no longer reach are
//    freed on a setter's thread, never on the render thread;
//  - addInstantMessage(): any non-render thread, outside the queue: the messages go
//    into a bounded ring that the render thread empties at its next cycle, and a full
//    ring refuses them rather than wait;
//  - the five process/send operations: the render thread only, inside a RenderCycle
//    (one per render cycle), never inside the queue. They never allocate (fixed outputs
//    are prebuilt and shared, generated ones fit inline, the heap's slots exist from
//    construction), never lock and never free;
//  - sampleRate: written by the unit when it allocates render resources, outside the
//    queue; read once by each setRules().

#include "engine/DelayedMessage.hpp"
#include "engine/FunctionRef.hpp"
#include "engine/InstantMessageQueue.hpp"
#include "engine/MessageContent.hpp"
#include "engine/MessageList.hpp"
#include "engine/MyBinaryHeap.hpp"
#include "engine/RuleInternal.hpp"
#include "model/Rule.hpp"
#include "platform/au/AUMIDIEvent.hpp"
#include "platform/au/OSStatus.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/RenderPublished.hpp"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace tessivane::engine {

using platform::OSStatus;

// The send function of every render-time operation: (absolute sample time, cable,
// messages) -> status. A non-owning reference, so handing the unit's send function
// down allocates nothing; the callable must outlive the operation's call (pass a
// lambda directly). The message list is valid only during the call: copy what you keep.
using MIDISender =
    FunctionRef<OSStatus(std::int64_t sampleTime, std::uint8_t cable, MessageList messages)>;

class RuleProcessor {
  public:
    static constexpr std::size_t delayedMessageCapacity = 10'000;

    RuleProcessor();
    RuleProcessor(const RuleProcessor&) = delete;
    RuleProcessor& operator=(const RuleProcessor&) = delete;

    // Samples per second used to turn delays into samples when rules are set; a later
    // change applies from the next set. Atomic only so that the unit's write and a rule
    // write on another thread are no data race.
    std::atomic<std::uint64_t> sampleRate{44100};

    // Keeps rule writes apart from one another and from rule reads; the render thread
    // never takes it (see the thread notes at the top). A caller may take it around
    // state of its own that must change together with the rules (see setRules).
    platform::DispatchQueue dispatchQueue{"rule-processore-queue"};

    // ---- rule list (inside the queue) ----------------------------------------------

    // The compiled form of one rule list: what a set swaps in as a whole.
    struct Tables {
        std::vector<model::Rule> rules; // exactly as set
        std::vector<MIDIOnLoadRuleInternal> onLoad;
        std::vector<MIDIRuleInternal> internal;
        RuleIndex index; // of `internal`
    };
    // Pure: the tables of `rules` with delays converted at `sampleRate`. Not for the
    // render path.
    static std::shared_ptr<const Tables> compile(std::vector<model::Rule> rules,
                                                 std::uint64_t sampleRate);

    // The rule list exactly as last set (inside the queue).
    const std::vector<model::Rule>& rules() const { return tables_.current()->rules; }
    // The same held (inside the queue), to be copied after the call.
    std::shared_ptr<const std::vector<model::Rule>> heldRules() const {
        const std::shared_ptr<const Tables>& tables = tables_.current();
        return {tables, &tables->rules};
    }
    // The same from outside the queue: a plain call only to take hold of the current
    // tables, the copy after it.
    std::vector<model::Rule> copyRules();
    // Outside the queue, any non-render thread: compiles the list with the current
    // sample rate and publishes the tables, which the render thread takes up at its
    // next step without waiting; replaced tables are freed on a setter's thread once
    // the render thread has left them. Pending delayed and send-now messages and the
    // load flag are kept.
    void setRules(std::vector<model::Rule> rules);
    // The same, with `step` run inside the barrier just before the new tables are
    // published, given the rule list they replace: the caller's own state changes there,
    // together with the rules, under the same lock. It must not call into the queue.
    using SetRulesStep = FunctionRef<void(const std::vector<model::Rule>& replaced)>;
    void setRules(std::vector<model::Rule> rules, SetRulesStep step);

    // What became of a send-now request.
    enum class InstantMessageResult {
        queued,           // it goes out at the next render cycle
        takesFromTrigger, // ignored: it takes a byte or the channel from a trigger
        queueFull,        // refused: too much waits for the render thread already
        tooLarge,         // refused: larger than all that may wait, so never sent this way
    };
    // Outside the queue, any non-render thread: appends an output's messages to those
    // sent at the next render cycle, without waiting for the render thread. An output
    // that takes a byte or the channel from a trigger has nothing to take from here and
    // is ignored (the editor never offers "Send" for one); messages that do not fit
    // into what may wait (InstantMessageQueue) are refused whole, as too large when
    // they would not fit even while nothing waits.
    InstantMessageResult addInstantMessage(const model::RuleOutputVariantsV2& message);

    // Render thread: brackets one render cycle; the render-time operations run inside
    // one. Tables replaced during the cycle stay alive until it ends. (Single-threaded
    // callers, such as tests, may call the operations without one.)
    class RenderCycle {
      public:
        explicit RenderCycle(RuleProcessor& processor) noexcept : tables_(processor.tables_) {}

      private:
        platform::RenderPublished<Tables>::Section tables_;
    };

    // ---- compilation (pure; not for the render path) -------------------------------

    static MessageContent makeMessageContent(const model::RuleOutputVariantsV2& message);
    // t, t1, t2: the triggering message's status and data bytes (ignored by the parts
    // of the output that are fixed).
    static ChannelMessage makeChannelMessage(const model::StatusByteV2& status,
                                             const model::GenericByteV2& data1,
                                             const std::optional<model::GenericByteV2>& data2,
                                             Byte t, Byte t1, Byte t2);
    static std::vector<Byte> makeSysExMessage(const std::vector<Byte>& bytes);
    // The message- and host-triggered rules of `rules`, in order, with delays converted
    // at `sampleRate`; on-load rules and host rules whose output takes from the trigger
    // are left out.
    static std::vector<MIDIRuleInternal> buildInternalRules(const std::vector<model::Rule>& rules,
                                                            std::uint64_t sampleRate);
    // Milliseconds to samples, truncated: ms * sampleRate / 1000. A negative delay
    // counts as 0; a result beyond the signed 64-bit range saturates.
    static std::int64_t delaySamples(std::int64_t ms, std::uint64_t sampleRate);

    // ---- render-time operations (render thread, inside a RenderCycle; no lock) -----
    // Each returns noErr, or the first failing send's status at once.

    // Fires the on-load rules, on the first call only.
    OSStatus processOnLoad(MIDISender send, std::int64_t now, std::int64_t end);
    // Sends every send-now message in one call at `now` (also when there are none) and
    // empties the list whatever the status.
    OSStatus sendInstantMessages(std::int64_t now, MIDISender send);
    // Sends each delayed message due before `end`, earliest first; one whose send fails
    // stays queued.
    OSStatus processDelayedMessages(MIDISender send, std::int64_t end);
    // Runs the host-transport rules for one transport change.
    OSStatus processHostTransport(MIDISender send,
                                  const model::HostTransportTriggerVariantsV2& kind,
                                  std::int64_t now, std::int64_t end);
    // Matches one MIDI event, fires outputs, then forwards the event unless a rule
    // consumed it. Everything goes out on cable 0. It runs once per incoming event, so
    // it is inline and takes any callable of MIDISender's signature as it is: the
    // caller's send function inlines into it, with no call through a reference on the
    // way from an event to the host.
    template <class Send>
    OSStatus processMIDIEvent(const platform::AUMIDIEvent& event, Send&& send, std::int64_t end);

    // ---- inspection (for tests and tools; tables inside the queue, the rest while ----
    // ---- no render runs) ------------------------------------------------------------

    const std::vector<MIDIOnLoadRuleInternal>& onLoadTable() const {
        return tables_.current()->onLoad;
    }
    const std::vector<MIDIRuleInternal>& internalTable() const {
        return tables_.current()->internal;
    }
    bool isLoaded() const { return loaded_; }

    // Render thread: the delayed messages dropped to make room for newer ones (a full
    // queue replaces its earliest) since the last call, and when the first of them was
    // dropped (the time of the trigger that queued its replacement).
    struct DroppedDelayedMessages {
        std::uint64_t count = 0;
        std::int64_t firstTime = 0;
    };
    DroppedDelayedMessages takeDroppedDelayedMessages() {
        return std::exchange(droppedDelayed_, DroppedDelayedMessages{});
    }
    std::int64_t delayedMessageCount() const { return delayedMessages_.size(); }
    std::size_t pendingInstantMessageCount() const { return instantMessages_.waitingMessages(); }

  private:
    // Outside the queue: holds the current tables for reading after the plain call.
    std::shared_ptr<const Tables> currentTables();
    // processMIDIEvent's walk over the entries of the first `count` of `lists` (RuleIndex
    // ranges, none of them empty), merged into table order; `consumed` tells whether an
    // entry ended it by its pass-through mode.
    template <class Send>
    OSStatus walkMIDIEvent(const Tables& tables, const platform::AUMIDIEvent& event,
                           RuleIndex::Range* lists, int count, Send& send, std::int64_t end,
                           bool& consumed);
    // Sends `messages` now when base + delay falls in this cycle, else queues them.
    template <class Send>
    OSStatus schedule(Send& send, const MessageListValue& messages, std::int64_t base,
                      std::int64_t delay, std::int64_t end);
    // Queues `message` for a later cycle, counting the one it replaces when the queue is
    // full; `base` is the time of what triggered it.
    [[gnu::noinline]] void queueDelayed(std::int64_t base, DelayedMessage message) {
        if (delayedMessages_.push(std::move(message)) && droppedDelayed_.count++ == 0)
            droppedDelayed_.firstTime = base;
    }
    // Whether an entry's pass-through mode ends the walk after it. Two index tests, not
    // a visit: this runs for every entry a walk tries.
    static bool stops(const model::PassThroughV2& passThrough, bool matched) {
        using Mode = model::PassThroughV2;
        // A mode added to the union fails to build here until it is given its answer.
        static_assert(
            std::is_same_v<Mode::Variant, std::variant<Mode::PassThrough, Mode::EatMatching,
                                                       Mode::EatNonMatching>>);
        if (passThrough.is<Mode::EatMatching>()) return matched;
        if (passThrough.is<Mode::EatNonMatching>()) return !matched;
        return false; // PassThrough
    }
    // Sample times beyond the signed range saturate rather than wrap into the past.
    static std::int64_t addSaturating(std::int64_t base, std::int64_t delay) {
        std::int64_t t;
        if (__builtin_add_overflow(base, delay, &t))
            return delay > 0 ? std::numeric_limits<std::int64_t>::max()
                             : std::numeric_limits<std::int64_t>::min();
        return t;
    }
    // After `old` was published over and the render thread can no longer reach it, on
    // the setter's thread, inside the barrier: keeps the shared stores of its outputs that queued
    // messages still use, and lets go of the stores kept earlier that nothing uses any more.
    void retireSharedOutputs(const Tables& old);

    // Render thread only.
    bool loaded_ = false;
    // Published whole by setRules (inside the barrier); the render thread reads the
    // published pointer and never holds a reference of its own, so it never frees tables.
    platform::RenderPublished<Tables> tables_;
    // Render thread only.
    MyBinaryHeap<DelayedMessage> delayedMessages_{delayedMessageCapacity};
    DroppedDelayedMessages droppedDelayed_;
    // Filled by addInstantMessage under instantProducers_, emptied by the render thread.
    InstantMessageQueue instantMessages_;
    // Keeps send-now requests apart from one another; never taken by the render thread.
    std::mutex instantProducers_;
    // Shared output stores of replaced tables that delayed messages still referred to
    // at the last set. Holding them here means the render thread, which drops its
    // references when it sends or replaces a delayed message, never frees one: they
    // are freed by a later set, on the setter's thread. Setters only, inside the barrier.
    std::vector<std::shared_ptr<const void>> retiredOutputs_;
};

// ---- the per-event operation ---------------------------------------------------------

template <class Send>
OSStatus RuleProcessor::schedule(Send& send, const MessageListValue& messages, std::int64_t base,
                                 std::int64_t delay, std::int64_t end) {
    const std::int64_t t = addSaturating(base, delay);
    if (t < end) return send(t, std::uint8_t{0}, messages.view());
    queueDelayed(base, DelayedMessage{t, messages});
    return platform::noErr;
}

template <class Send>
OSStatus RuleProcessor::processMIDIEvent(const platform::AUMIDIEvent& event, Send&& send,
                                         std::int64_t end) {
    // Only the entries that can change the outcome (see RuleIndex): up to three
    // ascending lists of table positions. Most events of most rule sets meet none.
    const Tables& tables = *tables_.read();
    const RuleIndex& index = tables.index;
    const Byte s = event.data[0];
    const RuleIndex::Range any = index.anyFirstByte(s);
    const RuleIndex::Range named = index.namedFirstByte(s, event.data[1]);
    const RuleIndex::Range eat = index.eatNonMatching();
    if (!any.empty() || !named.empty() || !eat.empty()) {
        // The walk merges the lists that hold entries.
        RuleIndex::Range lists[3];
        int count = 0;
        if (!any.empty()) lists[count++] = any;
        if (!named.empty()) lists[count++] = named;
        if (!eat.empty()) lists[count++] = eat;
        bool consumed = false;
        const OSStatus status = walkMIDIEvent(tables, event, lists, count, send, end, consumed);
        // Consumed: not forwarded.
        if (status != platform::noErr || consumed) return status;
    }
    // The record holds three bytes; a longer length forwards those, 0 an empty message.
    const std::uint32_t length = std::min<std::uint32_t>(event.length, 3);
    return send(event.eventSampleTime, std::uint8_t{0}, MessageList(event.data, &length, 1));
}

template <class Send>
OSStatus RuleProcessor::walkMIDIEvent(const Tables& tables, const platform::AUMIDIEvent& event,
                                      RuleIndex::Range* lists, int count, Send& send,
                                      std::int64_t end, bool& consumed) {
    using Part = RuleInternalPartVariants;
    // All three bytes as the record holds them, whatever the length.
    const Byte s = event.data[0], d1 = event.data[1], d2 = event.data[2];
    const std::uint32_t packed = MessagePattern::pack(s, d1, d2);
    const std::uint32_t* const positions = tables.index.positions();
    for (;;) {
        std::uint32_t position;
        if (count == 1) {
            // The usual case: one list, walked straight.
            if (lists[0].empty()) return platform::noErr;
            position = positions[lists[0].begin++];
        } else {
            // The lists never share a position: take the smallest head.
            int from = -1;
            position = std::numeric_limits<std::uint32_t>::max();
            for (int l = 0; l < count; ++l) {
                if (!lists[l].empty() && positions[lists[l].begin] < position) {
                    position = positions[lists[l].begin];
                    from = l;
                }
            }
            if (from < 0) return platform::noErr;
            ++lists[from].begin;
        }
        const MIDIRuleInternal& rule = tables.internal[position];
        // Host-transport entries carry a pattern that never matches.
        const bool matched = rule.pattern.matches(packed);
        if (matched) {
            if (const auto* part = rule.variants.getIf<Part::WithMessageBasedTrigger>()) {
                const MessageContent& output = part->part.output;
                OSStatus status = platform::noErr;
                if (const auto* fixed = output.getIf<MessageContent::Bytes>()) {
                    status =
                        schedule(send, fixed->messages, event.eventSampleTime, rule.delay, end);
                } else if (const auto* generator = output.getIf<MessageContent::Generator>()) {
                    // Filled on the stack from the compiled masks; it becomes a value only
                    // when it has to wait in the delayed queue.
                    const CompiledMessages& compiled = generator->generate.compiled();
                    Byte bytes[CompiledMessages::maxBytes];
                    compiled.fill(s, d1, d2, bytes);
                    const std::int64_t t = addSaturating(event.eventSampleTime, rule.delay);
                    if (t < end) {
                        status = send(t, std::uint8_t{0}, compiled.view(bytes));
                    } else {
                        queueDelayed(
                            event.eventSampleTime,
                            DelayedMessage{t, MessageListValue::fromList(compiled.view(bytes))});
                    }
                }
                if (status != platform::noErr) return status;
            }
        }
        if (stops(rule.passThrough, matched)) {
            consumed = true;
            return platform::noErr;
        }
    }
}

} // namespace tessivane::engine
