#pragma once
// A button showing one image of the catalogue, in the environment's primary colour,
// brighter while hovered. Its frame is at least 16 points high and all of it takes taps,
// transparent parts included.
//
//   MyIconButton("icon-import", [&] { importRules(); });
//
// Editor's thread, inside a frame.

#include <functional>
#include <string>
#include <string_view>

namespace tessivane::toolkit {

// An image of the catalogue at a scale.
struct IconImage {
    std::string name;
    float scale = 1.0f;
    IconImage(const char* n, float s = 1.0f) : name(n), scale(s) {}
    IconImage(std::string n, float s = 1.0f) : name(std::move(n)), scale(s) {}
};

inline constexpr float iconButtonMinimumHeight = 16;

// Returns whether it was tapped in this frame (after calling `action`).
bool MyIconButton(const IconImage& icon, const std::function<void()>& action);

} // namespace tessivane::toolkit
