#pragma once
// Stored rule shapes the editor tests share, built with the shared rule builders (which
// `using namespace fixtures` brings in as well).

#include "editor/logic/RuleEntry.hpp"
#include "model/Rule.hpp"
#include "support/RuleBuilders.hpp"

#include <optional>
#include <utility>
#include <vector>

namespace tessivane::editor::fixtures {

using namespace model;

using namespace testsupport;

// One stored rule of every shape that the editor's entry does not give back unchanged,
// each named after its shape.
inline std::vector<Rule> unrepresentableRules() {
    const RuleTriggerV2 noteOn = onMessage(noteOnIn(anyValue()));
    return {
        rule(delayed(protocol(justStatus(StatusV2::CC), byteValue(7), byteValue(100)), 5), onLoad(),
             "bare status"),
        rule(protocol(StatusV2::pitchWheel, channelValue(0), fromTrigger(), byteValue(64)), noteOn,
             "pitch from the trigger"),
        rule(protocol(StatusV2::pitchWheel, channelValue(0), byteValue(0), fromTrigger()), noteOn,
             "pitch high half from the trigger"),
        rule(protocol(StatusV2::pitchWheel, channelValue(0), byteValue(200), byteValue(64)), noteOn,
             "pitch above 127"),
        rule(protocol(StatusV2::pitchWheel, channelValue(0), byteValue(0), std::nullopt), noteOn,
             "pitch without second byte"),
        rule(protocol(StatusV2::programChange, channelValue(2), byteValue(7), std::nullopt), noteOn,
             "program change without bank select"),
        rule(protocol(StatusV2::programChange, channelValue(2), byteValue(7), byteValue(1)), noteOn,
             "program change with a second byte"),
        rule(protocol(StatusV2::noteOn, channelValue(0), byteValue(60), std::nullopt), noteOn,
             "note without velocity"),
        rule(protocol(StatusV2::CC, triggerChannel(), byteValue(1), std::nullopt), noteOn,
             "controller without value"),
        rule(protocol(StatusV2::channelPressure, channelValue(0), fromTrigger(), std::nullopt),
             noteOn, "pressure from the trigger"),
        rule(protocol(StatusV2::channelPressure, channelValue(0), byteValue(5), byteValue(6)),
             noteOn, "pressure with a second byte"),
    };
}

// The i-th rule of a mixed list: the seven output kinds in turn, the eleven trigger kinds
// in turn, numbered i + 1, a system-exclusive rule sending `sysEx`.
inline RuleEntry mixedEntry(int i, Bytes sysEx = {0x7e, 0x7f, 0x09, 0x01}) {
    RuleEntry e = RuleEntry::newRule(static_cast<OutputEntryType>(i % 7), i + 1);
    e.trigger.type = static_cast<TriggerEntryType>(i % 11);
    e.output.systemExclusive = std::move(sysEx);
    return e;
}

} // namespace tessivane::editor::fixtures
