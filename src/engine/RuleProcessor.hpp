#pragma once
// The rule engine: compiles the rule list into tables when it is set, and runs the
// render-time operations that match incoming MIDI and transport changes against them.
//
// Threads. Every member except `sampleRate` is touched only inside blocks on
// `dispatchQueue`:
//  - rules(): any thread, inside a plain `dispatchQueue.sync`; copyRules() takes the
//    queue itself and copies outside it;
//  - setRules(), addInstantMessage(): any non-render thread, outside the queue: they
//    build what they need first, then take a barrier only to swap it in or append it,
//    and free what was replaced after the barrier. So a barrier block takes the same
//    short time whatever the number of rules, and the render thread never frees;
//  - the five process/send operations: the render thread only, inside a plain
//    `dispatchQueue.sync` (one per render cycle is enough). They never allocate (fixed
//    outputs are prebuilt and shared, generated ones fit inline, the heap's slots exist
//    from construction). The queue's lock does sit on the render path, by design: it is
//    what keeps an editor write from changing the tables under a running walk, so a
//    render can wait for a swap, never for a build.
//  - sampleRate: written by the unit when it allocates render resources, outside the
//    queue; read once by each setRules().

#include "engine/DelayedMessage.hpp"
#include "engine/FunctionRef.hpp"
#include "engine/MessageContent.hpp"
#include "engine/MessageList.hpp"
#include "engine/MyBinaryHeap.hpp"
#include "engine/RuleInternal.hpp"
#include "model/Rule.hpp"
#include "platform/au/AUMIDIEvent.hpp"
#include "platform/au/OSStatus.hpp"
#include "platform/dispatch/DispatchQueue.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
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

    // Guards everything below; see the thread notes at the top.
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
    const std::vector<model::Rule>& rules() const { return tables_->rules; }
    // The same from outside the queue: a plain call only to take hold of the current
    // tables, the copy after it.
    std::vector<model::Rule> copyRules();
    // Whether `rules` equals the list as last set, compared in place: an editor's every
    // edit asks this, and a copy of thousands of rules for it would be waste.
    bool hasRules(const std::vector<model::Rule>& rules);
    // Outside the queue, any non-render thread: compiles the list with the current
    // sample rate, swaps the tables in under a barrier, and frees the replaced ones on
    // this thread. Pending delayed and send-now messages and the load flag are kept.
    void setRules(std::vector<model::Rule> rules);
    // Outside the queue, any non-render thread: appends an output's messages to those
    // sent at the next render cycle (built first; the barrier only appends). An output
    // that takes a byte or the channel from a trigger has nothing to take from here and
    // is ignored (the editor never offers "Send" for one).
    void addInstantMessage(const model::RuleOutputVariantsV2& message);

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

    // ---- render-time operations (render thread, inside a plain queue call) ---------
    // Each returns noErr, or the first failing send's status at once.

    // Fires the on-load rules, on the first call only.
    OSStatus processOnLoad(MIDISender send, std::int64_t now, std::int64_t end);
    // Sends every send-now message in one call at `now` (also when there are none) and
    // empties the list whatever the status.
    OSStatus sendInstantMessages(std::int64_t now, MIDISender send);
    // Sends each delayed message due before `end`, earliest first.
    OSStatus processDelayedMessages(MIDISender send, std::int64_t end);
    // Runs the host-transport rules for one transport change.
    OSStatus processHostTransport(MIDISender send,
                                  const model::HostTransportTriggerVariantsV2& kind,
                                  std::int64_t now, std::int64_t end);
    // Matches one MIDI event, fires outputs, then forwards the event unless a rule
    // consumed it. Everything goes out on cable 0.
    OSStatus processMIDIEvent(const platform::AUMIDIEvent& event, MIDISender send,
                              std::int64_t end);

    // ---- inspection (inside the queue; for tests and tools) ------------------------

    const std::vector<MIDIOnLoadRuleInternal>& onLoadTable() const { return tables_->onLoad; }
    const std::vector<MIDIRuleInternal>& internalTable() const { return tables_->internal; }
    bool isLoaded() const { return loaded; }
    std::int64_t delayedMessageCount() const { return delayedMessages.size(); }
    MessageList pendingInstantMessages() const {
        return MessageList(instantBytes.data(), instantEnds.data(), instantEnds.size());
    }

  private:
    // Outside the queue: holds the current tables for reading after the plain call.
    std::shared_ptr<const Tables> currentTables();
    // processMIDIEvent's walk over the entries of `lists` (RuleIndex ranges, some of
    // them empty); `consumed` tells whether an entry ended it by its pass-through mode.
    OSStatus walkMIDIEvent(const platform::AUMIDIEvent& event, RuleIndex::Range (&lists)[3],
                           MIDISender send, std::int64_t end, bool& consumed);
    // Sends `messages` now when base + delay falls in this cycle, else queues them.
    OSStatus schedule(MIDISender send, const MessageListValue& messages, std::int64_t base,
                      std::int64_t delay, std::int64_t end);
    // After `old` was swapped out (so the render thread can no longer reach it), on the
    // setter's thread: keeps the shared stores of its outputs that queued messages still
    // use, and lets go of the stores kept earlier that nothing uses any more.
    void retireSharedOutputs(const Tables& old);

    bool loaded = false;
    // Swapped whole under a barrier; the render thread reads it inside the queue and
    // never holds a reference of its own, so it never frees tables.
    std::shared_ptr<const Tables> tables_;
    MyBinaryHeap<DelayedMessage> delayedMessages{delayedMessageCapacity};
    // The send-now list, flat: bytes end to end and where each message ends. Emptying
    // keeps the capacity, so the render thread never frees here.
    std::vector<Byte> instantBytes;
    std::vector<std::uint32_t> instantEnds;
    // Shared output stores of replaced tables that delayed messages still referred to
    // at the last set. Holding them here means the render thread, which drops its
    // references when it sends or replaces a delayed message, never frees one: they
    // are freed by a later set, on the setter's thread. Setters only, under setters_.
    std::vector<std::shared_ptr<const void>> retiredOutputs;
    // Keeps two setters' swaps and retirements apart; never taken by the render thread.
    std::mutex setters_;
};

} // namespace tessivane::engine
