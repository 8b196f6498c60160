// The render-time operations. Render thread only, inside a plain call on the
// processor's queue; nothing here allocates.

#include "engine/RuleProcessor.hpp"

#include <algorithm>
#include <limits>
#include <type_traits>

namespace tessivane::engine {

namespace {

using platform::noErr;
using Part = RuleInternalPartVariants;

// Whether an entry's pass-through mode ends the walk after it.
// A mode added to the union fails to build here until it is given its answer.
bool stops(const model::PassThroughV2& passThrough, bool matched) {
    using Mode = model::PassThroughV2;
    return passThrough.visit([matched](const auto& mode) {
        using Case = std::decay_t<decltype(mode)>;
        if constexpr (std::is_same_v<Case, Mode::EatMatching>)
            return matched;
        else if constexpr (std::is_same_v<Case, Mode::EatNonMatching>)
            return !matched;
        else {
            static_assert(std::is_same_v<Case, Mode::PassThrough>);
            return false;
        }
    });
}

// Sample times beyond the signed range saturate rather than wrap into the past.
std::int64_t addSaturating(std::int64_t base, std::int64_t delay) {
    std::int64_t t;
    if (__builtin_add_overflow(base, delay, &t))
        return delay > 0 ? std::numeric_limits<std::int64_t>::max()
                         : std::numeric_limits<std::int64_t>::min();
    return t;
}

} // namespace

OSStatus RuleProcessor::schedule(MIDISender send, const MessageListValue& messages,
                                 std::int64_t base, std::int64_t delay, std::int64_t end) {
    const std::int64_t t = addSaturating(base, delay);
    if (t < end) return send(t, 0, messages.view());
    delayedMessages.push(DelayedMessage{t, messages});
    return noErr;
}

OSStatus RuleProcessor::processOnLoad(MIDISender send, std::int64_t now, std::int64_t end) {
    if (loaded) return noErr;
    loaded = true;
    for (const MIDIOnLoadRuleInternal& rule : tables_->onLoad) {
        const OSStatus status = schedule(send, rule.output, now, rule.delay, end);
        if (status != noErr) return status;
    }
    return noErr;
}

OSStatus RuleProcessor::sendInstantMessages(std::int64_t now, MIDISender send) {
    const OSStatus status = send(now, 0, pendingInstantMessages());
    instantBytes.clear();
    instantEnds.clear();
    return status;
}

OSStatus RuleProcessor::processDelayedMessages(MIDISender send, std::int64_t end) {
    for (;;) {
        const DelayedMessage* top = delayedMessages.peek();
        if (top == nullptr || top->time >= end) return noErr;
        // It leaves the heap before it is sent: a failed send loses only this one.
        const std::optional<DelayedMessage> due = delayedMessages.pop();
        const OSStatus status = send(due->time, 0, due->message.view());
        if (status != noErr) return status;
    }
}

OSStatus RuleProcessor::processHostTransport(MIDISender send,
                                             const model::HostTransportTriggerVariantsV2& kind,
                                             std::int64_t now, std::int64_t end) {
    // Only the entries that can change the outcome (see RuleIndex), in table order.
    const Tables& tables = *tables_;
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

OSStatus RuleProcessor::walkMIDIEvent(const platform::AUMIDIEvent& event,
                                      RuleIndex::Range (&lists)[3], MIDISender send,
                                      std::int64_t end, bool& consumed) {
    // All three bytes as the record holds them, whatever the length.
    const Byte s = event.data[0], d1 = event.data[1], d2 = event.data[2];
    const std::uint32_t packed = MessagePattern::pack(s, d1, d2);
    const Tables& tables = *tables_;
    const std::uint32_t* const positions = tables.index.positions();
    // Tries one entry; true when the walk ends there (consumed, or a failed send).
    OSStatus status = noErr;
    const auto tryEntry = [&](std::uint32_t position) {
        const MIDIRuleInternal& rule = tables.internal[position];
        // Host-transport entries carry a pattern that never matches.
        const bool matched = rule.pattern.matches(packed);
        const auto* part = matched ? rule.variants.getIf<Part::WithMessageBasedTrigger>() : nullptr;
        if (part != nullptr) {
            const MessageContent& output = part->part.output;
            if (const auto* fixed = output.getIf<MessageContent::Bytes>()) {
                status = schedule(send, fixed->messages, event.eventSampleTime, rule.delay, end);
            } else if (const auto* generator = output.getIf<MessageContent::Generator>()) {
                // Filled on the stack from the compiled masks; it becomes a value only
                // when it has to wait in the delayed queue.
                const CompiledMessages& compiled = generator->generate.compiled();
                Byte bytes[CompiledMessages::maxBytes];
                compiled.fill(s, d1, d2, bytes);
                const std::int64_t t = addSaturating(event.eventSampleTime, rule.delay);
                if (t < end) {
                    status = send(t, 0, compiled.view(bytes));
                } else {
                    delayedMessages.push(
                        DelayedMessage{t, MessageListValue::fromList(compiled.view(bytes))});
                }
            }
            if (status != noErr) return true;
        }
        consumed = stops(rule.passThrough, matched);
        return consumed;
    };
    RuleIndex::Range* const last =
        std::remove_if(lists, lists + 3, [](const RuleIndex::Range& r) { return r.empty(); });
    const int count = static_cast<int>(last - lists);
    if (count == 1) {
        // The usual case: one list, walked straight.
        for (std::uint32_t k = lists[0].begin; k < lists[0].end; ++k) {
            if (tryEntry(positions[k])) return status;
        }
        return noErr;
    }
    for (;;) {
        // The lists never share a position: take the smallest head.
        int from = -1;
        std::uint32_t next = std::numeric_limits<std::uint32_t>::max();
        for (int l = 0; l < count; ++l) {
            if (lists[l].begin != lists[l].end && positions[lists[l].begin] < next) {
                next = positions[lists[l].begin];
                from = l;
            }
        }
        if (from < 0) return noErr;
        ++lists[from].begin;
        if (tryEntry(next)) return status;
    }
}

OSStatus RuleProcessor::processMIDIEvent(const platform::AUMIDIEvent& event, MIDISender send,
                                         std::int64_t end) {
    // Only the entries that can change the outcome (see RuleIndex): up to three
    // ascending lists of table positions. Most events of most rule sets meet none.
    const RuleIndex& index = tables_->index;
    RuleIndex::Range lists[3] = {index.anyFirstByte(event.data[0]),
                                 index.namedFirstByte(event.data[0], event.data[1]),
                                 index.eatNonMatching()};
    if (!lists[0].empty() || !lists[1].empty() || !lists[2].empty()) {
        bool consumed = false;
        const OSStatus status = walkMIDIEvent(event, lists, send, end, consumed);
        // Consumed: not forwarded.
        if (status != noErr || consumed) return status;
    }
    // The record holds three bytes; a longer length forwards those, 0 an empty message.
    const std::uint32_t length = std::min<std::uint32_t>(event.length, 3);
    return send(event.eventSampleTime, 0, MessageList(event.data, &length, 1));
}

} // namespace tessivane::engine
