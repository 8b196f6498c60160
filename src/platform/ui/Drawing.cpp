#include "platform/ui/Drawing.hpp"

#include "platform/ui/Context.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace tessivane::platform::ui {

bool pointerOver(const ImRect& rect) {
    if (!ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) return false;
    return ImGui::IsMouseHoveringRect(rect.Min, rect.Max, true);
}

ImVec2 textSize(std::string_view text) {
    return ImGui::CalcTextSize(text.data(), text.data() + text.size(), false);
}

void drawText(ImVec2 pos, std::string_view text, ImU32 color, bool underline) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    pos = ImVec2(std::floor(pos.x + 0.5f), std::floor(pos.y + 0.5f));
    // Only the part of the line that can show is laid out, so a line of megabytes (a
    // long system-exclusive message) costs what the visible part costs.
    const char* end = text.data() + text.size();
    const float room = std::max(0.0f, list->GetClipRectMax().x - pos.x);
    ImVec2 size = ImGui::GetFont()->CalcTextSizeA(ImGui::GetFontSize(), room + 1, 0.0f, text.data(),
                                                  end, &end);
    size.x = std::floor(size.x + 0.99999f); // as the text's measured size is rounded
    if (end < text.data() + text.size()) {
        // One more character, so the last one cut by the edge still shows its part.
        end += std::max(1, ImTextCountUtf8BytesFromChar(end, text.data() + text.size()));
    }
    list->AddText(pos, color, text.data(), end);
    if (underline) {
        // Just under the baseline, like the platform's underline: one whole pixel row.
        ImFont* font = ImGui::GetFont();
        float y = pos.y + std::floor(font->Ascent + 2.0f);
        drawHairline(ImVec2(pos.x, y), ImVec2(pos.x + size.x, y), color);
    }
    Context* context = Context::current();
    if (context && context->recordsElements())
        context->recordElement({std::string(text),
                                ImRect(pos, ImVec2(pos.x + size.x, pos.y + size.y)), color,
                                underline});
}

namespace {
float wholePixel(float v) {
    return std::floor(v + 0.5f);
}
} // namespace

void drawHairline(ImVec2 from, ImVec2 to, ImU32 color, float width) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    width = std::max(1.0f, std::round(width));
    // The rows (or columns) whose pixels the line's centre falls in, or that start at it
    // when it lies on a pixel edge; filled, so nothing is smoothed into half colours.
    auto band = [&](float centre) { return std::floor(centre - width * 0.5f + 0.5f); };
    if (from.y == to.y) {
        float x0 = wholePixel(std::min(from.x, to.x)), x1 = wholePixel(std::max(from.x, to.x));
        float y = band(from.y);
        list->AddRectFilled(ImVec2(x0, y), ImVec2(std::max(x1, x0 + 1), y + width), color);
    } else if (from.x == to.x) {
        float y0 = wholePixel(std::min(from.y, to.y)), y1 = wholePixel(std::max(from.y, to.y));
        float x = band(from.x);
        list->AddRectFilled(ImVec2(x, y0), ImVec2(x + width, std::max(y1, y0 + 1)), color);
    } else {
        list->AddLine(from, to, color, width);
    }
}

void drawRoundedRect(const ImRect& rect, float radius, ImU32 fill, ImU32 outline, float lineWidth) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    // On whole pixels, so that edges and a 1-point outline are sharp.
    ImVec2 min(wholePixel(rect.Min.x), wholePixel(rect.Min.y));
    ImVec2 max(wholePixel(rect.Max.x), wholePixel(rect.Max.y));
    if (fill & IM_COL32_A_MASK) list->AddRectFilled(min, max, fill, radius);
    if ((outline & IM_COL32_A_MASK) && lineWidth > 0) {
        // ImGui strokes a rectangle's outline through the centres of its edge pixels
        // (half a pixel inside); a wider line moves in by the rest of its half width, so
        // that it lies inside the rectangle on whole pixels.
        float inset = std::max(0.0f, std::round(lineWidth) * 0.5f - 0.5f);
        list->AddRect(min + ImVec2(inset, inset), max - ImVec2(inset, inset), outline, radius, 0,
                      lineWidth);
    }
}

} // namespace tessivane::platform::ui
