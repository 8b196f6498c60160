/*
 * The CLIPBOARD selection of one X window, in both directions. `setText` claims the selection and
 * keeps the text; `text` reads it, straight from another instance of this process when that one
 * owns it, otherwise by asking the owner for UTF8_STRING, then STRING, and waiting on the
 * connection for the answer, following incremental (INCR) transfers. The window's event loop hands
 * events to `handleEvent`, which answers other programs' requests through `answer` and
 * `writeTarget`, drops the text when another owner takes over, and sends large texts chunk by
 * chunk through `step`. `expireTransfers` drops transfers that stall, and a process-wide list
 * holds every live instance.
 */
#include "platform/ui/X11Clipboard.hpp"

#include "platform/ui/X11ErrorTrap.hpp"
#include "platform/ui/X11Text.hpp"

#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>

namespace tessivane::platform::ui {

namespace {

// Seconds on the steady clock; only differences against `answerTimeout`, `transferTimeout` and
// `staleTransfer` matter.
double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Every clipboard of this process: text owned by another editor is read directly.
std::vector<X11Clipboard*>& clipboards() {
    static std::vector<X11Clipboard*> all;
    return all;
}

// Latin-1 for readers that ask for STRING: characters beyond it become '?'.
std::string utf8ToLatin1(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        // The sequence length comes from the lead byte: under 0x80 one byte, 110xxxxx two,
        // 1110xxxx three, any other byte four.
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
        if (length == 2 && i + 1 < text.size()) {
            // Only two-byte sequences can fall in Latin-1: "é" is C3 A9, giving (0x03 << 6) | 0x29
            // = 0xE9, which fits in one byte.
            unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            out += code <= 0xFF ? static_cast<char>(code) : '?';
        } else {
            // ASCII passes through; three- and four-byte sequences, and a two-byte lead at the
            // very end, each become one '?'.
            out += length == 1 ? static_cast<char>(c) : '?';
        }
        i += length;
    }
    return out;
}

// One line for a text field: line breaks and tabs become single spaces, NULs go.
std::string oneLine(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A CR followed by LF is skipped so that the pair yields one space: "a\r\nb\tc" becomes "a
        // b c".
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\r' || c == '\n' || c == '\t')
            out += ' ';
        else if (c != '\0')
            out += c;
    }
    return out;
}

} // namespace

// The atoms are interned once; `property_` is the property on our own window where owners put
// their answers.
X11Clipboard::X11Clipboard(Display* display, ::Window window) : display_(display), window_(window) {
    clipboard_ = XInternAtom(display, "CLIPBOARD", False);
    targets_ = XInternAtom(display, "TARGETS", False);
    utf8_ = XInternAtom(display, "UTF8_STRING", False);
    string_ = XA_STRING;
    incr_ = XInternAtom(display, "INCR", False);
    property_ = XInternAtom(display, "TESSIVANE_CLIPBOARD", False);
    atomType_ = XA_ATOM;
    clipboards().push_back(this);
}

