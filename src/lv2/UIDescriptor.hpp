#pragma once
// The two editors' LV2 UI descriptors (type ui:X11UI); each bundle's binary exports
// the one of its own plug-in.
//
// An editor reaches its plug-in instance through instance access and embeds the view
// controller's view into the host's `ui:parent` window; both features are required.
// The host drives it through the idle interface (on its UI thread, which becomes the
// editor's main thread) and may resize it through the resize interface. Closing the
// editor closes only the view: the controller, its model and the unit stay with the
// instance, so the editor can be opened again.

#include <lv2/ui/ui.h>

namespace tessivane::lv2 {

const LV2UI_Descriptor* effectUIDescriptor();
const LV2UI_Descriptor* instrumentUIDescriptor();

} // namespace tessivane::lv2
