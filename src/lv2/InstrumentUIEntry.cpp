// The instrument bundle's editor binary: its one exported symbol.
#include "lv2/UIDescriptor.hpp"

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    return index == 0 ? tessivane::lv2::instrumentUIDescriptor() : nullptr;
}
