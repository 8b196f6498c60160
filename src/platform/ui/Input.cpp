#include "platform/ui/Input.hpp"

namespace tessivane::platform::ui {

void InputQueue::installKeyMap(ImGuiIO& io) {
    const std::pair<ImGuiKey_, Key> pairs[] = {
        {ImGuiKey_Tab, Key::Tab},
        {ImGuiKey_LeftArrow, Key::Left},
        {ImGuiKey_RightArrow, Key::Right},
        {ImGuiKey_UpArrow, Key::Up},
        {ImGuiKey_DownArrow, Key::Down},
        {ImGuiKey_PageUp, Key::PageUp},
        {ImGuiKey_PageDown, Key::PageDown},
        {ImGuiKey_Home, Key::Home},
        {ImGuiKey_End, Key::End},
        {ImGuiKey_Insert, Key::Insert},
        {ImGuiKey_Delete, Key::Delete},
        {ImGuiKey_Backspace, Key::Backspace},
        {ImGuiKey_Space, Key::Space},
        {ImGuiKey_Enter, Key::Return},
        {ImGuiKey_Escape, Key::Escape},
        {ImGuiKey_KeyPadEnter, Key::KeypadEnter},
        {ImGuiKey_A, Key::A},
        {ImGuiKey_C, Key::C},
        {ImGuiKey_V, Key::V},
        {ImGuiKey_X, Key::X},
        {ImGuiKey_Y, Key::Y},
        {ImGuiKey_Z, Key::Z},
    };
    for (auto [imguiKey, key] : pairs)
        io.KeyMap[imguiKey] = static_cast<int>(key);
}

bool InputQueue::feed(ImGuiIO& io) {
    bool applied = false;
    while (!events_.empty()) {
        InputEvent e = std::move(events_.front());
        events_.pop_front();
        applied = true;
        switch (e.kind) {
        case InputEvent::Kind::MouseMove:
            io.MousePos = e.position;
            break;
        case InputEvent::Kind::MouseLeave:
            io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
            break;
        case InputEvent::Kind::Wheel:
            io.MouseWheel += e.wheel.y;
            io.MouseWheelH += e.wheel.x;
            break;
        case InputEvent::Kind::Text:
            io.AddInputCharactersUTF8(e.text.c_str());
            break;
        case InputEvent::Kind::MouseButton:
            if (e.button >= 0 && e.button < 5) {
                if (io.MouseDown[e.button] == e.down) break; // a repeat changes nothing
                io.MouseDown[e.button] = e.down;
                return true;
            }
            break;
        case InputEvent::Kind::KeyChange: {
            switch (e.key) {
            case Key::Control:
                io.KeyCtrl = e.down;
                break;
            case Key::Shift:
                io.KeyShift = e.down;
                break;
            case Key::Alt:
                io.KeyAlt = e.down;
                break;
            case Key::Super:
                io.KeySuper = e.down;
                break;
            default:
                break;
            }
            bool& slot = io.KeysDown[static_cast<int>(e.key)];
            // A held key repeats as presses; each one needs its own frame.
            slot = e.down;
            return true;
        }
        }
    }
    return applied;
}

} // namespace tessivane::platform::ui
