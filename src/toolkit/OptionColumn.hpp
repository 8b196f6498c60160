#pragma once
// The scrolling column of options inside a popover, shared by the picker's list and the
// text input's presets: one row per label, hover-highlighted, chosen by a click.

#include "platform/ui/ScrollView.hpp"

#include <string>
#include <vector>

namespace tessivane::toolkit {

struct OptionColumnStyle {
    float rowPadding;    // around each label
    float columnPadding; // around the whole column
    float maxHeight;     // the column scrolls beyond this
};

// Draws the column; returns the index of the row clicked in this frame, or -1.
// `selected` (one flag per label, may be null) underlines rows; `scroll` (may be null)
// scrolls the row it asks for to the centre; `scrollToTop` resets the scroll first.
int OptionColumn(const char* id, const std::vector<const std::string*>& labels,
                 const std::vector<char>* selected, const OptionColumnStyle& style,
                 platform::ui::ScrollRequest* scroll = nullptr, bool scrollToTop = false);

} // namespace tessivane::toolkit
