#include "engine/MessageContent.hpp"

#include "engine/RuleProcessor.hpp"

namespace tessivane::engine {

namespace {

using Channel = model::RuleOutputChannelV2;
using Generic = model::GenericByteV2;

// Byte k of the compiled form: a fixed value, or the trigger's byte in that role.
void setByte(CompiledMessages& c, std::size_t k, const Generic& g, bool second) {
    if (const auto* v = g.getIf<Generic::Value>()) {
        c.fixed[k] = v->value;
    } else if (second) {
        c.second[k] = 0xFF;
    } else {
        c.first[k] = 0xFF;
    }
}
// A status byte of `kind` with the channel fixed (ORed in unmasked, as the model does)
// or taken from the trigger.
void setStatus(CompiledMessages& c, std::size_t k, Byte kind, const Channel& channel) {
    if (const auto* v = channel.getIf<Channel::Value>()) {
        c.fixed[k] = static_cast<Byte>(kind | v->value);
    } else {
        c.fixed[k] = kind;
        c.channel[k] = 0x0F;
    }
}

} // namespace

MessageGenerator::MessageGenerator(ProtocolMessageGenerator g) : generator_(std::move(g)) {
    const auto& out = std::get<ProtocolMessageGenerator>(generator_).output;
    using StatusByte = model::StatusByteV2;
    if (const auto* s = out.status.getIf<StatusByte::JustStatus>()) {
        compiled_.fixed[0] = statusByte(s->status);
    } else {
        const auto& wc = out.status.get<StatusByte::WithChannel>();
        setStatus(compiled_, 0, statusByte(wc.status), wc.channel);
    }
    setByte(compiled_, 1, out.data1, false);
    std::uint32_t length = 2;
    if (out.data2) {
        setByte(compiled_, 2, *out.data2, true);
        length = 3;
    }
    compiled_.ends = {length, length};
    compiled_.count = 1;
}

MessageGenerator::MessageGenerator(ProgramChangeMessageGenerator g) : generator_(std::move(g)) {
    const auto& out = std::get<ProgramChangeMessageGenerator>(generator_).output;
    // Bank select [0xB0 | ch, 0, bank], then program change [0xC0 | ch, program].
    setStatus(compiled_, 0, 0xB0, out.channel);
    compiled_.fixed[1] = 0x00;
    compiled_.fixed[2] = out.bank;
    setStatus(compiled_, 3, 0xC0, out.channel);
    setByte(compiled_, 4, out.program, false);
    compiled_.ends = {3, 5};
    compiled_.count = 2;
}

MessageListValue ProtocolMessageGenerator::operator()(Byte t, Byte t1, Byte t2) const {
    MessageListValue list;
    list.appendInline(
        RuleProcessor::makeChannelMessage(output.status, output.data1, output.data2, t, t1, t2)
            .view());
    return list;
}

MessageListValue ProgramChangeMessageGenerator::operator()(Byte t, Byte t1, Byte /*t2*/) const {
    using Channel = model::RuleOutputChannelV2;
    using Program = model::GenericByteV2;
    Byte channel = 0;
    if (const auto* c = output.channel.getIf<Channel::Value>())
        channel = c->value;
    else
        channel = static_cast<Byte>(t & 0x0F);
    // A program-change message carries its program in the first data byte.
    Byte program = 0;
    if (const auto* p = output.program.getIf<Program::Value>())
        program = p->value;
    else
        program = t1;

    // The bank select always goes out first, bank 0 included.
    const Byte bankSelect[3] = {static_cast<Byte>(0xB0 | channel), 0x00, output.bank};
    const Byte programChange[2] = {static_cast<Byte>(0xC0 | channel), program};
    MessageListValue list;
    list.appendInline(bankSelect);
    list.appendInline(programChange);
    return list;
}

} // namespace tessivane::engine
