/*
 * Holds the non-template parts of the log panel: its collapsed height, its stored collapsed flag
 * and the tappable icon.
 */
#include "editor/views/EventLogViews.hpp"

#include "platform/ui/Drawing.hpp"

namespace tessivane::editor {

namespace ui = platform::ui;

float collapsedLoggerHeight() {
    // Tall enough for either the text line or the expand icon.
    return std::max(ImGui::GetTextLineHeight(), ui::imageNaturalSize("icon-arrow-up").y);
}

bool loggerCollapsed() {
    bool* collapsed = ui::Context::current()->existingViewState<bool>(loggerId());
    // With no stored state yet, it reports collapsed, matching the default that InOutLogger first
    // stores.
    return collapsed ? *collapsed : true;
}

void Entry(const std::string& text) {
    textLine(text, ui::foregroundColor());
}

namespace detail {
bool tappableIcon(const char* name, toolkit::MyRGB color) {
    bool tapped = false;
    toolkit::highlight(toolkit::HighlightStyle(color), [&] {
        ImRect frame = ui::Image(name);
        tapped = onTap(name, frame);
    });
    return tapped;
}
} // namespace detail

} // namespace tessivane::editor
