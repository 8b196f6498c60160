#pragma once
// Text from X: of key presses from an X input method, and Latin-1 text (a key's text
// without an input method, a clipboard's STRING). A composed text (a whole word or
// sentence an input method commits at once) can be longer than any fixed buffer: the
// lookup then reports XBufferOverflow with the length it needs, and is asked again with
// that much.
//
// Thread: the one that reads the key events (the editor's, or its key reader).

#include <X11/Xlib.h>

#include <cstddef>
#include <string>

namespace tessivane::platform::ui {

// `lookup(buffer, capacity, status)` is Xutf8LookupString on one key event (it hands out
// the same text when asked again for the same event). Returns the text, or nothing when
// the event carries none.
template <class Lookup> std::string lookupWholeText(Lookup&& lookup) {
    std::string text(64, '\0');
    Status status = XLookupNone;
    int length = lookup(text.data(), static_cast<int>(text.size()), &status);
    if (status == XBufferOverflow && length > 0) {
        text.assign(static_cast<std::size_t>(length) + 1, '\0');
        length = lookup(text.data(), static_cast<int>(text.size()), &status);
    }
    if ((status != XLookupChars && status != XLookupBoth) || length <= 0) return {};
    text.resize(std::min(static_cast<std::size_t>(length), text.size()));
    return text;
}

// Latin-1 bytes as UTF-8 (a Latin-1 byte is the code point of its character).
inline std::string latin1ToUtf8(const unsigned char* data, std::size_t size) {
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        unsigned char c = data[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace tessivane::platform::ui
