#include "engine/MessageContent.hpp"

#include "engine/RuleProcessor.hpp"

namespace tessivane::engine {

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
