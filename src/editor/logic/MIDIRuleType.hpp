#pragma once
// What the user picks as the kind of a rule's output: one of the seven kinds, or a
// control change whose controller is preset ("All Sound Off", "All Notes Off").

#include "editor/logic/RuleEntry.hpp"
#include "model/TaggedUnion.hpp"

#include <cstdint>
#include <tuple>

namespace tessivane::editor {

struct MIDIRuleTypeCases {
    struct OutputType {
        OutputEntryType type;
        auto fields() const { return std::tie(type); }
        bool operator==(const OutputType&) const = default;
    };
    struct ControlChangeShortCut {
        std::uint8_t controller;
        auto fields() const { return std::tie(controller); }
        bool operator==(const ControlChangeShortCut&) const = default;
    };
};
struct MIDIRuleType
    : MIDIRuleTypeCases,
      model::TaggedUnion<MIDIRuleTypeCases::OutputType, MIDIRuleTypeCases::ControlChangeShortCut> {
    using TaggedUnion::TaggedUnion;
};

} // namespace tessivane::editor
