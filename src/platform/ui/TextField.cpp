#include "platform/ui/TextField.hpp"

#include "platform/ui/Context.hpp"

#include <imgui_stdlib.h>

namespace tessivane::platform::ui {

namespace {

struct Chain {
    StandInCharacters* standIns;
    ImGuiInputTextCallback callback;
    void* userData;
    bool callerFilters; // the caller asked for the character filter too
};

int forward(ImGuiInputTextCallbackData* data) {
    auto* chain = static_cast<Chain*>(data->UserData);
    if (data->EventFlag == ImGuiInputTextFlags_CallbackCharFilter) {
        if (chain->standIns->filterTyped(*data)) return 1;
        if (!chain->callerFilters) return 0;
    }
    if (!chain->callback) return 0;
    data->UserData = chain->userData;
    return chain->callback(data);
}

} // namespace

bool textField(const char* label, const char* hint, std::string& field, ImGuiInputTextFlags flags,
               ImGuiInputTextCallback callback, void* userData) {
    // A filter the caller asks for runs after ours, on the stand-ins.
    Chain chain{&Context::current()->standIns(), callback, userData,
                (flags & ImGuiInputTextFlags_CallbackCharFilter) != 0};
    return ImGui::InputTextWithHint(
        label, hint, &field, flags | ImGuiInputTextFlags_CallbackCharFilter, forward, &chain);
}

} // namespace tessivane::platform::ui
