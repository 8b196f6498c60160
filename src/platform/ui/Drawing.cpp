#include "platform/ui/Drawing.hpp"

#include "platform/ui/Context.hpp"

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
    list->AddText(pos, color, text.data(), text.data() + text.size());
    ImVec2 size = textSize(text);
    if (underline) {
        // Just under the baseline, like the platform's underline.
        ImFont* font = ImGui::GetFont();
        float y = pos.y + std::floor(font->Ascent + 2.0f) + 0.5f;
        list->AddLine(ImVec2(pos.x, y), ImVec2(pos.x + size.x, y), color, 1.0f);
    }
    recordElement(std::string(text), ImRect(pos, ImVec2(pos.x + size.x, pos.y + size.y)), color,
                  underline);
}

void drawRoundedRect(const ImRect& rect, float radius, ImU32 fill, ImU32 outline, float lineWidth) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    if (fill & IM_COL32_A_MASK) list->AddRectFilled(rect.Min, rect.Max, fill, radius);
    if ((outline & IM_COL32_A_MASK) && lineWidth > 0) {
        // Half a line inside, so a 1-point line stays crisp on pixel edges.
        ImVec2 h(lineWidth * 0.5f, lineWidth * 0.5f);
        list->AddRect(rect.Min + h, rect.Max - h, outline, radius, 0, lineWidth);
    }
}

} // namespace tessivane::platform::ui
