#pragma once
// The palette's sixteen colours in the order they are declared, background first: the
// order the toolkit gallery draws its swatches in and the tests check them in.

#include "toolkit/Palette.hpp"

#include <array>

namespace tessivane::testsupport {

// A colour added to the palette must be added here too.
static_assert(sizeof(toolkit::Palette) == 16 * sizeof(toolkit::MyRGB));

inline std::array<toolkit::MyRGB, 16> paletteColors(const toolkit::Palette& p) {
    return {p.background,      p.primaryText,
            p.secondaryText,   p.borders,
            p.typeInput,       p.typeInputSecondaryColor,
            p.channelInput,    p.channelInputSecondaryColor,
            p.midi2dByteInput, p.midi2dByteInputSecondaryColor,
            p.midi3dByteInput, p.midi3dByteInputSecondaryColor,
            p.triggerInput,    p.triggerInputSecondaryColor,
            p.delayInput,      p.delayInputSecondaryColor};
}

} // namespace tessivane::testsupport
