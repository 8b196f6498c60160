#pragma once
// ImGui's single-line text field, for text in stand-ins (StandInCharacters): `field`
// holds the text as the field shows it, a stand-in in place of each character that
// ImGui's 16-bit characters cannot hold, and the current context's
// `standIns().fromField(field)` is the text itself; `standIns().beginField(text)` makes
// the field's text when editing begins. Characters typed beyond those 16 bits reach the
// field as their stand-ins; pastes and copies pass through the context's clipboard,
// which trades them as well. `callback` gets every event that `flags` asks for.
//
//   if (opening) state.field = context.standIns().beginField(name);
//   if (textField("##name", "Name", state.field))
//   commit(context.standIns().fromField(state.field));
//
// Thread: the editor's thread, inside a frame.

#include <imgui.h>

#include <string>

namespace tessivane::platform::ui {

bool textField(const char* label, const char* hint, std::string& field,
               ImGuiInputTextFlags flags = 0, ImGuiInputTextCallback callback = nullptr,
               void* userData = nullptr);

} // namespace tessivane::platform::ui
