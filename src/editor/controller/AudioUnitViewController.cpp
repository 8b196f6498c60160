#include "editor/controller/AudioUnitViewController.hpp"

#include "editor/views/EditorSettings.hpp"
#include "editor/views/TessivaneView.hpp"
#include "platform/dispatch/MainQueue.hpp"

#include <atomic>

namespace tessivane::editor {

namespace {

// A reload key per controller, unique in the process (all editors share one queue).
int nextControllerNumber() {
    static std::atomic<int> next{1};
    return next.fetch_add(1);
}

// Log rings: a few cycles' worth of records between two idle calls, more than the 100
// each log shows. Incoming records are at most three bytes; outgoing ones may be long
// system-exclusive messages, up to what the output of one cycle takes.
constexpr std::size_t logRingRecords = 1024;
constexpr std::size_t outLogRingBytes = 256 * 1024;

} // namespace

AudioUnitViewController::AudioUnitViewController() {
    reloadKey_ = "reloadRules:" + std::to_string(nextControllerNumber());
}

AudioUnitViewController::~AudioUnitViewController() {
    closeView();
    // The unit may outlive us (its host holds it too), and our code may be unloaded
    // after we go: what the next editor shows stays with the unit, and we take back all
    // we installed in it.
    if (audioUnit && !needsConnection) {
        try {
            drainLogs();
            unit().keepEditorLogs(
                {std::vector<audio_unit::EventLogEntry>(model.inLog().begin(), model.inLog().end()),
                 std::vector<audio_unit::EventLogEntry>(model.outLog().begin(),
                                                        model.outLog().end())});
        } catch (...) {
            // Out of memory: the next editor starts with empty logs; the rest must go on.
        }
        unit().disconnectLogs();
        observer.reset();
        parameterObserverToken.reset();
    }
}

void AudioUnitViewController::audioUnitCreated(std::shared_ptr<audio_unit::EditorAccess> unit) {
    audioUnit = std::move(unit);
    auto& queue = platform::mainQueue();
    if (queue.isMainThread()) {
        if (isViewLoaded()) {
            connectAudioUnit();
        }
    } else {
        // Weakly: a controller destroyed before the queue is drained is simply gone.
        queue.async([weak = weak_from_this()] {
            if (auto self = weak.lock(); self && self->isViewLoaded()) {
                self->connectAudioUnit();
            }
        });
    }
}

void AudioUnitViewController::connectAudioUnit() {
    if (!needsConnection || !audioUnit) {
        return;
    }
    auto addresses = unit().parameterAddresses();
    const std::weak_ptr<AudioUnitViewController> weak = weak_from_this();
    if (!addresses || weak.expired()) {
        return;
    }
    // The handlers run on whatever thread announces; they only post, holding us weakly,
    // so the controller is never kept alive, nor destroyed, on that thread.
    observer =
        unit().addAllParameterValuesObserver([weak, key = reloadKey_] { postReload(weak, key); });
    unit().connectLogs(logRingRecords, outLogRingBytes);
    parameterObserverToken =
        unit().addParameterObserver([weak, key = reloadKey_, addresses = std::move(*addresses)](
                                        platform::AUParameterAddress address, platform::AUValue) {
            handleParameterChange(weak, key, addresses, address);
        });
    needsConnection = false;
    // What the unit's last editor showed comes first; the rings hold only what passed
    // since this connection.
    auto shown = unit().editorLogs();
    if (!shown.in.empty() || !shown.out.empty()) {
        model.appendToLogs(std::move(shown.in), std::move(shown.out));
    }
    unit().setLogsEnabled(isViewLoaded());
    reloadRules();
}

void AudioUnitViewController::reloadRules() {
    if (!audioUnit) {
        return;
    }
    model.setRules(loadedList(unit().copyRules()));
}

void AudioUnitViewController::sendRulesToAudioUnit(const std::vector<model::Rule>& rules) {
    setUnitRules(rules, audio_unit::EditorAccess::RulesSource::edit);
}

void AudioUnitViewController::sendImportedRulesToAudioUnit(const std::vector<model::Rule>& rules) {
    setUnitRules(rules, audio_unit::EditorAccess::RulesSource::import);
}

void AudioUnitViewController::setUnitRules(const std::vector<model::Rule>& rules,
                                           audio_unit::EditorAccess::RulesSource source) {
    if (!audioUnit) {
        return;
    }
    const bool changed = unit().setRulesFromEditor(rules, source);
    if (changed && rulesDidChange) {
        rulesDidChange();
    }
}

std::optional<engine::RuleProcessor::InstantMessageResult>
AudioUnitViewController::sendInstantMessage(const model::RuleOutputVariantsV2& message) {
    if (!audioUnit) {
        return std::nullopt;
    }
    return unit().addInstantMessage(message);
}

void AudioUnitViewController::appendLogEntry(audio_unit::EventLogEntry entry, TargetLog log) {
    if (log == TargetLog::in) {
        model.appendToInLog(std::move(entry));
    } else {
        model.appendToOutLog(std::move(entry));
    }
}

std::size_t AudioUnitViewController::drainLogs() {
    if (!audioUnit || needsConnection) {
        return 0;
    }
    const auto limit = static_cast<std::size_t>(TessivaneModel::logCapacity);
    std::vector<audio_unit::EventLogEntry> in;
    std::vector<audio_unit::EventLogEntry> out;
    const std::size_t moved = unit().drainLogs(limit, in, out);
    if (moved == 0) {
        return 0;
    }
    model.appendToLogs(std::move(in), std::move(out));
    return moved;
}

void AudioUnitViewController::postReload(const std::weak_ptr<AudioUnitViewController>& controller,
                                         const std::string& key) {
    if (controller.expired()) {
        return;
    }
    platform::mainQueue().postCoalesced(key, [controller] {
        if (auto self = controller.lock()) {
            self->reloadRules();
            self->showStateReadFailure();
        }
    });
}

void AudioUnitViewController::handleAllParameterValuesChange() {
    postReload(weak_from_this(), reloadKey_);
}

void AudioUnitViewController::handleParameterChange(
    const std::weak_ptr<AudioUnitViewController>& controller, const std::string& key,
    const std::vector<platform::AUParameterAddress>& addresses,
    platform::AUParameterAddress address) {
    for (const auto known : addresses) {
        if (known == address) {
            postReload(controller, key);
            return;
        }
    }
}

// --- the view ---------------------------------------------------------------------

void AudioUnitViewController::loadView() {
    viewLoadError_.clear();
    // The root view belongs to this controller and runs only while it is loaded, on the
    // main thread: its callbacks may refer to the controller directly.
    auto root = std::make_unique<TessivaneView>(
        model, [this](const std::vector<model::Rule>& rules) { sendRulesToAudioUnit(rules); },
        [this](const model::RuleOutputVariantsV2& message) {
            // Refused only while the host does not render (nothing takes the waiting
            // messages) or for a message larger than all that may wait: say which, rather
            // than let "Send" do nothing.
            using Result = engine::RuleProcessor::InstantMessageResult;
            const auto result = sendInstantMessage(message);
            if (result == Result::queueFull) {
                reportError("The message was not sent: too much is waiting for the host to "
                            "play it. Start the host's audio, then press \"Send\" again.");
            } else if (result == Result::tooLarge) {
                reportError("The message was not sent: it is larger than all that may wait "
                            "for the host to play it, so \"Send\" can never send it.");
            }
        });
    root->setOnRulesImported(
        [this](const std::vector<model::Rule>& rules) { sendImportedRulesToAudioUnit(rules); });
    if (bundlePath && settings::docsURL.empty()) {
        root->setDocsURL(docsURLOfBundle(*bundlePath));
    }
    if (hostingWindowOptions) {
        platform::ui::WindowOptions options = *hostingWindowOptions;
        options.width = viewWidth;
        options.height = viewHeight;
        TessivaneView* view = root.get();
        auto window = platform::ui::Window::create(
            options, [view] { view->draw(); }, &viewLoadError_);
        if (!window) {
            return;
        }
        window_ = std::move(window);
        // Changes from main-queue posts (logs, reloads) may be drained by another
        // editor's idle call: ask for a frame of our own.
        redrawOnChange_ = model.subscribeWillChange([this] {
            if (window_) {
                window_->context().setNeedsDisplay();
            }
        });
    }
    rootView_ = std::move(root);
}

void AudioUnitViewController::viewDidLoad() {
    if (audioUnit) {
        connectAudioUnit();
    }
    showStateReadFailure();
}

bool AudioUnitViewController::loadViewIfNeeded(std::string* error) {
    if (!isViewLoaded()) {
        loadView();
        if (!isViewLoaded()) {
            if (error != nullptr) {
                *error = viewLoadError_;
            }
            return false;
        }
        viewDidLoad();
        // Reopened: the logs run again (a first open enables them when it connects).
        if (audioUnit && !needsConnection) {
            unit().setLogsEnabled(true);
        }
    }
    return true;
}

bool AudioUnitViewController::idleView() {
    drainLogs();
    if (window_) {
        return window_->idle();
    }
    platform::mainQueue().drain();
    return isViewLoaded();
}

void AudioUnitViewController::closeView() {
    // Nobody looks at the logs until the editor opens again: the render thread stops
    // building records (what is in the rings still comes in at the next open).
    if (audioUnit && !needsConnection) {
        unit().setLogsEnabled(false);
    }
    redrawOnChange_.reset();
    window_.reset(); // first: it draws the root view
    rootView_.reset();
}

bool AudioUnitViewController::reportError(std::string message) {
    if (!rootView_) {
        return false;
    }
    rootView_->errors().post(std::move(message));
    if (window_) {
        window_->context().setNeedsDisplay();
    }
    return true;
}

void AudioUnitViewController::showStateReadFailure() {
    if (!audioUnit || !isViewLoaded()) {
        return;
    }
    // Recorded in the unit only once the alert has it: a failure no view showed is
    // still told by the next editor.
    if (const auto failure = unit().unshownStateReadFailure();
        failure && reportError(failure->reason)) {
        unit().stateReadFailureShown(failure->number);
    }
}

} // namespace tessivane::editor
