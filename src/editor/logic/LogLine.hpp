#pragma once
// The text of one log record: "[sample time] body", the body being the MIDI bytes in
// lower-case hexadecimal ("90 3c 64") or the host transport event ("AU Host Start"). A
// message too long for the output, or refused by a full one, shows its first bytes and
// why it was not sent; incoming events a cycle could not hold, and entries the log
// itself lost, show how many.

#include "audio_unit/EventLogEntry.hpp"

#include <string>

namespace tessivane::editor {

std::string logLine(const audio_unit::EventLogEntry& entry);

// Appends one byte in the log's notation: two lower-case hexadecimal digits.
void appendHexByte(std::string& text, unsigned byte);

} // namespace tessivane::editor
