// The system clipboard under Xvfb, against another program: a small X client of its own
// on a thread of the test, as a text editor or terminal would be. Paste from it (whole,
// incremental, from an owner that never answers), copy to it (each target, incremental,
// a reader that goes away), and between two editors of one process.

#include "platform/ui/TextField.hpp"
#include "platform/ui/Window.hpp"
#include "support/Xvfb.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <functional>
#include <thread>

namespace tessivane::platform::ui {
namespace {

// The other program runs on a thread of this process beside the editor: Xlib must lock
// its shared state, which it does only when told before its first call.
const bool xlibThreads = XInitThreads() != 0;

// Another program on the same X server, driven from its own thread.
class OtherProgram {
  public:
    explicit OtherProgram(const std::string& display) {
        d_ = XOpenDisplay(display.c_str());
        if (!d_) return;
        // The window is never mapped. It is both the clipboard owner in serve and the requestor
        // whose property receives answers in read. Selecting PropertyChangeMask on it lets read
        // see each new chunk of an incremental answer.
        w_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 10, 10, 0, 0, 0);
        XSelectInput(d_, w_, PropertyChangeMask);
        clipboard_ = XInternAtom(d_, "CLIPBOARD", False);
        targets_ = XInternAtom(d_, "TARGETS", False);
        utf8_ = XInternAtom(d_, "UTF8_STRING", False);
        incr_ = XInternAtom(d_, "INCR", False);
        property_ = XInternAtom(d_, "OTHER_PROGRAM", False);
        // The round trip makes the window and atoms exist on the server before another thread
        // calls serve or read on this connection.
        XSync(d_, False);
    }
    ~OtherProgram() {
        if (d_) XCloseDisplay(d_);
    }
    bool ok() const { return d_ != nullptr; }

    // Owns the clipboard and answers requests until `stop`; text larger than `chunk`
    // goes out incrementally. With `answers` false it owns it and never answers.
    void serve(const std::string& text, std::size_t chunk, bool answers,
               const std::atomic<bool>& stop, std::atomic<bool>& owning) {
        // Ownership is taken with CurrentTime. The sync and owner check show whether it worked,
        // and Serving's constructor waits on the flag.
        XSetSelectionOwner(d_, clipboard_, w_, CurrentTime);
        XSync(d_, False);
        owning = XGetSelectionOwner(d_, clipboard_) == w_;
        ::Window incrRequestor = 0;
        Atom incrProperty = None;
        std::size_t offset = 0;
        while (!stop) {
            XEvent e;
            // The 20 ms wait bounds how long a set stop goes unseen.
            if (!next(e, 20)) continue;
            if (e.type == SelectionRequest && answers) {
                const XSelectionRequestEvent& r = e.xselectionrequest;
                // The reply echoes the request. Its property is cleared further down when the
                // target is refused.
                XSelectionEvent reply{SelectionNotify, 0,        True,       d_,    r.requestor,
                                      r.selection,     r.target, r.property, r.time};
                // Two atoms at format 32, which Xlib takes as an array of long, the type Atom is.
                if (r.target == targets_) {
                    Atom offered[] = {targets_, utf8_};
                    XChangeProperty(d_, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                                    reinterpret_cast<unsigned char*>(offered), 2);
                } else if (r.target == utf8_ && text.size() <= chunk) {
                    XChangeProperty(d_, r.requestor, r.property, utf8_, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(text.data()),
                                    static_cast<int>(text.size()));
                } else if (r.target == utf8_) {
                    // Deletions of the requestor's property must reach this connection, since each
                    // one asks for the next chunk.
                    XSelectInput(d_, r.requestor, PropertyChangeMask);
                    long size = static_cast<long>(text.size());
                    // The INCR marker carries the total size as one 32-bit item.
                    XChangeProperty(d_, r.requestor, r.property, incr_, 32, PropModeReplace,
                                    reinterpret_cast<unsigned char*>(&size), 1);
                    incrRequestor = r.requestor;
                    incrProperty = r.property;
                    offset = 0;
                } else {
                    // A reply without a property tells the reader the conversion failed, which
                    // read reports as "(refused)".
                    reply.property = None;
                }
                // With mask 0 the event goes to the client that created the requestor window.
                XSendEvent(d_, r.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
                XFlush(d_);
            } else if (e.type == PropertyNotify && e.xproperty.window == incrRequestor &&
                       e.xproperty.atom == incrProperty && e.xproperty.state == PropertyDelete) {
                // Each deletion by the reader gets the next slice. For example, dump(1 << 20) is
                // 3145733 bytes; with 64 KiB chunks that is 48 full slices, then 5 bytes, then a
                // zero-length write that marks the end.
                std::size_t n = std::min(chunk, text.size() - offset);
                XChangeProperty(d_, incrRequestor, incrProperty, utf8_, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text.data() + offset),
                                static_cast<int>(n));
                offset += n;
                // After the empty chunk, later deletions on that window are ignored.
                if (n == 0) incrRequestor = 0;
                XFlush(d_);
            }
        }
    }

