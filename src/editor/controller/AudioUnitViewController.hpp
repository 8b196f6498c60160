#pragma once
// The plug-in's principal class: the host's entry point makes one per instance. It
// creates the Audio Unit for the host (its factory operation), owns the editor model,
// hosts the editor, and is the one place where the editor (main thread) meets the
// engine (render thread, processor queue):
//
//   auto controller = std::make_shared<AudioUnitViewController>(); // always shared
//   auto unit = controller->createAudioUnitWithComponentDescription(description, &error);
//   controller->hostingWindowOptions = options;   // the host's parent window, if any
//   controller->loadViewIfNeeded(&message);       // loadView, then viewDidLoad
//   controller->idleView();                       // the host's idle calls
//   controller->closeView();                      // the editor closes; model and unit stay
//
// Whichever of unit creation and viewDidLoad comes second connects the two, once: the
// unit's logs flow into the model, announced state changes reload the model's rules.
//
// The unit may come from another binary than the controller's (the Linux host's
// editor is a binary of its own): the controller holds it only as EditorAccess, so that
// every call on it runs the unit's code (see there why), and at destruction it takes
// back everything it installed in the unit (log callbacks, observation, parameter
// observer), so that the unit keeps no code of the controller's binary.
//
// Each opening of an editor in a host makes a new controller: what its logs showed and
// the state-read failure it showed are kept in the unit when it goes, so that the next
// controller of that unit shows the same lines and not the same alert again.
//
// Lifetime: the controller owns the model, the unit and the view. Nothing the unit,
// the main queue or the observations keep refers to the controller other than weakly,
// so a controller can go while the render thread still logs, while an observation is
// being announced, or with posts still queued: they find it gone and do nothing.
//
// Threads: createAudioUnitWithComponentDescription on any host thread; everything else
// on the main thread (the editor's, the one that drains the main queue).

#include "audio_unit/EditorAccess.hpp"
#include "audio_unit/EventLogEntry.hpp"
#include "audio_unit/MIDITessivaneAUAudioUnitFactory.hpp"
#include "editor/logic/TessivaneModel.hpp"
#include "model/Rule.hpp"
#include "platform/au/AUError.hpp"
#include "platform/au/AUParameterTree.hpp"
#include "platform/au/AudioComponentDescription.hpp"
#include "platform/ui/Window.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessivane::editor {

class TessivaneView;

