#pragma once
// What a compiled rule sends: a message list fixed when the rules are set, or a
// generator that builds the list from the triggering message's three bytes. A generator
// holds copies of the output fields it needs and nothing else; its result always fits
// inline, so calling it on the render thread never allocates.

#include "engine/MessageListValue.hpp"
#include "model/Rule.hpp"

#include <array>
#include <cstdint>
#include <cstring>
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

// A generator's output reduced, when it is made, to byte masks: each output byte is a
// fixed value ORed with the trigger's channel nibble, or the trigger's first or second
// data byte. Filling it on the render thread is a few instructions per byte, with no
// look at the rule model.
struct CompiledMessages {
    static constexpr std::size_t maxBytes = 6;
    // Eight bytes each, the last two always 0, so that fill() reads each mask in one load.
    using Mask = std::array<Byte, 8>;
    alignas(8) Mask fixed{};
    alignas(8) Mask channel{}; // 0x0F where the trigger's channel is ORed in
    alignas(8) Mask first{};   // 0xFF where the trigger's first data byte goes
    alignas(8) Mask second{};  // 0xFF where the trigger's second data byte goes
    std::array<std::uint32_t, 2> ends{};
    std::uint8_t count = 0; // messages
    bool operator==(const CompiledMessages&) const = default;

    // The messages for trigger bytes t, t1, t2 into `bytes` (maxBytes of them; ends:
    // `ends`). All bytes at once in one word: each byte of the masks meets the same byte
    // of a trigger byte repeated across the word, so the byte order does not matter.
    void fill(Byte t, Byte t1, Byte t2, Byte* bytes) const {
        constexpr std::uint64_t ones = 0x0101010101010101;
        const std::uint64_t word = load(fixed) | (load(channel) & (t * ones)) |
                                   (load(first) & (t1 * ones)) | (load(second) & (t2 * ones));
        std::memcpy(bytes, &word, maxBytes);
    }
    MessageList view(const Byte* bytes) const { return MessageList(bytes, ends.data(), count); }

  private:
    static std::uint64_t load(const Mask& mask) {
        std::uint64_t word;
        std::memcpy(&word, mask.data(), sizeof word);
        return word;
    }
};

class MessageGenerator {
  public:
    MessageGenerator(ProtocolMessageGenerator g);
    MessageGenerator(ProgramChangeMessageGenerator g);

    // t: the trigger's status byte; t1, t2: its data bytes.
    MessageListValue operator()(Byte t, Byte t1, Byte t2) const {
        return std::visit([&](const auto& g) { return g(t, t1, t2); }, generator_);
    }
    // The same messages, from the compiled form (render path).
    const CompiledMessages& compiled() const { return compiled_; }
    bool operator==(const MessageGenerator& other) const { return generator_ == other.generator_; }

  private:
    std::variant<ProtocolMessageGenerator, ProgramChangeMessageGenerator> generator_;
    CompiledMessages compiled_;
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
