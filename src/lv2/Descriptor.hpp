#pragma once
// The two plug-ins' LV2 descriptors; each bundle's binary exports one of them.

#include <lv2/core/lv2.h>

namespace tessivane::lv2 {

const LV2_Descriptor* effectDescriptor();
const LV2_Descriptor* instrumentDescriptor();

} // namespace tessivane::lv2
