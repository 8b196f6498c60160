#pragma once
// The system clipboard of an editor window: the X11 CLIPBOARD selection, so that text
// copied in another program pastes into a field and text copied in a field pastes
// elsewhere. ImGui's clipboard functions (Ctrl+C, Ctrl+X, Ctrl+V in any field) end here.
//
// Copying makes the window the selection's owner; while it owns it, the window answers
// other programs' requests (`handleEvent`, from the window's event loop) for TARGETS,
// UTF8_STRING and STRING (Latin-1). Text larger than one chunk goes out incrementally
// (the INCR protocol), one chunk per request of the reader, so the editor never stalls
// on a slow reader; a reader that stops reading is given up after a few seconds.
//
// Pasting asks the owner for the text and waits for the answer, reading incremental
// answers whole; the wait is bounded (an owner that never answers costs at most
// `answerTimeout`, a slow incremental one at most `transferTimeout`), so the host's
// thread is never held for long. Text owned by another editor of this process is read
// directly: that editor runs on the same thread and could not answer meanwhile.
//
// Thread: the editor's thread (the host's UI thread).

#include <X11/Xlib.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tessivane::platform::ui {

class X11Clipboard {
  public:
    static constexpr double answerTimeout = 0.5;           // seconds, for the owner's first answer
    static constexpr double transferTimeout = 3.0;         // seconds, for a whole incremental paste
    static constexpr double staleTransfer = 5.0;           // seconds without progress: given up
    static constexpr std::size_t chunkSize = 64 * 1024;    // bytes per incremental step
    static constexpr std::size_t maxPasteSize = 64u << 20; // larger pastes are refused

    // The window must select PropertyChangeMask (incremental transfers arrive as
    // property changes on it).
    X11Clipboard(Display* display, ::Window window);
    ~X11Clipboard();
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    // Copies: the window owns the clipboard with this text. False when the server gave
    // the selection to nobody.
    bool setText(std::string utf8);
    // Pastes: the clipboard's text as UTF-8, line breaks and tabs turned into spaces (a
    // field is one line; a dump copied over several lines keeps its bytes apart). Empty
    // when nobody owns the clipboard, the owner does not answer in time or offers no text.
    std::string text();
    bool ownsClipboard() const { return owned_; }

    // Selection requests, losing the selection, and the reader's steps of incremental
    // transfers. Returns whether the event was the clipboard's.
    bool handleEvent(const XEvent& event);
    // Gives up transfers whose reader stopped reading.
    void expireTransfers();
    // An incremental transfer is under way (expireTransfers has work to watch).
    bool transferring() const { return !transfers_.empty(); }

  private:
    struct Transfer {
        ::Window requestor;
        Atom property;
        Atom type;
        std::shared_ptr<const std::string> data;
        std::size_t offset;
        double lastProgress;
    };
    void answer(const XSelectionRequestEvent& request);
    bool writeTarget(::Window requestor, Atom property, Atom target);
    void step(Transfer& transfer);
    bool waitFor(int type, XEvent& event, double deadline);
    // The owner's answer as `target`; `refused` when it answered that it has none.
    std::string fetch(Atom target, bool& refused);

    Display* display_;
    ::Window window_;
    Atom clipboard_, targets_, utf8_, string_, incr_, property_, atomType_;
    bool owned_ = false;
    Time ownedSince_ = CurrentTime;
    std::shared_ptr<const std::string> utf8Text_;
    std::shared_ptr<const std::string> latin1Text_;
    std::vector<Transfer> transfers_;
};

} // namespace tessivane::platform::ui
