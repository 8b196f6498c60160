#pragma once
// Spacing values that several editor views share.

#include "toolkit/Geometry.hpp"

namespace tessivane::editor {

// Gap between neighbours (6) and between wrapped lines (4) of every field row; always
// used with rows sized to their content.
inline constexpr toolkit::Size wrappingHStackSpacing{6, 4};

// The padding that a rule row gives the controls inside it.
inline constexpr toolkit::EdgeInsets ruleRowPadding{0, 4, 0, 4};

} // namespace tessivane::editor
