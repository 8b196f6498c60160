#pragma once
// A framed text button: the caption in the primary colour, over a rounded rectangle
// (radius 5) filled with the background colour, brighter while hovered, and outlined
// in the secondary colour.
//
//   inputColor(palette().secondaryText, [&] { MyTextButton("Send", [&] { send(); }); });
//
// Editor's thread, inside a frame.

#include <functional>
#include <string>

namespace tessivane::toolkit {

inline constexpr float textButtonPaddingV = 1;
inline constexpr float textButtonPaddingH = 10;
inline constexpr float textButtonCornerRadius = 5;

// Returns whether it was tapped in this frame (after calling `action`).
bool MyTextButton(const std::string& label, const std::function<void()>& action);

} // namespace tessivane::toolkit
