#pragma once
// The two editors' LV2 UI descriptors (type ui:X11UI); each bundle's binary exports
// the one of its own plug-in.
//
// The editor's binary holds these and everything that draws; the plug-in's binary none
// of it. An editor reaches its plug-in instance through instance access and the
// plug-in's InstanceInterface (through data access), makes a view controller for the
// instance's unit and embeds its view into the host's `ui:parent` window; all three
// features are required. The host drives it through the idle interface (on its UI
// thread, which becomes the editor's main thread) and may resize it through the resize
// interface. Closing the editor destroys its controller, which takes back everything it
// installed in the unit: the unit and its rules stay with the instance, the editor can
// be opened again, and the host may unload the editor's binary in between.

#include "lv2/InstanceInterface.hpp"

#include <lv2/ui/ui.h>

#include <memory>

namespace tessivane::editor {
class AudioUnitViewController;
}

namespace tessivane::lv2 {

// A view controller for `instance`'s unit, as the editor makes one: it holds the unit
// and tells the instance when the editor changed what a save writes. Its view is not
// loaded yet. Main thread.
std::shared_ptr<editor::AudioUnitViewController> makeController(InstanceInterface& instance);

// The view controller of an editor that instantiate opened (for tests); null for null.
editor::AudioUnitViewController* editorController(LV2UI_Handle handle);

const LV2UI_Descriptor* effectUIDescriptor();
const LV2UI_Descriptor* instrumentUIDescriptor();

} // namespace tessivane::lv2
