/*
 * Reports the horizontal room left in the current ImGui window for sizeCategoryForWidth.
 */
#include "toolkit/MySizeCategory.hpp"

#include <imgui.h>

namespace tessivane::toolkit {

double offeredWidth() {
    return ImGui::GetContentRegionAvail().x;
}

} // namespace tessivane::toolkit