    // Reads the clipboard as `target` ("TARGETS" gives the atom names, one per line).
    // With `quitAfterChunks` it stops reading an incremental answer after that many chunks.
    std::string read(const char* targetName, int quitAfterChunks = INT_MAX) {
        Atom target = XInternAtom(d_, targetName, False);
        // The answer lands in property_ on this program's own window.
        XConvertSelection(d_, clipboard_, target, property_, w_, CurrentTime);
        XFlush(d_);
        XEvent e;
        // Other events, such as property changes on w_, are skipped while waiting for the
        // notification, for up to 5 s.
        do {
            if (!next(e, 5000)) return "(no answer)";
        } while (e.type != SelectionNotify);
        if (e.xselection.property == None) return "(refused)";
        Atom type;
        // Reading deletes the property. In an incremental answer, that deletion is what tells the
        // owner to send more.
        std::string first = take(type);
        // A TARGETS answer becomes newline-joined names, e.g. "TARGETS\nUTF8_STRING\nSTRING\n".
        if (type == XA_ATOM) {
            std::string names;
            auto* atoms = reinterpret_cast<const Atom*>(first.data());
            for (std::size_t i = 0; i < first.size() / sizeof(Atom); ++i) {
                char* name = XGetAtomName(d_, atoms[i]);
                names += std::string(name) + "\n";
                XFree(name);
            }
            return names;
        }
        if (type != incr_) return first;
        std::string text;
        // With quitAfterChunks set to 2, two chunks are taken and the loop returns without waiting
        // for the rest.
        for (int chunks = 0;; ++chunks) {
            if (chunks == quitAfterChunks) return text;
            // Only a new value of property_ is a chunk. The deletions that take itself causes are
            // passed over.
            do {
                if (!next(e, 5000)) return "(stalled)";
            } while (!(e.type == PropertyNotify && e.xproperty.atom == property_ &&
                       e.xproperty.state == PropertyNewValue));
            std::string chunk = take(type);
            // A zero-length chunk ends the transfer.
            if (chunk.empty()) return text;
            text += chunk;
        }
    }

  private:
    // XPending flushes output and checks the queue. The socket is polled in 5 ms steps until the
    // deadline, and a timeout consumes no event.
    bool next(XEvent& e, int timeoutMs) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!XPending(d_)) {
            if (std::chrono::steady_clock::now() > end) return false;
            pollfd p{ConnectionNumber(d_), POLLIN, 0};
            poll(&p, 1, 5);
        }
        XNextEvent(d_, &e);
        return true;
    }
    // The whole property is fetched in one request and deleted. If the property is absent, out
    // stays empty.
    std::string take(Atom& type) {
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        XGetWindowProperty(d_, w_, property_, 0, LONG_MAX / 4, True, AnyPropertyType, &type,
                           &format, &count, &after, &data);
        std::string out;
        if (data) {
            // Xlib returns format 32 items as long, so two atoms take 16 bytes where long is 8.
            std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
            out.assign(reinterpret_cast<const char*>(data), count * unit);
            XFree(data);
        }
        return out;
    }

    Display* d_ = nullptr;
    ::Window w_ = 0;
    Atom clipboard_ = None, targets_ = None, utf8_ = None, incr_ = None, property_ = None;
};

// Each test gets one window whose text field edits `field`, and is skipped without Xvfb.
struct Clipboard : testsupport::XvfbSuite {
    std::unique_ptr<Window> window;
    std::string field;
    bool focused = false;

