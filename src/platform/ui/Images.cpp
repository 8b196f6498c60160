/*
 * Draws the editor's named images as stroked and filled vector shapes through an ImGui draw list.
 * drawImage builds a Pen from the target rectangle, the image's natural size as its grid and one
 * colour, then drawNamed picks the shapes by name; a name it does not know draws nothing. Image
 * reserves the natural size times the scale at the cursor, draws there in the foreground colour
 * and records the element. hasImage keeps its own list of names, which must match drawNamed's
 * branches.
 */
#include "platform/ui/Images.hpp"

#include "platform/ui/Context.hpp"
#include "platform/ui/Drawing.hpp"

#include <string>

namespace tessivane::platform::ui {

namespace {

// Icons are drawn on a 16 × 16 grid, scaled to the target rectangle.
struct Pen {
    ImDrawList* list;
    ImRect rect;
    // The image's natural size, so the logo's coordinates are on a 500 × 300 grid and the icons'
    // on 16 × 16.
    ImVec2 grid;
    ImU32 color;
    // The mean of the horizontal and vertical factors, so stroke widths and radii stay balanced
    // when the rectangle's shape differs from the grid's: a 32 × 32 rectangle on a 16 grid gives
    // 2, and a 1.5 stroke becomes 3 pixels.
    float scale() const { return (rect.GetWidth() / grid.x + rect.GetHeight() / grid.y) * 0.5f; }
    // Maps grid units into the rectangle: with Min (10, 20), a size of 32 × 32 and a 16 grid, (8,
    // 1.5) becomes (26, 23).
    ImVec2 p(float x, float y) const {
        return ImVec2(rect.Min.x + x * rect.GetWidth() / grid.x,
                      rect.Min.y + y * rect.GetHeight() / grid.y);
    }
    void line(std::initializer_list<ImVec2> points, float width = 1.5f) const {
        // Only the first 16 points are kept; any further ones are dropped.
        ImVec2 buffer[16];
        int n = 0;
        for (ImVec2 q : points)
            if (n < 16) buffer[n++] = p(q.x, q.y);
        // Flags 0 leave the polyline open.
        list->AddPolyline(buffer, n, color, 0, width * scale());
    }
    void triangle(ImVec2 a, ImVec2 b, ImVec2 c) const {
        list->AddTriangleFilled(p(a.x, a.y), p(b.x, b.y), p(c.x, c.y), color);
    }
    void dot(float x, float y, float r) const {
        list->AddCircleFilled(p(x, y), r * scale(), color, 12);
    }
    void circle(float x, float y, float r, float width = 1.5f) const {
        list->AddCircle(p(x, y), r * scale(), color, 24, width * scale());
    }
};

void drawNamed(const Pen& pen, std::string_view name) {
    if (name == "icon-import") { // an arrow down into a tray
        pen.line({{8, 1.5f}, {8, 10}});
        pen.line({{4.5f, 6.5f}, {8, 10}, {11.5f, 6.5f}});
        pen.line({{2, 9}, {2, 14}, {14, 14}, {14, 9}});
    } else if (name == "icon-export") { // an arrow up out of a tray
        pen.line({{8, 10}, {8, 1.5f}});
        pen.line({{4.5f, 5}, {8, 1.5f}, {11.5f, 5}});
        pen.line({{2, 9}, {2, 14}, {14, 14}, {14, 9}});
    } else if (name == "icon-drag-handle") { // three bars
        pen.line({{2.5f, 4.5f}, {13.5f, 4.5f}});
        pen.line({{2.5f, 8}, {13.5f, 8}});
        pen.line({{2.5f, 11.5f}, {13.5f, 11.5f}});
    } else if (name == "icon-picker-open") { // a small solid triangle pointing up
        pen.triangle({3.5f, 11}, {8, 5}, {12.5f, 11});
    } else if (name == "icon-more") { // three dots
        pen.dot(3, 8, 1.6f);
        pen.dot(8, 8, 1.6f);
        pen.dot(13, 8, 1.6f);
    } else if (name == "icon-arrow-down") {
        pen.line({{3.5f, 6}, {8, 10.5f}, {12.5f, 6}}, 1.8f);
    } else if (name == "icon-arrow-up") {
        pen.line({{3.5f, 10}, {8, 5.5f}, {12.5f, 10}}, 1.8f);
    } else if (name == "icon-clear") { // a crossed circle
        pen.circle(8, 8, 6.5f);
        pen.line({{5.5f, 5.5f}, {10.5f, 10.5f}});
        pen.line({{10.5f, 5.5f}, {5.5f, 10.5f}});
    } else if (name == "maker-logo") { // the monogram M T on a 500 × 300 grid
        // A width of 36 grid units, scaled like the points.
        pen.line({{40, 260}, {40, 40}, {150, 175}, {260, 40}, {260, 260}}, 36);
        pen.line({{295, 40}, {470, 40}}, 36);
        pen.line({{382, 40}, {382, 260}}, 36);
    }
}

} // namespace

bool hasImage(std::string_view name) {
    static constexpr std::string_view names[] = {
        "icon-import",     "icon-export",   "icon-drag-handle", "icon-picker-open", "icon-more",
        "icon-arrow-down", "icon-arrow-up", "icon-clear",       "maker-logo"};
    for (auto n : names)
        if (n == name) return true;
    return false;
}

ImVec2 imageNaturalSize(std::string_view name) {
    return name == "maker-logo" ? ImVec2(500, 300) : ImVec2(16, 16);
}

void drawImage(ImDrawList* list, std::string_view name, const ImRect& rect, ImU32 color) {
    Pen pen{list, rect, imageNaturalSize(name), color};
    drawNamed(pen, name);
}

ImRect Image(std::string_view name, float scale) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImVec2 size = imageNaturalSize(name) * scale;
    ImRect bb(window->DC.CursorPos, window->DC.CursorPos + size);
    ImGui::ItemSize(bb);
    // When the item is clipped, its space is still taken by ItemSize, but nothing is drawn or
    // recorded.
    if (!ImGui::ItemAdd(bb, 0)) return bb;
    drawImage(window->DrawList, name, bb, foregroundColor());
    recordElement(std::string(name), bb, foregroundColor());
    return bb;
}

} // namespace tessivane::platform::ui
