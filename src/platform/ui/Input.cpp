/*
 * Translates queued window input into ImGui's per-frame input state, one button or key change per
 * frame. `installKeyMap` must run before `feed`, so that the `Key` values `feed` writes into
 * `io.KeysDown` line up with ImGui's key lookups. `changedLastFrame_` is carried from one `feed`
 * call to the next: a change sets it, and the next call reads and clears it.
 */
#include "platform/ui/Input.hpp"

#include <utility>

namespace tessivane::platform::ui {

void InputQueue::installKeyMap(ImGuiIO& io) {
    const std::pair<ImGuiKey_, Key> pairs[] = {
        {ImGuiKey_Tab, Key::tab},
        {ImGuiKey_LeftArrow, Key::left},
        {ImGuiKey_RightArrow, Key::right},
        {ImGuiKey_UpArrow, Key::up},
        {ImGuiKey_DownArrow, Key::down},
        {ImGuiKey_PageUp, Key::pageUp},
        {ImGuiKey_PageDown, Key::pageDown},
        {ImGuiKey_Home, Key::home},
        {ImGuiKey_End, Key::end},
        {ImGuiKey_Insert, Key::insert},
        {ImGuiKey_Delete, Key::forwardDelete},
        {ImGuiKey_Backspace, Key::backspace},
        {ImGuiKey_Space, Key::space},
        {ImGuiKey_Enter, Key::enter},
        {ImGuiKey_Escape, Key::escape},
        {ImGuiKey_KeyPadEnter, Key::keypadEnter},
        {ImGuiKey_A, Key::a},
        {ImGuiKey_C, Key::c},
        {ImGuiKey_V, Key::v},
        {ImGuiKey_X, Key::x},
        {ImGuiKey_Y, Key::y},
        {ImGuiKey_Z, Key::z},
    };
    // Modifier keys have no entry here because ImGui reads them from `KeyCtrl`, `KeyShift`,
    // `KeyAlt` and `KeySuper`.
    for (auto [imguiKey, key] : pairs)
        io.KeyMap[imguiKey] = static_cast<int>(key);
}

bool InputQueue::feed(ImGuiIO& io, StandInCharacters& standIns) {
    bool applied = false;
    // The flag is read and cleared in one step, so a held-back press waits exactly one call.
    const bool afterChange = std::exchange(changedLastFrame_, false);
    while (!events_.empty()) {
        const InputEvent& next = events_.front();
        // A press waits one frame after a change, until the windows are those it sees.
        if (afterChange && next.kind == InputEvent::Kind::mouseButton && next.down &&
            next.button >= 0 && next.button < 5 && !io.MouseDown[next.button])
            return applied;
        // The event is taken only after the check above, so a held-back press stays at the front
        // of the queue.
        InputEvent e = std::move(events_.front());
        events_.pop_front();
        applied = true;
        switch (e.kind) {
        case InputEvent::Kind::mouseMove:
            io.MousePos = e.position;
            break;
        case InputEvent::Kind::mouseLeave:
            io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
            break;
        case InputEvent::Kind::wheel:
            // Wheel turns add up, so several turns queued before a change all land in one frame.
            io.MouseWheel += e.wheel.y;
            io.MouseWheelH += e.wheel.x;
            break;
        case InputEvent::Kind::text:
            standIns.pushTyped(e.text, io);
            break;
        case InputEvent::Kind::mouseButton:
            // Buttons outside the five slots of `io.MouseDown` are consumed and do nothing.
            if (e.button >= 0 && e.button < 5) {
                if (io.MouseDown[e.button] == e.down) break; // a repeat changes nothing
                io.MouseDown[e.button] = e.down;
                changedLastFrame_ = true;
                return true;
            }
            break;
        case InputEvent::Kind::keyChange: {
            switch (e.key) {
            case Key::control:
                io.KeyCtrl = e.down;
                break;
            case Key::shift:
                io.KeyShift = e.down;
                break;
            case Key::alt:
                io.KeyAlt = e.down;
                break;
            case Key::super:
                io.KeySuper = e.down;
                break;
            default:
                break;
            }
            // The slot index is the enum value: Key::escape is 14. Modifiers land here as well as
            // in their flags.
            bool& slot = io.KeysDown[static_cast<int>(e.key)];
            // A held key repeats as presses; each one needs its own frame.
            slot = e.down;
            changedLastFrame_ = true;
            return true;
        }
        }
    }
    // This is false only when the queue was empty or a press at its front was held back.
    return applied;
}

} // namespace tessivane::platform::ui