    void SetUp() override {
        if (!serverUp)
            GTEST_SKIP() << "Xvfb is not available; install it with scripts/install-deps";
        window = open(&field);
    }
    // A null `text` gives a window that draws nothing. `focused` is shared by every window of the
    // fixture.
    std::unique_ptr<Window> open(std::string* text) {
        WindowOptions o;
        o.display = server->display();
        o.width = 300;
        o.height = 80;
        std::string error;
        auto w = Window::create(
            o,
            [this, text] {
                if (!text) return;
                // Focus is asked for on the first frame only, so the field is not refocused every
                // frame.
                if (!focused) ImGui::SetKeyboardFocusHere();
                focused = true;
                textField("##field", "", *text);
            },
            &error);
        EXPECT_TRUE(w) << error;
        return w;
    }
    void settle() {
        for (int i = 0; i < 10; ++i)
            window->idle();
    }
    // Runs the editor's idle steps until `done` (bounded).
    void idleUntil(const std::function<bool()>& done) {
        // The loop is bounded at 2000 steps of at least 2 ms each, so it waits at least about 4 s
        // before giving up.
        for (int i = 0; i < 2000 && !done(); ++i) {
            window->idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void keys(std::initializer_list<std::pair<Key, bool>> changes) {
        for (auto [k, down] : changes)
            window->context().input().push(InputEvent::keyChange(k, down));
        // Events are only consumed while the editor idles. The extra step follows once the queue
        // is empty.
        idleUntil([&] { return window->context().input().empty(); });
        window->idle();
    }
    std::string paste() {
        window->context().makeCurrent();
        ImGuiIO& io = ImGui::GetIO();
        // The clipboard getter is called directly in this window's context, without any key
        // presses.
        return io.GetClipboardTextFn(io.ClipboardUserData);
    }
    void copy(const std::string& text) {
        window->context().makeCurrent();
        ImGuiIO& io = ImGui::GetIO();
        io.SetClipboardTextFn(io.ClipboardUserData, text.c_str());
    }
};

// The other program owns the clipboard on its thread for the scope of the object.
struct Serving {
    OtherProgram program;
    std::atomic<bool> stop{false}, owning{false};
    std::thread thread;
    // `program` is built before the thread starts in the body. The thread uses `stop` and
    // `owning`, which are declared ahead of it.
    Serving(const std::string& display, std::string text, std::size_t chunk, bool answers)
        : program(display) {
        thread = std::thread([this, text = std::move(text), chunk, answers] {
            program.serve(text, chunk, answers, stop, owning);
        });
        // The constructor waits up to about 1 s for ownership; tests assert `owning` afterwards.
        for (int i = 0; i < 500 && !owning; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~Serving() {
        // serve sees stop within about 20 ms, so the join does not hang.
        stop = true;
        thread.join();
    }
};

// Builds a hex dump of 2 + 3·bytes + 3 characters. For example, dump(2) is "F0 00 07 F7", since
// 0·7 % 128 = 0 and 1·7 % 128 = 7.
std::string dump(std::size_t bytes) {
    static const char hex[] = "0123456789ABCDEF";
    std::string text = "F0";
    for (std::size_t i = 0; i < bytes; ++i) {
        auto b = static_cast<unsigned>(i * 7 % 128);
        text += ' ';
        text += hex[b >> 4];
        text += hex[b & 15];
    }
    return text + " F7";
}

TEST_F(Clipboard, CtrlVPastesWhatAnotherProgramCopiedOnOneLine) {
    ASSERT_TRUE(window);
    // The chunk is larger than the text, so the answer comes whole. The expectation shows both
    // "\n" and "\r\n" becoming single spaces.
    Serving other(server->display(), "F0 7E 7F\n09 01\r\nF7 \u0416\u0443\u043a \U0001F3B9", 1 << 20,
                  true);
    ASSERT_TRUE(other.owning);
    settle(); // the field takes the focus
    keys({{Key::control, true}, {Key::v, true}, {Key::v, false}, {Key::control, false}});
    EXPECT_EQ(window->context().standIns().fromField(field),
              "F0 7E 7F 09 01 F7 \u0416\u0443\u043a \U0001F3B9");
}

TEST_F(Clipboard, AMegabyteDumpPastesWholeThroughIncrementalTransfer) {
    ASSERT_TRUE(window);
    const std::string text = dump(1 << 20);
    // 64 KiB chunks force the incremental path for the 3145733-byte dump.
    Serving other(server->display(), text, 64 * 1024, true);
    ASSERT_TRUE(other.owning);
    std::string pasted = paste();
    EXPECT_EQ(pasted.size(), text.size());
    EXPECT_TRUE(pasted == text);
}

TEST_F(Clipboard, AnOwnerThatNeverAnswersGivesAnEmptyPasteAndTheEditorGoesOn) {
    ASSERT_TRUE(window);
    // This owner holds the clipboard but ignores requests, so the paste must give up rather than
    // hang the editor.
    Serving other(server->display(), "never", 1024, false);
    ASSERT_TRUE(other.owning);
    field = "kept";
    keys({{Key::control, true}, {Key::v, true}, {Key::v, false}, {Key::control, false}});
    EXPECT_EQ(field, "kept");
    EXPECT_EQ(paste(), "");
}

TEST_F(Clipboard, TextCopiedInAFieldPastesInAnotherProgramAsEachTarget) {
    ASSERT_TRUE(window);
    field = window->context().standIns().beginField("Ch \u266F \u00e9 \u0416 \U0001F3B9");
    settle();
    keys({{Key::control, true},
          {Key::a, true},
          {Key::a, false},
          {Key::c, true},
          {Key::c, false},
          {Key::control, false}});
    // Reading runs on a thread because the editor only answers while the test thread idles it.
    OtherProgram other(server->display());
    ASSERT_TRUE(other.ok());
    std::string targets, utf8, latin1, unknown;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        targets = other.read("TARGETS");
        utf8 = other.read("UTF8_STRING");
        latin1 = other.read("STRING");
        unknown = other.read("image/png");
        done = true;
    });
    idleUntil([&] { return done.load(); });
    reader.join();
    EXPECT_EQ(targets, "TARGETS\nUTF8_STRING\nSTRING\n");
    EXPECT_EQ(utf8, "Ch \u266F \u00e9 \u0416 \U0001F3B9");
    // Characters outside Latin-1 become '?', and é is the single byte 0xE9.
    EXPECT_EQ(latin1, "Ch ? \xe9 ? ?");
    EXPECT_EQ(unknown, "(refused)");
}

TEST_F(Clipboard, LargeCopiesGoOutInChunksAndAReaderThatLeavesIsForgotten) {
    ASSERT_TRUE(window);
    const std::string text = dump(1 << 20);
    copy(text);
    std::string quitter, whole;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        {
            // This reader closes its connection mid-transfer. The later full read shows the editor
            // still answers a new reader.
            OtherProgram leaving(server->display());
            quitter = leaving.read("UTF8_STRING", 2); // reads two chunks, then closes
        }
        OtherProgram staying(server->display());
        whole = staying.read("UTF8_STRING");
        done = true;
    });
    idleUntil([&] { return done.load(); });
    reader.join();
    // The test expects the editor's chunks to be 64 KiB.
    EXPECT_EQ(quitter.size(), 2 * 64 * 1024u);
    EXPECT_EQ(whole.size(), text.size());
    EXPECT_TRUE(whole == text);
}

TEST_F(Clipboard, TwoEditorsOfOneProcessShareTheClipboard) {
    ASSERT_TRUE(window);
    // The second window has no field, only its own context and clipboard handlers.
    auto second = open(nullptr);
    ASSERT_TRUE(second);
    second->context().makeCurrent();
    ImGui::GetIO().SetClipboardTextFn(ImGui::GetIO().ClipboardUserData, "from the second");
    // The first editor reads it at once: the second cannot answer while this one waits.
    EXPECT_EQ(paste(), "from the second");
    // Copying in the first and reading in the second checks the other direction.
    copy("from the first");
    second->context().makeCurrent();
    EXPECT_STREQ(ImGui::GetIO().GetClipboardTextFn(ImGui::GetIO().ClipboardUserData),
                 "from the first");
}

} // namespace
} // namespace tessivane::platform::ui
