#pragma once
// The platform's own spacing, which views ask for by name rather than by number, in
// points. Two paddings are really different: the default padding of a view (the root
// view, the application's notice, a scroll view's content) is twice the standard padding
// of the column inside a popover.

namespace tessivane::platform::ui {

// Around a view given the platform's default padding.
inline constexpr float defaultPadding = 16;
// Around the column of rows inside a popover (a picker's options, a menu's actions).
inline constexpr float popoverColumnPadding = 8;
// Between the views of a stack given the platform's default spacing.
inline constexpr float defaultSpacing = 8;

} // namespace tessivane::platform::ui
