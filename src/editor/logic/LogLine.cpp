#include "editor/logic/LogLine.hpp"

#include "editor/logic/UIText.hpp"

#include <cstdio>

namespace tessivane::editor {

void appendHexByte(std::string& text, unsigned byte) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", byte & 0xFF);
    text.append(hex, 2);
}

std::string logLine(const audio_unit::EventLogEntry& entry) {
    using V = audio_unit::EventLogEntryVariants;
    using H = model::HostTransportTriggerVariantsV2;
    std::string line = "[" + std::to_string(entry.timestamp) + "] ";
    const auto appendHex = [&line](const model::Bytes& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (i > 0) line.push_back(' ');
            appendHexByte(line, bytes[i]);
        }
    };
    if (const auto* midi = entry.variants.getIf<V::MIDI>()) {
        appendHex(midi->bytes);
        return line;
    }
    if (const auto* dropped = entry.variants.getIf<V::Dropped>()) {
        appendHex(dropped->bytes);
        if (dropped->length > dropped->bytes.size()) line += " ...";
        line += " dropped: " + std::to_string(dropped->length) + " bytes do not fit the output";
        return line;
    }
    const auto& transport = entry.variants.get<V::Host>().transport;
    if (transport.is<H::Start>())
        line += UIText::auHostStart;
    else if (transport.is<H::Continue>())
        line += "AU Host Continue";
    else
        line += UIText::auHostStop;
    return line;
}

} // namespace tessivane::editor
