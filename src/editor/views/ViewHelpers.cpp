/*
 * Implements the shared drawing helpers on ImGui's item API. textLine lays one line out as an item
 * and clips it to a width, and wrappedTextLines calls it once per wrapped line. onTap registers a
 * given frame as a button item without taking layout space. Measured heights are read from view
 * state but written only through posted state changes. WidthLimit narrows the window's right edges
 * for its lifetime and restores them afterwards.
 */
#include "editor/views/ViewHelpers.hpp"

#include "platform/ui/Drawing.hpp"

#include <algorithm>
#include <cmath>

namespace tessivane::editor {

namespace ui = platform::ui;

ImRect textLine(std::string_view text, ImU32 color, float maxWidth) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImVec2 size = ui::textSize(text);
    if (maxWidth > 0 && size.x > maxWidth) size.x = maxWidth;
    ImRect bb(window->DC.CursorPos, window->DC.CursorPos + size);
    ImGui::ItemSize(bb);
    // The line's layout space is already taken by ItemSize, so a clipped-out line still pushes
    // later items down, only without drawing.
    if (!ImGui::ItemAdd(bb, 0)) return bb;
    bool clip = maxWidth > 0;
    if (clip) ImGui::PushClipRect(bb.Min, bb.Max, true);
    ui::drawText(bb.Min, text, color);
    if (clip) ImGui::PopClipRect();
    return bb;
}

void wrappedTextLines(std::string_view text, ImU32 color, float maxWidth) {
    if (maxWidth <= 0) { // no room to wrap in: one line, as textLine draws it
        textLine(text, color);
        return;
    }
    const float lineGap = ImGui::GetStyle().ItemSpacing.y;
    while (true) {
        // The longest start that ends before a space and fits; at least one word.
        std::size_t end = text.size();
        if (ui::textSize(text).x > maxWidth) {
            // No space at all gives npos, and the clamp below turns that into the whole text,
            // clipped. For example, with "ab cd ef" where only "ab cd" fits, end goes 2, then 5,
            // and the loop stops at npos.
            end = text.find(' ');
            for (std::size_t next = end; next != std::string_view::npos;
                 next = text.find(' ', next + 1)) {
                if (ui::textSize(text.substr(0, next)).x > maxWidth) break;
                end = next;
            }
            end = std::min(end, text.size());
        }
        const bool last = end >= text.size();
        // Lines before the last get no vertical gap, so the wrapped block stacks tightly and only
        // its last line is followed by the usual spacing.
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing,
                            ImVec2(ImGui::GetStyle().ItemSpacing.x, last ? lineGap : 0));
        textLine(text.substr(0, end), color, maxWidth);
        ImGui::PopStyleVar();
        if (last) return;
        // This is reached only when end is below the size, so text[end] is the breaking space, and
        // the +1 drops it.
        text.remove_prefix(end + 1);
    }
}

bool onTap(const char* kind, const ImRect& rect) {
    ImGuiID id = ui::nextViewId(kind);
    if (!ImGui::ItemAdd(rect, id)) return false;
    bool hovered = false, held = false;
    return ImGui::ButtonBehavior(rect, id, &hovered, &held);
}

void divider(ImVec2 from, ImVec2 to, ImU32 color, float thickness) {
    ui::drawHairline(from, to, color, thickness);
}

float measuredHeight(ImGuiID id) {
    return ui::viewState<MeasuredHeight>(id).value;
}

void storeMeasuredHeight(ImGuiID id, float height) {
    MeasuredHeight& stored = ui::viewState<MeasuredHeight>(id);
    // Changes under half a point are ignored, so sub-pixel jitter does not post a state change
    // every frame.
    if (std::fabs(stored.value - height) < 0.5f) return;
    ui::postStateChange<MeasuredHeight>(id,
                                        [height](MeasuredHeight& state) { state.value = height; });
}

WidthLimit::WidthLimit(float right)
    : window_(ImGui::GetCurrentWindow()), contentRight_(window_->ContentRegionRect.Max.x),
      workRight_(window_->WorkRect.Max.x) {
    // std::min only ever narrows the edges, and the saved originals are restored exactly by the
    // destructor.
    window_->ContentRegionRect.Max.x = std::min(contentRight_, right);
    window_->WorkRect.Max.x = std::min(workRight_, right);
}

WidthLimit::~WidthLimit() {
    window_->ContentRegionRect.Max.x = contentRight_;
    window_->WorkRect.Max.x = workRight_;
}

ImFont* font(ui::TextStyle style) {
    return ui::Context::current()->fonts().font(style);
}

ImFont* font(ui::TextStyle style, ui::FontWeight weight) {
    return ui::Context::current()->fonts().font(style, weight);
}

} // namespace tessivane::editor