X11Clipboard::~X11Clipboard() {
    auto& all = clipboards();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

bool X11Clipboard::setText(std::string utf8) {
    utf8Text_ = std::make_shared<const std::string>(std::move(utf8));
    latin1Text_.reset(); // made when a reader asks for it
    // The server may leave another owner in place, so ownership is read back rather than assumed.
    XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
    owned_ = XGetSelectionOwner(display_, clipboard_) == window_;
    XFlush(display_);
    return owned_;
}

std::string X11Clipboard::text() {
    ::Window owner = XGetSelectionOwner(display_, clipboard_);
    if (owner == None) return {};
    // Only an instance on the same display name counts, since window ids are per server; its text
    // is used without a round trip through the server.
    for (X11Clipboard* other : clipboards())
        if (other->owned_ && other->window_ == owner && other->utf8Text_ &&
            std::strcmp(DisplayString(other->display_), DisplayString(display_)) == 0)
            return oneLine(*other->utf8Text_);
    bool refused = false;
    std::string text = fetch(utf8_, refused);
    // Older programs offer Latin-1 only; one that did not answer at all is not asked again.
    if (refused) text = fetch(string_, refused);
    return oneLine(std::move(text));
}

bool X11Clipboard::waitFor(int type, XEvent& event, double deadline) {
    int fd = ConnectionNumber(display_);
    XFlush(display_);
    for (;;) {
        // Events of other types stay queued for the main loop; only the awaited type is taken for
        // this window.
        if (XCheckTypedWindowEvent(display_, window_, type, &event)) return true;
        double left = deadline - now();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        // Each wait lasts between 1 and 20 ms and never much past the deadline; the following
        // `XEventsQueued` moves what arrived on the socket into Xlib's queue so the next check can
        // see it.
        poll(&p, 1, std::max(1, std::min(20, static_cast<int>(left * 1000))));
        XEventsQueued(display_, QueuedAfterReading);
    }
}

std::string X11Clipboard::fetch(Atom target, bool& refused) {
    refused = false;
    const double start = now();
    // Clears any leftover value so that a stale answer is not read as this one.
    XDeleteProperty(display_, window_, property_);
    XConvertSelection(display_, clipboard_, target, property_, window_, CurrentTime);
    XEvent event;
    for (;;) {
        if (!waitFor(SelectionNotify, event, start + answerTimeout)) return {};
        // A SelectionNotify for another selection, left from an earlier request, is skipped while
        // the same deadline still runs.
        if (event.xselection.selection == clipboard_) break; // an older answer otherwise
    }
    if (event.xselection.property == None) {
        refused = true;
        return {};
    }
    // Property notes from before the answer tell nothing about the transfer.
    XEvent stale;
    while (XCheckTypedWindowEvent(display_, window_, PropertyNotify, &stale)) {
    }

    auto read = [&](Atom& type, std::string& out, bool& tooLarge) {
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length is in 32-bit units, so at most `maxPasteSize` bytes are read; passing True
        // deletes the property, which in an INCR transfer tells the owner to write the next chunk.
        if (XGetWindowProperty(display_, window_, property_, 0, static_cast<long>(maxPasteSize / 4),
                               True, AnyPropertyType, &type, &format, &count, &after,
                               &data) != Success)
            return false;
        // Anything left unread means the value exceeds `maxPasteSize`; such text and anything not
        // in 8-bit format adds nothing.
        tooLarge = after > 0;
        if (data && format == 8 && !tooLarge) {
            if (type == string_)
                out += latin1ToUtf8(data, count);
            else
                out.append(reinterpret_cast<const char*>(data), count);
        }
        if (data) XFree(data);
        return true;
    };

    Atom type = None;
    std::string text;
    bool tooLarge = false;
    if (!read(type, text, tooLarge) || tooLarge) return {};
    if (type != incr_) return text;

    // Incremental: the owner writes chunk after chunk, each after we delete the last;
    // an empty chunk ends the transfer.
    text.clear();
    const double deadline = start + transferTimeout;
    for (;;) {
        XEvent note;
        do {
            // Each chunk must come within `answerTimeout`, and the whole transfer within
            // `transferTimeout` of the start, whichever ends first.
            if (!waitFor(PropertyNotify, note, std::min(deadline, now() + answerTimeout)))
                return {};
        } while (note.xproperty.atom != property_ || note.xproperty.state != PropertyNewValue);
        std::string chunk;
        if (!read(type, chunk, tooLarge)) return {};
        if (chunk.empty()) return text;
        if (tooLarge || text.size() + chunk.size() > maxPasteSize) {
            // Refused: the owner is left to notice the reader went away.
            return {};
        }
        text += chunk;
    }
}

bool X11Clipboard::handleEvent(const XEvent& event) {
    switch (event.type) {
    case SelectionClear:
        if (event.xselectionclear.window != window_ ||
            event.xselectionclear.selection != clipboard_)
            return false;
        // Another client took the selection; from now on requests are refused.
        owned_ = false;
        utf8Text_.reset(); // transfers under way keep their own copy
        latin1Text_.reset();
        return true;
    case SelectionRequest:
        if (event.xselectionrequest.owner != window_) return false;
        answer(event.xselectionrequest);
        return true;
    case PropertyNotify: {
        // A reader deleting the property it was given means it took the last chunk and wants the
        // next.
        if (event.xproperty.state != PropertyDelete) return false;
        for (std::size_t i = 0; i < transfers_.size(); ++i) {
            Transfer& t = transfers_[i];
            if (t.requestor == event.xproperty.window && t.property == event.xproperty.atom) {
                step(t);
                // `step` marks a finished or failed transfer with SIZE_MAX offset.
                if (t.offset == SIZE_MAX)
                    transfers_.erase(transfers_.begin() + static_cast<long>(i));
                return true;
            }
        }
        return false;
    }
    default:
        return false;
    }
}

void X11Clipboard::answer(const XSelectionRequestEvent& request) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // Old clients name no property: the target's name serves.
    Atom property = request.property == None ? request.target : request.property;
    reply.property = None;
    // The reader may be gone by now: errors about its window are not ours.
    X11ErrorTrap trap(display_);
    if (owned_ && utf8Text_ && request.selection == clipboard_ &&
        writeTarget(request.requestor, property, request.target))
        reply.property = property;
    XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display_);
}

