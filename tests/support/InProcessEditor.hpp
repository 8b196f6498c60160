#pragma once
// The plug-in in-process (InProcessPlugin.hpp) with a view controller for its unit, made
// as the editor's entry point makes one; its view stays unloaded until a test loads it.
// The controller goes before the instance, as a host cleans an editor up before its
// plug-in.
//
// Threads: one; everything here runs on the caller's thread.

#include "editor/controller/AudioUnitViewController.hpp"
#include "lv2/UIDescriptor.hpp"
#include "support/InProcessPlugin.hpp"

#include <memory>

namespace tessivane::testsupport {

class InProcessEditor : public InProcessPlugin {
  public:
    using InProcessPlugin::InProcessPlugin;
    ~InProcessEditor() { controller_.reset(); }
    InProcessEditor(const InProcessEditor&) = delete;
    InProcessEditor& operator=(const InProcessEditor&) = delete;

    // Made at first use.
    editor::AudioUnitViewController& controller() {
        if (!controller_) controller_ = lv2::makeController(plugin());
        return *controller_;
    }

  private:
    std::shared_ptr<editor::AudioUnitViewController> controller_;
};

} // namespace tessivane::testsupport
