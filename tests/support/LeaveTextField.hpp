#pragma once
// The ways a person leaves a text field they are editing, as rows of a table: Return, a
// click somewhere else, Escape. Each leaves without typing; whether the field commits is
// for the test to check.
//
// Thread: the editor's thread, like the headless UI it drives.

#include "platform/ui/Input.hpp"

#include <imgui.h>

#include <functional>
#include <vector>

namespace tessivane::testsupport {

struct LeaveTextField {
    const char* how;
    std::function<void()> act;
};

// `elsewhere` is a point outside the field and anything it opened.
template <class UI> std::vector<LeaveTextField> waysToLeaveATextField(UI& ui, ImVec2 elsewhere) {
    return {{"Return", [&ui] { ui.key(platform::ui::Key::enter); }},
            {"click elsewhere", [&ui, elsewhere] { ui.click(elsewhere); }},
            {"Escape", [&ui] { ui.key(platform::ui::Key::escape); }}};
}

} // namespace tessivane::testsupport
