#pragma once
// "Tap what that tap brought up": after a tap opens a list or a popover, the element to
// choose is the one with the label that was not drawn before, wherever it was drawn; an
// element with the same label at the same place was there already (the value the list
// was opened from, say).
//
// Thread: the editor's thread, like the headless UI it drives.

#include "platform/ui/Context.hpp"

#include <string>
#include <vector>

namespace tessivane::testsupport {

// The first element labelled `label` that is not among `before`; null when there is none.
template <class UI>
const platform::ui::ElementRecord*
appeared(UI& ui, const std::vector<platform::ui::ElementRecord>& before, const std::string& label) {
    for (const auto* e : ui.context().elementsNamed(label)) {
        bool old = false;
        for (const auto& b : before)
            old = old || (b.label == label && b.rect.Min.x == e->rect.Min.x &&
                          b.rect.Min.y == e->rect.Min.y);
        if (!old) return e;
    }
    return nullptr;
}

// Taps that element; false when there is none.
template <class UI>
bool tapAppeared(UI& ui, const std::vector<platform::ui::ElementRecord>& before,
                 const std::string& label) {
    const auto* e = appeared(ui, before, label);
    if (!e) return false;
    ui.click(e->rect.GetCenter());
    return true;
}

} // namespace tessivane::testsupport