class AudioUnitViewController : public audio_unit::MIDITessivaneAUAudioUnitFactory,
                                public std::enable_shared_from_this<AudioUnitViewController> {
  public:
    // The size of the view loadView makes, in points.
    static constexpr int viewWidth = 500;
    static constexpr int viewHeight = 250;

    enum class TargetLog { in, out };

    AudioUnitViewController();
    ~AudioUnitViewController() override;
    AudioUnitViewController(const AudioUnitViewController&) = delete;
    AudioUnitViewController& operator=(const AudioUnitViewController&) = delete;

    TessivaneModel model;
    // Held with whoever else holds the unit (the host), as the editor may use it.
    std::shared_ptr<audio_unit::EditorAccess> audioUnit;
    bool needsConnection = true;
    // Made by the unit; each ends its observation when it goes.
    std::unique_ptr<audio_unit::EditorAccess::Observation> observer;
    std::unique_ptr<audio_unit::EditorAccess::Observation> parameterObserverToken;

    // --- the unit ---------------------------------------------------------------
    // createAudioUnitWithComponentDescription (the factory's), any host thread: the new
    // unit is kept as audioUnit; off the main thread the connection step is posted to
    // the main queue.

    // Main thread: the one-time connection of unit and model; the model's logs start
    // with what the unit's last editor showed. Stays pending without a unit, without a
    // parameter tree, or while the controller is not owned by a shared_ptr (the
    // callbacks it installs refer to it weakly).
    void connectAudioUnit();

    // Main thread: the model's rules become the processor's rules, each with a fresh
    // identity; a rule the editor cannot hold keeps its stored form. Without a unit, nothing.
    void reloadRules();

    // Main thread, the editor's two callbacks. Each builds what it sends first, then
    // publishes it to the render thread, which never waits for it (a rule write waits
    // only for other writers and rule reads). Without a unit, nothing.
    void sendRulesToAudioUnit(const std::vector<model::Rule>& rules);
    // Main thread, the root view's import: as sendRulesToAudioUnit, but the rules replace
    // whatever the unit had, even when equal (an empty rule file over a project whose
    // rules could not be read drops the document kept for saving).
    void sendImportedRulesToAudioUnit(const std::vector<model::Rule>& rules);
    // What became of the request (a full queue refuses it rather than wait); nothing
    // without a unit.
    std::optional<engine::RuleProcessor::InstantMessageResult>
    sendInstantMessage(const model::RuleOutputVariantsV2& message);

    // Main thread: appends to the model's log as one announced change (newest 100 kept).
    void appendLogEntry(audio_unit::EventLogEntry entry, TargetLog log);
    // Main thread: moves the records the render thread logged since the last call into
    // the model's logs (the newest 100 of each), as one announced change. Called by
    // idleView; returns the number of records moved.
    std::size_t drainLogs();

    // Any thread (the announcing one): posts a reload of the rules to the main queue;
    // pending reloads of one controller run once.
    void handleAllParameterValuesChange();
    // Any thread: as above for `controller` (reload key `key`) when it still exists and
    // `address` is one of `addresses` (those collected at connection time); else nothing.
    static void handleParameterChange(const std::weak_ptr<AudioUnitViewController>& controller,
                                      const std::string& key,
                                      const std::vector<platform::AUParameterAddress>& addresses,
                                      platform::AUParameterAddress address);

    // Called (on the caller's thread) after sendRulesToAudioUnit or
    // sendImportedRulesToAudioUnit changed what a save writes (rules that differ from the
    // processor's, or an import over a kept document); a reload echoed back unchanged
    // calls nothing. The
    // Linux host uses it to tell the host that the project changed.
    std::function<void()> rulesDidChange;

    // --- the view ---------------------------------------------------------------
    // Where loadView hosts the root view: a window made with these options (the size is
    // the view's), e.g. a child of an LV2 host's parent window. Unset: the root view
    // has no window (tests draw rootView() themselves).
    std::optional<platform::ui::WindowOptions> hostingWindowOptions;
    // The folder of the bundle the plug-in was loaded from, when known: its README is
    // the page the header's link opens (unless the build names another).
    std::optional<std::string> bundlePath;

    // Main thread. Builds the root view with its two callbacks and hosts it. When the
    // window cannot be made the view stays unloaded and viewLoadError says why.
    void loadView();
    // Main thread: connects when the unit already exists.
    void viewDidLoad();
    // Main thread: loadView then viewDidLoad unless the view is loaded. False (with the
    // reason in `error`) when it could not be loaded.
    bool loadViewIfNeeded(std::string* error = nullptr);
    bool isViewLoaded() const { return rootView_ != nullptr; }
    const std::string& viewLoadError() const { return viewLoadError_; }

    // Main thread, while loaded.
    TessivaneView* rootView() { return rootView_.get(); }
    platform::ui::Window* window() { return window_.get(); }
    // One idle step of the hosting window (drains the logs and the main queue, draws);
    // without a window only drains. False once the window is gone.
    bool idleView();
    // Main thread: closes the view; the model, the unit and the connection stay, and
    // the next loadViewIfNeeded opens a new view on them.
    void closeView();

    // Main thread: shows `message` in the editor's "Error" alert (after any alert already
    // showing). False when no view is loaded to show it: the caller tells the user
    // another way (the host's log).
    bool reportError(std::string message);
    // Main thread: when the view is loaded and the unit's last restore could not read its
    // rules, shows why in the alert, once per such restore (whichever controller of the
    // unit showed it).
    void showStateReadFailure();

  protected:
    // The factory's new unit becomes audioUnit (replacing any earlier one).
    void audioUnitCreated(std::shared_ptr<audio_unit::EditorAccess> unit) override;

  private:
    // The unit, as the editor may use it.
    audio_unit::EditorAccess& unit() { return *audioUnit; }
    void setUnitRules(const std::vector<model::Rule>& rules,
                      audio_unit::EditorAccess::RulesSource source);
    static void postReload(const std::weak_ptr<AudioUnitViewController>& controller,
                           const std::string& key);

    std::unique_ptr<TessivaneView> rootView_;
    std::unique_ptr<platform::ui::Window> window_;
    TessivaneModel::Subscription redrawOnChange_;
    std::string viewLoadError_;
    // This controller's own main-queue key, so that one instance's reloads never
    // coalesce with another's.
    std::string reloadKey_;
};

} // namespace tessivane::editor
