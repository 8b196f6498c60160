// Rule list, compilation into tables, output building and delay conversion. None of
// this runs on the render path.

#include "engine/RuleProcessor.hpp"

#include <limits>

namespace tessivane::engine {

namespace {

using Output = model::RuleOutputVariantsV2;
using Generic = model::GenericByteV2;
using Channel = model::RuleOutputChannelV2;
using StatusByte = model::StatusByteV2;
using Trigger = model::RuleTriggerV2;

// The fixed messages of an output, or null when it takes from the trigger.
const MessageListValue* fixedMessages(const MessageContent& content) {
    const auto* bytes = content.getIf<MessageContent::Bytes>();
    return bytes ? &bytes->messages : nullptr;
}

} // namespace

RuleProcessor::RuleProcessor() : tables_(std::make_shared<const Tables>()) {}

std::shared_ptr<const RuleProcessor::Tables> RuleProcessor::compile(std::vector<model::Rule> rules,
                                                                    std::uint64_t rate) {
    auto tables = std::make_shared<Tables>();
    for (const model::Rule& rule : rules) {
        // An on-load rule has no trigger to take a byte or channel from.
        if (!rule.trigger.is<Trigger::OnLoad>() || model::neverFires(rule)) continue;
        tables->onLoad.push_back(
            {makeMessageContent(rule.output.message).get<MessageContent::Bytes>().messages,
             delaySamples(rule.output.delay.ms, rate)});
    }
    tables->internal = buildInternalRules(rules, rate);
    tables->index = RuleIndex::build(tables->internal);
    tables->rules = std::move(rules);
    return tables;
}

std::shared_ptr<const RuleProcessor::Tables> RuleProcessor::currentTables() {
    return dispatchQueue.sync([&] { return tables_.current(); });
}

std::vector<model::Rule> RuleProcessor::copyRules() {
    return currentTables()->rules;
}

void RuleProcessor::setRules(std::vector<model::Rule> rules) {
    setRules(std::move(rules), [](const std::vector<model::Rule>&) {});
}

void RuleProcessor::setRules(std::vector<model::Rule> rules, SetRulesStep step) {
    // Built aside first, so that a failure leaves the old tables whole, and outside the
    // barrier, so that neither rule reads nor the render thread wait for a build.
    std::shared_ptr<const Tables> tables = compile(std::move(rules), sampleRate.load());
    // The barrier keeps rule reads from seeing the tables half replaced and keeps setters
    // apart; the render thread does not take it, and takes the new tables up at its
    // next step.
    std::vector<std::shared_ptr<const Tables>> unreachable;
    dispatchQueue.syncBarrier([&] {
        step(tables_.current()->rules);
        unreachable = tables_.publish(std::move(tables));
        // Replaced tables the render thread has left (these or earlier ones; those it may
        // still read wait for a later set).
        for (const auto& old : unreachable)
            retireSharedOutputs(*old);
    });
    unreachable.clear(); // freed here (or by a reader still holding them, also off the render path)
}

void RuleProcessor::retireSharedOutputs(const Tables& old) {
    // The render thread can only drop references to these stores now (by sending or
    // replacing delayed messages), never take new ones: a store seen unused stays unused.
    std::erase_if(retiredOutputs_, [](const auto& store) { return store.use_count() == 1; });
    const auto retire = [this](const MessageListValue& output) {
        std::shared_ptr<const void> store = output.sharedStorage();
        // Beyond this copy and the table's own: queued messages hold it.
        if (store && store.use_count() > 2) retiredOutputs_.push_back(std::move(store));
    };
    for (const MIDIOnLoadRuleInternal& rule : old.onLoad)
        retire(rule.output);
    for (const MIDIRuleInternal& rule : old.internal) {
        if (const auto* host =
                rule.variants.getIf<RuleInternalPartVariants::WithHostBasedTrigger>()) {
            retire(host->part.output);
        } else if (const auto* fixed =
                       rule.variants.get<RuleInternalPartVariants::WithMessageBasedTrigger>()
                           .part.output.getIf<MessageContent::Bytes>()) {
            retire(fixed->messages);
        }
    }
}

RuleProcessor::InstantMessageResult
RuleProcessor::addInstantMessage(const model::RuleOutputVariantsV2& message) {
    MessageContent content = makeMessageContent(message);
    // A send-now request has no trigger either; one that takes from it is ignored.
    const MessageListValue* fixed = fixedMessages(content);
    if (fixed == nullptr) return InstantMessageResult::takesFromTrigger;
    if (!InstantMessageQueue::couldEverHold(fixed->view())) return InstantMessageResult::tooLarge;
    std::lock_guard producers(instantProducers_);
    return instantMessages_.push(fixed->view()) ? InstantMessageResult::queued
                                                : InstantMessageResult::queueFull;
}

MessageContent RuleProcessor::makeMessageContent(const model::RuleOutputVariantsV2& message) {
    const bool generated = model::takesFromTrigger(message);
    if (const auto* p = message.getIf<Output::Protocol>()) {
        if (generated) return MessageContent::Generator{ProtocolMessageGenerator{*p}};
        MessageListValue list;
        list.appendInline(makeChannelMessage(p->status, p->data1, p->data2, 0, 0, 0).view());
        return MessageContent::Bytes{list};
    }
    if (const auto* pc = message.getIf<Output::ProgramChange>()) {
        if (generated) return MessageContent::Generator{ProgramChangeMessageGenerator{*pc}};
        // With everything fixed the generator's result does not depend on the trigger.
        return MessageContent::Bytes{ProgramChangeMessageGenerator{*pc}(0, 0, 0)};
    }
    const auto& sysex = message.get<Output::SystemExclusive>();
    return MessageContent::Bytes{MessageListValue::fromMessages({makeSysExMessage(sysex.bytes)})};
}

ChannelMessage RuleProcessor::makeChannelMessage(const model::StatusByteV2& status,
                                                 const model::GenericByteV2& data1,
                                                 const std::optional<model::GenericByteV2>& data2,
                                                 Byte t, Byte t1, Byte t2) {
    ChannelMessage m;
    // The channel is ORed in unmasked: a value above 15 changes the kind nibble, as
    // stored rules have always sent it.
    if (const auto* s = status.getIf<StatusByte::JustStatus>()) {
        m.bytes[0] = statusByte(s->status);
    } else {
        const auto& wc = status.get<StatusByte::WithChannel>();
        const auto* c = wc.channel.getIf<Channel::Value>();
        m.bytes[0] = static_cast<Byte>(statusByte(wc.status) | (c ? c->value : (t & 0x0F)));
    }
    const auto byteOf = [](const Generic& g, Byte fromTrigger) {
        const auto* v = g.getIf<Generic::Value>();
        return v ? v->value : fromTrigger;
    };
    m.bytes[1] = byteOf(data1, t1);
    m.length = 2;
    if (data2) {
        m.bytes[2] = byteOf(*data2, t2);
        m.length = 3;
    }
    return m;
}

std::vector<Byte> RuleProcessor::makeSysExMessage(const std::vector<Byte>& bytes) {
    std::vector<Byte> m;
    m.reserve(bytes.size() + 2);
    m.push_back(0xF0);
    m.insert(m.end(), bytes.begin(), bytes.end());
    m.push_back(0xF7);
    return m;
}

std::vector<MIDIRuleInternal>
RuleProcessor::buildInternalRules(const std::vector<model::Rule>& rules, std::uint64_t sampleRate) {
    std::vector<MIDIRuleInternal> table;
    table.reserve(rules.size());
    for (const model::Rule& rule : rules) {
        const std::int64_t delay = delaySamples(rule.output.delay.ms, sampleRate);
        if (const auto* m = rule.trigger.getIf<Trigger::MessageBased>()) {
            table.push_back({RuleInternalPartVariants::WithMessageBasedTrigger{
                                 {makeMessageContent(rule.output.message), m->trigger.variants}},
                             m->trigger.passTrough, delay,
                             MessagePattern::of(m->trigger.variants)});
        } else if (const auto* h = rule.trigger.getIf<Trigger::HostTransport>()) {
            // A transport change carries no bytes to take.
            if (model::neverFires(rule)) continue;
            table.push_back(
                {RuleInternalPartVariants::WithHostBasedTrigger{
                     {makeMessageContent(rule.output.message).get<MessageContent::Bytes>().messages,
                      h->trigger.variants}},
                 h->trigger.passThrough, delay, MessagePattern::never()});
        }
    }
    return table;
}

std::int64_t RuleProcessor::delaySamples(std::int64_t ms, std::uint64_t sampleRate) {
    if (ms <= 0) return 0;
    // Exact in 128 bits, so a product beyond 64 bits still gives the true quotient;
    // only a quotient past the sample-time range saturates.
    __extension__ using Wide = unsigned __int128;
    const Wide samples = Wide{static_cast<std::uint64_t>(ms)} * sampleRate / 1000;
    constexpr auto maxDelay = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return samples > maxDelay ? std::numeric_limits<std::int64_t>::max()
                              : static_cast<std::int64_t>(samples);
}

} // namespace tessivane::engine
