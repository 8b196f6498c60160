#pragma once
// What a compiled rule sends: a message list fixed when the rules are set, or a
// generator that builds the list from the triggering message's three bytes. A generator
// holds copies of the output fields it needs and nothing else; its result always fits
// inline, so calling it on the render thread never allocates.

#include "engine/MessageListValue.hpp"
#include "model/Rule.hpp"

#include <array>
#include <cstdint>
#include <variant>

namespace tessivane::engine {

// One channel message of two or three bytes.
struct ChannelMessage {
    std::array<Byte, 3> bytes{};
    std::uint8_t length = 0;
    MessageBytes view() const { return MessageBytes(bytes.data(), length); }
    bool operator==(const ChannelMessage&) const = default;
};

struct ProtocolMessageGenerator {
    model::RuleOutputVariantsV2::Protocol output;
    MessageListValue operator()(Byte t, Byte t1, Byte t2) const;
    bool operator==(const ProtocolMessageGenerator&) const = default;
};

struct ProgramChangeMessageGenerator {
    model::RuleOutputVariantsV2::ProgramChange output;
    MessageListValue operator()(Byte t, Byte t1, Byte t2) const;
    bool operator==(const ProgramChangeMessageGenerator&) const = default;
};

class MessageGenerator {
  public:
    MessageGenerator(ProtocolMessageGenerator g) : generator_(std::move(g)) {}
    MessageGenerator(ProgramChangeMessageGenerator g) : generator_(std::move(g)) {}

    // t: the trigger's status byte; t1, t2: its data bytes.
    MessageListValue operator()(Byte t, Byte t1, Byte t2) const {
        return std::visit([&](const auto& g) { return g(t, t1, t2); }, generator_);
    }
    bool operator==(const MessageGenerator&) const = default;

  private:
    std::variant<ProtocolMessageGenerator, ProgramChangeMessageGenerator> generator_;
};

struct MessageContentCases {
    struct Bytes {
        MessageListValue messages;
        auto fields() const { return std::tie(messages); }
        bool operator==(const Bytes&) const = default;
    };
    struct Generator {
        MessageGenerator generate;
        bool operator==(const Generator&) const = default;
    };
};
struct MessageContent
    : MessageContentCases,
      model::TaggedUnion<MessageContentCases::Bytes, MessageContentCases::Generator> {
    using TaggedUnion::TaggedUnion;
};

// The status byte of a channel-message kind, channel nibble 0.
constexpr Byte statusByte(model::StatusV2 s) {
    return model::number(s);
}

} // namespace tessivane::engine
