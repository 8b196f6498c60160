#pragma once
// The compiled rule tables that the render-time operations walk. Built whenever rules
// are set and never on the render path; they never leave the engine.

#include "engine/MessageContent.hpp"
#include "engine/MessageListValue.hpp"
#include "model/Rule.hpp"

#include <array>
#include <cstdint>
#include <vector>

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

// Which entries of a table a walk needs to try, built with the table. A walk tries
// the entries in table order, and an entry that cannot match changes nothing unless
// its pass-through mode is EatNonMatching (then it ends the walk). So for a MIDI event
// only the entries whose pattern admits the event's status byte (and first data byte,
// where the pattern names one) and the EatNonMatching entries need trying; for a
// transport change, the host entries of that kind and the EatNonMatching entries.
// The lists hold table positions in ascending order; a walk merges the ones that
// apply, so the entries it tries come in table order and the outcome is the one of a
// walk over every entry.
class RuleIndex {
  public:
    struct Range {
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
        bool empty() const { return begin == end; }
    };

    static RuleIndex build(const std::vector<MIDIRuleInternal>& table);

    // Entries whose pattern admits status byte `s` and leaves the first data byte free.
    Range anyFirstByte(Byte s) const { return anyFirstByte_[s]; }
    // Entries whose pattern admits status byte `s` and names first data byte `d1`.
    Range namedFirstByte(Byte s, Byte d1) const {
        const std::size_t bit = std::size_t{s} << 8 | d1;
        return (namedBits_[bit / 64] >> (bit % 64)) & 1 ? findNamed(s, d1) : Range{};
    }
    // Every EatNonMatching entry: each ends the walk of any event it does not match.
    Range eatNonMatching() const { return eatNonMatching_; }
    // Host entries of the transport kind with this ordinal, and every EatNonMatching entry.
    Range hostTransport(std::size_t kindOrdinal) const { return host_[kindOrdinal]; }

    const std::uint32_t* positions() const { return positions_.data(); }

  private:
    Range findNamed(Byte s, Byte d1) const;

    std::array<Range, 256> anyFirstByte_{};
    // Bit s << 8 | d1: some entry admits status s and names first byte d1, so that an
    // event that meets none costs one test, not a search.
    std::array<std::uint64_t, 256 * 256 / 64> namedBits_{};
    std::vector<std::uint16_t> namedKeys_; // s << 8 | d1, ascending
    std::vector<Range> namedRanges_;
    Range eatNonMatching_;
    std::array<Range, 3> host_{};
    std::vector<std::uint32_t> positions_;
};

} // namespace tessivane::engine
