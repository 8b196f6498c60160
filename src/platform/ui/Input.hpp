#pragma once
// Input events as the window (or a test) delivers them, and the queue that hands them
// to ImGui. ImGui 1.86 samples button and key state once per frame, so a press and its
// release within one frame would be lost: the queue feeds at most one button or key
// change per frame, with the moves, wheel turns and text that came before it.
//
// A button press also never comes in the frame right after another change. ImGui finds
// the window under the pointer from the windows of the frame before, so a press in the
// first frame after a change that closed a popover (a choice's release, Escape) would go
// to the popover that is gone, and the control it covered would never see it.
//
// Thread: the editor's thread.

#include "platform/ui/StandInCharacters.hpp"

#include <imgui.h>

#include <deque>
#include <string>

namespace tessivane::platform::ui {

// Keys beside text; text itself arrives as UTF-8 in an `InputEvent::Kind::text` event.
enum class Key {
    tab,
    left,
    right,
    up,
    down,
    pageUp,
    pageDown,
    home,
    end,
    insert,
    forwardDelete, // Delete
    backspace,
    space,
    enter, // Return
    escape,
    keypadEnter,
    a,
    c,
    v,
    x,
    y,
    z,
    control,
    shift,
    alt,
    super
};

struct InputEvent {
    enum class Kind { mouseMove, mouseLeave, mouseButton, wheel, keyChange, text };
    Kind kind = Kind::mouseMove;
    ImVec2 position{};  // mouseMove
    int button = 0;     // mouseButton: 0 left, 1 right, 2 middle
    bool down = false;  // mouseButton, keyChange
    ImVec2 wheel{};     // wheel: +y scrolls content down (away from the user)
    Key key = Key::tab; // keyChange
    std::string text;   // text, UTF-8

    static InputEvent move(ImVec2 p) {
        InputEvent e;
        e.position = p;
        return e;
    }
    static InputEvent leave() {
        InputEvent e;
        e.kind = Kind::mouseLeave;
        return e;
    }
    static InputEvent mouse(int button, bool down) {
        InputEvent e;
        e.kind = Kind::mouseButton;
        e.button = button;
        e.down = down;
        return e;
    }
    static InputEvent scroll(ImVec2 delta) {
        InputEvent e;
        e.kind = Kind::wheel;
        e.wheel = delta;
        return e;
    }
    static InputEvent keyChange(Key k, bool down) {
        InputEvent e;
        e.kind = Kind::keyChange;
        e.key = k;
        e.down = down;
        return e;
    }
    static InputEvent typed(std::string utf8) {
        InputEvent e;
        e.kind = Kind::text;
        e.text = std::move(utf8);
        return e;
    }
};

class InputQueue {
  public:
    void push(InputEvent event) { events_.push_back(std::move(event)); }
    bool empty() const { return events_.empty(); }
    std::size_t size() const { return events_.size(); }

    // Applies events to `io` up to and including the first button or key change, or up
    // to a button press when the last call applied a change; typed text goes in through
    // `standIns`. Returns whether anything was applied.
    bool feed(ImGuiIO& io, StandInCharacters& standIns);

    // Sets io.KeyMap so that ImGui's keys index `io.KeysDown` by our `Key` values.
    static void installKeyMap(ImGuiIO& io);

  private:
    std::deque<InputEvent> events_;
    bool changedLastFrame_ = false; // the last feed applied a button or key change
};

} // namespace tessivane::platform::ui