bool X11Clipboard::writeTarget(::Window requestor, Atom property, Atom target) {
    // TARGETS answers with the three atoms this side offers, in 32-bit format.
    if (target == targets_) {
        const Atom offered[] = {targets_, utf8_, string_};
        XChangeProperty(display_, requestor, property, atomType_, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 3);
        return true;
    }
    std::shared_ptr<const std::string> data;
    if (target == utf8_) {
        data = utf8Text_;
    } else if (target == string_) {
        // The Latin-1 text is made on first request and kept until `setText` or a SelectionClear
        // resets it.
        if (!latin1Text_)
            latin1Text_ = std::make_shared<const std::string>(utf8ToLatin1(*utf8Text_));
        data = latin1Text_;
    } else {
        return false;
    }
    // Texts up to `chunkSize` bytes go in one property write; larger ones switch to INCR.
    if (data->size() <= chunkSize) {
        XChangeProperty(display_, requestor, property, target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data->data()),
                        static_cast<int>(data->size()));
        return true;
    }
    // Our own event mask on the window would be replaced; we never read from ourselves.
    if (requestor == window_) return false;
    // Too large for one request: announce the size, then a chunk per deleted property.
    // A reader already being served on this property starts over.
    transfers_.erase(std::remove_if(transfers_.begin(), transfers_.end(),
                                    [&](const Transfer& t) {
                                        return t.requestor == requestor && t.property == property;
                                    }),
                     transfers_.end());
    // Listening for property changes on the reader's window is what delivers its PropertyDelete
    // notes to `handleEvent`.
    XSelectInput(display_, requestor, PropertyChangeMask);
    // The INCR property carries the total size as one 32-bit-format item, capped at LONG_MAX.
    long size = static_cast<long>(std::min<std::size_t>(data->size(), LONG_MAX));
    XChangeProperty(display_, requestor, property, incr_, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    // The transfer starts at offset 0; its clock starts now for `expireTransfers`.
    transfers_.push_back({requestor, property, target, std::move(data), 0, now()});
    return true;
}

void X11Clipboard::step(Transfer& t) {
    X11ErrorTrap trap(display_);
    // The `min` keeps `left` at zero rather than wrapping if offset has passed the end.
    std::size_t left = t.data->size() - std::min(t.offset, t.data->size());
    std::size_t n = std::min(left, chunkSize);
    XChangeProperty(display_, t.requestor, t.property, t.type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(t.data->data() + t.offset),
                    static_cast<int>(n));
    // After the last data chunk the next delete brings n == 0, and that empty write ends the
    // transfer for the reader.
    if (n == 0) {
        // The empty chunk ends it.
        XSelectInput(display_, t.requestor, NoEventMask);
        t.offset = SIZE_MAX;
    } else {
        t.offset += n;
        t.lastProgress = now();
    }
    XFlush(display_);
    if (trap.failed()) t.offset = SIZE_MAX; // the reader is gone
}

void X11Clipboard::expireTransfers() {
    if (transfers_.empty()) return;
    double t = now();
    X11ErrorTrap trap(display_);
    for (auto it = transfers_.begin(); it != transfers_.end();) {
        // A transfer whose reader has not taken a chunk for `staleTransfer` seconds is dropped and
        // its window is no longer watched.
        if (t - it->lastProgress > staleTransfer) {
            XSelectInput(display_, it->requestor, NoEventMask);
            it = transfers_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace tessivane::platform::ui
