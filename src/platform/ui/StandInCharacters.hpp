#pragma once
// Text that ImGui's fields hold without losing characters. The ImGui here keeps a
// field's text in 16-bit characters: a character beyond U+FFFF (an emoji, a rare CJK
// ideograph) would become U+FFFD on its way in, and the first edit would write that back
// for good. So the text handed to a field trades each such character for a stand-in, one
// code point of the Private Use Area, and the field's text trades them back on its way
// out. A stand-in is one character to the caret, to Backspace and to selection, and
// draws as one placeholder (the fonts hold no glyph of that area), as the character
// itself draws elsewhere. Characters of the Private Use Area in the text get stand-ins
// too, so that every stand-in in a field means exactly one character.
//
// The ways into a field: the text it opens with (`beginField`), the characters typed
// (`pushTyped` queues them for ImGui, and the field's character filter, `filterTyped`,
// makes stand-ins of them: ImGui drops a typed character of the Private Use Area before
// any filter of ours could see it, so such characters travel in the queue as a pair of
// surrogate code units naming their stand-in), and pasted text (`toField`). The ways
// out: the edited text and the text copied (`fromField`).
//
// The area holds 6400 stand-ins. Each is kept while the editor lives, so that a field's
// undo still means what it meant; a field that opens when they are used up starts them
// over. Beyond 6400 different such characters in one field, the rest become U+FFFD.
//
// Thread: the editor's thread.

#include <imgui.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessivane::platform::ui {

class StandInCharacters {
  public:
    static constexpr char32_t firstStandIn = 0xE000;
    static constexpr char32_t lastStandIn = 0xF8FF;
    static constexpr std::size_t capacity = lastStandIn - firstStandIn + 1;

    // The text for a field that opens now, in stand-ins; starts them over first when
    // this text needs more than are left.
    std::string beginField(std::string_view utf8);
    // Text in stand-ins: a pasted text, or one that goes into a field already open.
    std::string toField(std::string_view utf8);
    // The text that a field's text (in stand-ins) stands for.
    std::string fromField(std::string_view utf8) const;

    // Queues typed text for the field that has the keyboard.
    void pushTyped(std::string_view utf8, ImGuiIO& io);
    // The character filter of a field (ImGuiInputTextFlags_CallbackCharFilter): makes
    // stand-ins of what `pushTyped` queued. Returns 1 to drop the character.
    int filterTyped(ImGuiInputTextCallbackData& data);
    // The text that the queued characters of this frame add to a field, in stand-ins.
    std::string queuedText(const ImVector<ImWchar>& queue) const;

    std::size_t used() const { return originals_.size(); }

  private:
    // The stand-in of `c`, or U+FFFD when none is left.
    char32_t standIn(char32_t c);
    void forget();

    std::unordered_map<char32_t, char32_t> standIns_;
    std::vector<char32_t> originals_; // by stand-in, from `firstStandIn`
    ImWchar pendingHigh_ = 0;         // the first code unit of a typed stand-in
    bool ranOut_ = false;             // a character found no stand-in
};

} // namespace tessivane::platform::ui
