#pragma once
// The compiled rule tables that the render-time operations walk. Built whenever rules
// are set and never on the render path; they never leave the engine.

#include "engine/MessageContent.hpp"
#include "engine/MessageListValue.hpp"
#include "model/Rule.hpp"

#include <cstdint>

namespace tessivane::engine {

struct MIDIOnLoadRuleInternal {
    MessageListValue output; // fixed bytes
    std::int64_t delay = 0;  // samples
};

struct RulePartWithMessageBasedTrigger {
    MessageContent output;
    model::MessageBasedTriggerVariantsV2 variants; // the trigger pattern, as stored
};

struct RulePartWithHostBasedTrigger {
    MessageListValue output; // fixed bytes
    model::HostTransportTriggerVariantsV2 trigger;
};

struct RuleInternalPartVariantsCases {
    struct WithMessageBasedTrigger {
        RulePartWithMessageBasedTrigger part;
    };
    struct WithHostBasedTrigger {
        RulePartWithHostBasedTrigger part;
    };
};
struct RuleInternalPartVariants
    : RuleInternalPartVariantsCases,
      model::TaggedUnion<RuleInternalPartVariantsCases::WithMessageBasedTrigger,
                         RuleInternalPartVariantsCases::WithHostBasedTrigger> {
    using TaggedUnion::TaggedUnion;
};

// A message-trigger pattern flattened into one masked compare over the bytes
// s | d1 << 8 | d2 << 16, derived from `variants` when the rules are set so that each
// entry costs one comparison per event. It never matches for host-transport entries
// and for patterns that no byte can meet (a channel condition above 15).
struct MessagePattern {
    std::uint32_t mask = 0;
    std::uint32_t value = 1;

    static MessagePattern never() { return {}; }
    static MessagePattern of(const model::MessageBasedTriggerVariantsV2& variants);
    bool matches(std::uint32_t packed) const { return (packed & mask) == value; }
    static std::uint32_t pack(Byte s, Byte d1, Byte d2) {
        return std::uint32_t{s} | std::uint32_t{d1} << 8 | std::uint32_t{d2} << 16;
    }
};

struct MIDIRuleInternal {
    RuleInternalPartVariants variants;
    model::PassThroughV2 passThrough;
    std::int64_t delay = 0; // samples
    MessagePattern pattern;
};

// The matching rules for MIDI events, read straight from the stored trigger pattern.
// The tables use MessagePattern; this is its reference.
bool matchesMessage(const model::MessageBasedTriggerVariantsV2& variants, Byte s, Byte d1, Byte d2);

} // namespace tessivane::engine
