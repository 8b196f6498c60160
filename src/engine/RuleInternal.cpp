/*
 * Compiles triggers and rule tables into the forms the render walk reads. MessagePattern::of turns
 * one trigger into mask and value bits over the packed status and data bytes. RuleIndex::build
 * passes over a table once and sorts each entry's position into lists: per status byte, per status
 * and first-byte key, the EatNonMatching list, or per transport kind. It then lays every list end
 * to end in one positions array that ranges address. findNamed is the search behind namedFirstByte
 * once that method's bit test passes.
 */
#include "engine/RuleInternal.hpp"

#include <algorithm>
#include <utility>

namespace tessivane::engine {

namespace {

using Trigger = model::MessageBasedTriggerVariantsV2;
using Voice = model::VoiceCategoryTriggerVariantsV2;
using TriggerValue = model::TriggerValueV2;

// Pattern bits of a single condition "byte at `shift` equals the value, unless any".
void requireByte(MessagePattern& p, const TriggerValue& condition, int shift) {
    // An any condition adds no bits, so that byte stays free.
    if (const auto* v = condition.getIf<TriggerValue::Value>()) {
        p.mask |= 0xFFu << shift;
        p.value |= std::uint32_t{v->value} << shift;
    }
}

} // namespace

MessagePattern MessagePattern::of(const Trigger& variants) {
    // Transport messages are a single status byte, so only the low byte is compared and the data
    // bytes are free.
    if (variants.is<Trigger::Start>()) return {0xFF, 0xFA};
    if (variants.is<Trigger::Continue>()) return {0xFF, 0xFB};
    if (variants.is<Trigger::Stop>()) return {0xFF, 0xFC};

    const model::VoiceCategoryTriggerV2& voice = variants.get<Trigger::VoiceCategory>().trigger;
    // 0xF0 fixes only the kind nibble; the kind sets its value below. Without a channel condition
    // the low nibble stays free, so note-on on any channel is mask 0xF0, value 0x90.
    MessagePattern p{0xF0, 0};
    if (const auto* c = voice.channel.getIf<TriggerValue::Value>()) {
        // The channel nibble of a status byte never exceeds 15.
        if (c->value > 0x0F) return never();
        p.mask |= 0x0F;
        p.value |= c->value;
    }
    voice.variants.visit([&](const auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, Voice::NoteOn>) {
            p.value |= 0x90;
            requireByte(p, kind.note, 8);
        } else if constexpr (std::is_same_v<K, Voice::NoteOff>) {
            p.value |= 0x80;
            requireByte(p, kind.note, 8);
        } else if constexpr (std::is_same_v<K, Voice::ControlChange>) {
            p.value |= 0xB0;
            // The controller number is always required, unlike the other kinds' first bytes.
            requireByte(p, TriggerValue(TriggerValue::Value{kind.controller}), 8);
            requireByte(p, kind.value, 16);
        } else {
            // Every kind not named above gets the program-change status.
            p.value |= 0xC0;
            requireByte(p, kind.program, 8);
        }
    });
    return p;
}

RuleIndex RuleIndex::build(const std::vector<MIDIRuleInternal>& table) {
    using Part = RuleInternalPartVariants;
    RuleIndex index;
    std::array<std::vector<std::uint32_t>, 256> any;
    std::vector<std::pair<std::uint16_t, std::uint32_t>> named; // key, position
    std::vector<std::uint32_t> eatNonMatching;
    std::array<std::vector<std::uint32_t>, 3> host;
    for (std::uint32_t i = 0; i < table.size(); ++i) {
        const MIDIRuleInternal& rule = table[i];
        const bool endsOnNoMatch = rule.passThrough.is<model::PassThroughV2::EatNonMatching>();
        if (endsOnNoMatch) eatNonMatching.push_back(i);
        if (const auto* h = rule.variants.getIf<Part::WithHostBasedTrigger>()) {
            for (std::size_t k = 0; k < host.size(); ++k) {
                // A host entry goes into the list of its own transport kind. An EatNonMatching
                // host entry goes into all three lists, because it ends any transport walk it does
                // not match.
                if (endsOnNoMatch || h->part.trigger.ordinal() == k) host[k].push_back(i);
            }
            continue;
        }
        for (auto& list : host) {
            // A message-based entry never matches a transport change, so as EatNonMatching it ends
            // every transport walk.
            if (endsOnNoMatch) list.push_back(i);
        }
        // Walked through the EatNonMatching list for MIDI events already.
        if (endsOnNoMatch) continue;
        const MessagePattern p = rule.pattern;
        if ((p.value & ~p.mask) != 0) continue; // matches nothing
        const std::uint32_t statusMask = p.mask & 0xFF, statusValue = p.value & 0xFF;
        const bool namesFirstByte = ((p.mask >> 8) & 0xFF) != 0;
        const auto firstByte = static_cast<std::uint16_t>((p.value >> 8) & 0xFF);
        // Visits each status byte the status mask admits. For example, mask 0xF0 with value 0x90
        // gives the sixteen bytes 0x90 to 0x9F.
        for (std::uint32_t s = 0; s < 256; ++s) {
            if ((s & statusMask) != statusValue) continue;
            if (namesFirstByte) {
                // Example: status 0x90 with first byte 0x3C gives key 0x903C, which sets bit 60 of
                // word 576.
                const std::uint32_t key = s << 8 | firstByte;
                index.namedBits_[key / 64] |= std::uint64_t{1} << (key % 64);
                named.emplace_back(static_cast<std::uint16_t>(key), i);
            } else {
                any[s].push_back(i);
            }
        }
    }

    auto& pos = index.positions_;
    // Each range indexes into positions_. Because every list was filled in ascending table order,
    // each range stays ascending, which the walk's merge relies on.
    const auto append = [&pos](const std::vector<std::uint32_t>& list) {
        const Range r{static_cast<std::uint32_t>(pos.size()),
                      static_cast<std::uint32_t>(pos.size() + list.size())};
        pos.insert(pos.end(), list.begin(), list.end());
        return r;
    };
    for (std::size_t s = 0; s < any.size(); ++s)
        index.anyFirstByte_[s] = append(any[s]);
    index.eatNonMatching_ = append(eatNonMatching);
    for (std::size_t k = 0; k < host.size(); ++k)
        index.host_[k] = append(host[k]);
    // By key, and within a key in table order (the positions were added ascending).
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Each run of equal keys becomes one range. namedKeys_ comes out ascending from the sort, as
    // findNamed's binary search needs.
    for (std::size_t k = 0; k < named.size();) {
        const std::uint16_t key = named[k].first;
        const auto begin = static_cast<std::uint32_t>(pos.size());
        for (; k < named.size() && named[k].first == key; ++k)
            pos.push_back(named[k].second);
        index.namedKeys_.push_back(key);
        index.namedRanges_.push_back({begin, static_cast<std::uint32_t>(pos.size())});
    }
    return index;
}

RuleIndex::Range RuleIndex::findNamed(Byte s, Byte d1) const {
    const auto key = static_cast<std::uint16_t>(s << 8 | d1);
    const auto it = std::lower_bound(namedKeys_.begin(), namedKeys_.end(), key);
    // When the key is absent, an empty range means the walk tries no named entries.
    if (it == namedKeys_.end() || *it != key) return {};
    return namedRanges_[static_cast<std::size_t>(it - namedKeys_.begin())];
}

} // namespace tessivane::engine
