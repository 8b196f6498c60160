/*
 * Turns one event-log record into a line of text: a bracketed timestamp, then a body chosen by
 * testing the record's variant in a fixed order (MIDI, dropped, unsent, not processed, delayed
 * dropped, left out), with the host transport event as the remaining case. Sent and unsent byte
 * sequences go through the same hex writer, so they read alike.
 */
#include "editor/logic/LogLine.hpp"

#include "editor/logic/UIText.hpp"

#include <cstdio>

namespace tessivane::editor {

void appendHexByte(std::string& text, unsigned byte) {
    char hex[3];
    // The mask keeps only the low byte, so 0x1FF prints "ff". The buffer holds the two digits plus
    // snprintf's terminator, and only the two digits are appended.
    std::snprintf(hex, sizeof hex, "%02x", byte & 0xFF);
    text.append(hex, 2);
}

std::string logLine(const audio_unit::EventLogEntry& entry) {
    using V = audio_unit::EventLogEntryVariants;
    using H = model::HostTransportTriggerVariantsV2;
    // A timestamp of 480 with bytes 90 3c 64 gives "[480] 90 3c 64".
    std::string line = "[" + std::to_string(entry.timestamp) + "] ";
    const auto appendHex = [&line](const model::Bytes& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // The space goes before every byte except the first, so an empty message leaves the
            // line ending in "] ".
            if (i > 0) line.push_back(' ');
            appendHexByte(line, bytes[i]);
        }
    };
    if (const auto* midi = entry.variants.getIf<V::MIDI>()) {
        appendHex(midi->bytes);
        return line;
    }
    // A message not sent: its first bytes, a mark when there were more, then why.
    const auto appendHead = [&](const model::Bytes& head, std::uint64_t length) {
        appendHex(head);
        // With length 300 and a three-byte head, the body starts "f0 01 02 ...". When the head
        // already holds every byte, no mark is added.
        if (length > head.size()) line += " ...";
    };
    if (const auto* dropped = entry.variants.getIf<V::Dropped>()) {
        appendHead(dropped->bytes, dropped->length);
        line += " dropped: " + std::to_string(dropped->length) + " bytes do not fit the output";
        return line;
    }
    if (const auto* unsent = entry.variants.getIf<V::Unsent>()) {
        appendHead(unsent->bytes, unsent->length);
        line += " not sent: the output took no more and nothing more could wait for it, so the "
                "cycle ended here";
        return line;
    }
    const auto counted = [](std::uint64_t n, const char* one, const char* many) {
        // The singular word is used only for exactly one: 1 gives "1 entry", while 0 and 3 give "0
        // entries" and "3 entries".
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    if (const auto* skipped = entry.variants.getIf<V::NotProcessed>()) {
        line += counted(skipped->count, "incoming event", "incoming events") +
                (skipped->cycleEnded ? " not processed: the cycle ended before them"
                                     : " not processed: more than one cycle holds");
        return line;
    }
    if (const auto* dropped = entry.variants.getIf<V::DelayedDropped>()) {
        line += counted(dropped->count, "delayed message", "delayed messages") +
                " dropped: the queue of delayed messages was full, and the earliest made room "
                "for newer ones";
        return line;
    }
    if (const auto* left = entry.variants.getIf<V::LeftOut>()) {
        line += counted(left->count, "entry", "entries") + " left out";
        return line;
    }
    // Every other variant has returned above, so the record is read as a host transport event.
    // Start and Continue are tested, and anything else is shown as stop.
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
