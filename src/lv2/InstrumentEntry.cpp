// The instrument bundle's plug-in binary: its one exported symbol.
#include "lv2/Descriptor.hpp"

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? tessivane::lv2::instrumentDescriptor() : nullptr;
}
