#include "platform/ui/StandInCharacters.hpp"

#include <imgui_internal.h>
#include <utf8proc.h>

#include <optional>

namespace tessivane::platform::ui {

namespace {

constexpr char32_t replacement = 0xFFFD;
constexpr ImWchar firstHigh = 0xD800, lastHigh = 0xDBFF, firstLow = 0xDC00, lastLow = 0xDFFF;

// A character that a field cannot hold as itself.
bool needsStandIn(char32_t c) {
    return c > 0xFFFF ||
           (c >= StandInCharacters::firstStandIn && c <= StandInCharacters::lastStandIn);
}

void append(std::string& out, char32_t c) {
    utf8proc_uint8_t bytes[4];
    const auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), bytes);
    out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
}

// Calls `character(code point)` for each character of `utf8`, and `invalid()` for each
// byte that starts no valid one. Bytes below `firstLead` start no character that matters
// to the caller and go to `plain` unread, so that ordinary text is only copied.
template <class Plain, class Character, class Invalid>
void forEachCharacter(std::string_view utf8, unsigned char firstLead, Plain&& plain,
                      Character&& character, Invalid&& invalid) {
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t start = i;
        while (i < utf8.size() && bytes[i] < firstLead)
            ++i;
        if (i > start) plain(utf8.substr(start, i - start));
        if (i == utf8.size()) break;
        utf8proc_int32_t c = -1;
        const auto n =
            utf8proc_iterate(bytes + i, static_cast<utf8proc_ssize_t>(utf8.size() - i), &c);
        if (n <= 0) {
            invalid(utf8.substr(i, 1));
            ++i;
        } else {
            character(static_cast<char32_t>(c), utf8.substr(i, static_cast<std::size_t>(n)));
            i += static_cast<std::size_t>(n);
        }
    }
}

// The lead byte of U+E000, the first stand-in: nothing below it needs one.
constexpr unsigned char standInLead = 0xEE;

// `utf8` with each character for which `swap` names another put in its place; every
// other byte as it was (ImGui shows a byte that is no UTF-8 as it always did).
template <class Swap> std::string swapCharacters(std::string_view utf8, Swap&& swap) {
    std::string out;
    out.reserve(utf8.size());
    auto plain = [&](std::string_view bytes) { out += bytes; };
    forEachCharacter(
        utf8, standInLead, plain,
        [&](char32_t c, std::string_view bytes) {
            if (const std::optional<char32_t> other = swap(c))
                append(out, *other);
            else
                out += bytes;
        },
        plain);
    return out;
}

} // namespace

char32_t StandInCharacters::standIn(char32_t c) {
    if (auto it = standIns_.find(c); it != standIns_.end()) return it->second;
    if (originals_.size() == capacity) {
        ranOut_ = true;
        return replacement;
    }
    const char32_t s = firstStandIn + static_cast<char32_t>(originals_.size());
    originals_.push_back(c);
    standIns_.emplace(c, s);
    return s;
}

void StandInCharacters::forget() {
    standIns_.clear();
    originals_.clear();
    pendingHigh_ = 0;
}

std::string StandInCharacters::toField(std::string_view utf8) {
    return swapCharacters(utf8, [&](char32_t c) -> std::optional<char32_t> {
        if (!needsStandIn(c)) return std::nullopt;
        return standIn(c);
    });
}

std::string StandInCharacters::beginField(std::string_view utf8) {
    ranOut_ = false;
    std::string field = toField(utf8);
    if (ranOut_) {
        forget();
        field = toField(utf8);
    }
    return field;
}

std::string StandInCharacters::fromField(std::string_view utf8) const {
    return swapCharacters(utf8, [&](char32_t c) -> std::optional<char32_t> {
        if (c < firstStandIn || c > lastStandIn) return std::nullopt;
        // One that no text handed out (an undo from before the stand-ins started over)
        // stands for nothing any more.
        const std::size_t i = c - firstStandIn;
        return i < originals_.size() ? originals_[i] : replacement;
    });
}

void StandInCharacters::pushTyped(std::string_view utf8, ImGuiIO& io) {
    forEachCharacter(
        utf8, 0, [](std::string_view) {},
        [&](char32_t c, std::string_view) {
            if (!needsStandIn(c)) {
                io.AddInputCharacter(c);
                return;
            }
            const char32_t s = standIn(c);
            if (s == replacement) {
                io.AddInputCharacter(replacement);
                return;
            }
            const auto offset = static_cast<ImWchar>(s - firstStandIn);
            io.InputQueueCharacters.push_back(static_cast<ImWchar>(firstHigh + (offset >> 10)));
            io.InputQueueCharacters.push_back(static_cast<ImWchar>(firstLow + (offset & 0x3FF)));
        },
        [&](std::string_view) { io.AddInputCharacter(replacement); });
}

int StandInCharacters::filterTyped(ImGuiInputTextCallbackData& data) {
    const ImWchar c = data.EventChar;
    if (c >= firstHigh && c <= lastHigh) {
        pendingHigh_ = c;
        return 1;
    }
    if (c >= firstLow && c <= lastLow) {
        const ImWchar high = pendingHigh_;
        pendingHigh_ = 0;
        if (!high) return 1;
        const std::size_t offset =
            (static_cast<std::size_t>(high - firstHigh) << 10) | (c - firstLow);
        if (offset >= capacity) return 1;
        data.EventChar = static_cast<ImWchar>(firstStandIn + offset);
        return 0;
    }
    pendingHigh_ = 0;
    return 0;
}

std::string StandInCharacters::queuedText(const ImVector<ImWchar>& queue) const {
    std::string out;
    for (int i = 0; i < queue.Size; ++i) {
        const ImWchar c = queue[i];
        if (c >= firstHigh && c <= lastHigh && i + 1 < queue.Size && queue[i + 1] >= firstLow &&
            queue[i + 1] <= lastLow) {
            append(out, firstStandIn + ((static_cast<char32_t>(c - firstHigh) << 10) |
                                        static_cast<char32_t>(queue[i + 1] - firstLow)));
            ++i;
        } else {
            char bytes[5];
            out += ImTextCharToUtf8(bytes, c);
        }
    }
    return out;
}

} // namespace tessivane::platform::ui
