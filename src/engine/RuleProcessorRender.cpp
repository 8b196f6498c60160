// The render-time operations but the per-event one (inline in the header). Render
// thread only, inside a render cycle; nothing here allocates, locks or waits.

#include "engine/RuleProcessor.hpp"

#include <algorithm>
#include <limits>

namespace tessivane::engine {

using platform::noErr;
using Part = RuleInternalPartVariants;

OSStatus RuleProcessor::processOnLoad(MIDISender send, std::int64_t now, std::int64_t end) {
    if (loaded_) return noErr;
    loaded_ = true;
    for (const MIDIOnLoadRuleInternal& rule : tables_.read()->onLoad) {
        const OSStatus status = schedule(send, rule.output, now, rule.delay, end);
        if (status != noErr) return status;
    }
    return noErr;
}

OSStatus RuleProcessor::sendInstantMessages(std::int64_t now, MIDISender send) {
    // Taken out first: the list is empty afterwards whatever the status.
    return send(now, 0, instantMessages_.take());
}

OSStatus RuleProcessor::processDelayedMessages(MIDISender send, std::int64_t end) {
    for (;;) {
        const DelayedMessage* top = delayedMessages_.peek();
        if (top == nullptr || top->time >= end) return noErr;
        // It leaves the heap only once sent: a send that fails (nothing more could wait
        // for the output) keeps it for the next cycle, so a note-off is late, not lost.
        const OSStatus status = send(top->time, 0, top->message.view());
        if (status != noErr) return status;
        delayedMessages_.pop();
    }
}

OSStatus RuleProcessor::processHostTransport(MIDISender send,
                                             const model::HostTransportTriggerVariantsV2& kind,
                                             std::int64_t now, std::int64_t end) {
    // Only the entries that can change the outcome (see RuleIndex), in table order.
    const Tables& tables = *tables_.read();
    const RuleIndex::Range range = tables.index.hostTransport(kind.ordinal());
    const std::uint32_t* positions = tables.index.positions();
    for (std::uint32_t k = range.begin; k < range.end; ++k) {
        const MIDIRuleInternal& rule = tables.internal[positions[k]];
        bool matched = false;
        // Message-triggered entries never match here but their pass-through still applies.
        if (const auto* host = rule.variants.getIf<Part::WithHostBasedTrigger>()) {
            if (host->part.trigger.ordinal() == kind.ordinal()) {
                matched = true;
                const OSStatus status = schedule(send, host->part.output, now, rule.delay, end);
                if (status != noErr) return status;
            }
        }
        if (stops(rule.passThrough, matched)) return noErr;
    }
    return noErr;
}

} // namespace tessivane::engine
