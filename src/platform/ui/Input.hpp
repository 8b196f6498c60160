#pragma once
// Input events as the window (or a test) delivers them, and the queue that hands them
// to ImGui. ImGui 1.86 samples button and key state once per frame, so a press and its
// release within one frame would be lost: the queue feeds at most one button or key
// change per frame, with the moves, wheel turns and text that came before it.
//
// Thread: the editor's thread.

#include <imgui.h>

#include <deque>
#include <string>

namespace tessivane::platform::ui {

// Keys beside text; text itself arrives as UTF-8 in `InputEvent::Text`.
enum class Key {
    Tab,
    Left,
    Right,
    Up,
    Down,
    PageUp,
    PageDown,
    Home,
    End,
    Insert,
    Delete,
    Backspace,
    Space,
    Return,
    Escape,
    KeypadEnter,
    A,
    C,
    V,
    X,
    Y,
    Z,
    Control,
    Shift,
    Alt,
    Super
};

struct InputEvent {
    enum class Kind { MouseMove, MouseLeave, MouseButton, Wheel, KeyChange, Text };
    Kind kind = Kind::MouseMove;
    ImVec2 position{};  // MouseMove
    int button = 0;     // MouseButton: 0 left, 1 right, 2 middle
    bool down = false;  // MouseButton, KeyChange
    ImVec2 wheel{};     // Wheel: +y scrolls content down (away from the user)
    Key key = Key::Tab; // KeyChange
    std::string text;   // Text, UTF-8

    static InputEvent move(ImVec2 p) {
        InputEvent e;
        e.position = p;
        return e;
    }
    static InputEvent leave() {
        InputEvent e;
        e.kind = Kind::MouseLeave;
        return e;
    }
    static InputEvent mouse(int button, bool down) {
        InputEvent e;
        e.kind = Kind::MouseButton;
        e.button = button;
        e.down = down;
        return e;
    }
    static InputEvent scroll(ImVec2 delta) {
        InputEvent e;
        e.kind = Kind::Wheel;
        e.wheel = delta;
        return e;
    }
    static InputEvent keyChange(Key k, bool down) {
        InputEvent e;
        e.kind = Kind::KeyChange;
        e.key = k;
        e.down = down;
        return e;
    }
    static InputEvent typed(std::string utf8) {
        InputEvent e;
        e.kind = Kind::Text;
        e.text = std::move(utf8);
        return e;
    }
};

class InputQueue {
  public:
    void push(InputEvent event) { events_.push_back(std::move(event)); }
    bool empty() const { return events_.empty(); }
    std::size_t size() const { return events_.size(); }

    // Applies events to `io` up to and including the first button or key change.
    // Returns whether anything was applied.
    bool feed(ImGuiIO& io);

    // Sets io.KeyMap so that ImGui's keys index `io.KeysDown` by our `Key` values.
    static void installKeyMap(ImGuiIO& io);

  private:
    std::deque<InputEvent> events_;
};

} // namespace tessivane::platform::ui
