#pragma once
// Plain sizes and insets in points, shared by the toolkit's layout and the editor's
// constants. No drawing library is needed to name them.

namespace tessivane::toolkit {

struct Size {
    float width = 0;
    float height = 0;
    bool operator==(const Size&) const = default;
};

struct EdgeInsets {
    float top = 0;
    float leading = 0;
    float bottom = 0;
    float trailing = 0;
    bool operator==(const EdgeInsets&) const = default;
};

} // namespace tessivane::toolkit
