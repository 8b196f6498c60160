#pragma once
// Stand-in for the platform's plug-in base class. A unit subclasses it and overrides
// what it needs; a host (the Linux glue, or a test) drives it like this:
//
//   AUError error;
//   auto unit = AUAudioUnit::instantiate<SomeUnit>(description, 0, &error); // null on failure
//   unit->inputBusses()->busses()[0]->setFormat(AVAudioFormat::standard(48000, 2));
//   unit->outputBusses()->busses()[0]->setFormat(AVAudioFormat::standard(48000, 2));
//   unit->setTransportStateBlock(...);          // optional
//   unit->setMIDIOutputEventBlock(...);         // without it the unit's MIDI goes nowhere
//   if (auto failure = unit->allocateRenderResources()) { ... }
//   AUInternalRenderBlock render = unit->internalRenderBlock(); // once; holds the unit weakly
//   render(&flags, &timeStamp, frames, 0, nullptr, firstEvent, nullptr); // each cycle
//   AUStateDictionary saved = unit->fullState().value();  unit->setFullState(saved);
//   unit->deallocateRenderResources();
//
// Each operation says on which thread it may run. "Host thread" means any thread of the
// host except the render thread; the host does not call one unit from two host threads
// at once for the same operation, but save, restore and allocation may come from
// different host threads while the render thread runs.

#include "platform/au/AUAudioUnitBus.hpp"
#include "platform/au/AUAudioUnitBusArray.hpp"
#include "platform/au/AUAudioUnitViewConfiguration.hpp"
#include "platform/au/AUError.hpp"
#include "platform/au/AUHostBlocks.hpp"
#include "platform/au/AUKeyValueObservation.hpp"
#include "platform/au/AUParameterTree.hpp"
#include "platform/au/AURenderBlock.hpp"
#include "platform/au/AUStateDictionary.hpp"
#include "platform/au/AudioComponentDescription.hpp"
#include "platform/au/ObserverList.hpp"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessivane::platform {

// The base initializer refuses a description without a component type.
inline constexpr std::int32_t kAudioComponentErr_InvalidComponentID = -3000;

class AUAudioUnit : public std::enable_shared_from_this<AUAudioUnit> {
  public:
    // Host thread. Records a failure instead of throwing; use instantiate(), which
    // reports it and always makes a shared unit (render blocks hold units weakly).
    AUAudioUnit(const AudioComponentDescription& description,
                AudioComponentInstantiationOptions options);
    virtual ~AUAudioUnit();
    AUAudioUnit(const AUAudioUnit&) = delete;
    AUAudioUnit& operator=(const AUAudioUnit&) = delete;

    // Host thread: makes a Unit (a subclass constructible from a description and
    // options); on failure returns null and stores the initializer's error.
    template <class Unit>
    static std::shared_ptr<Unit> instantiate(const AudioComponentDescription& description,
                                             AudioComponentInstantiationOptions options,
                                             AUError* outError) {
        auto unit = std::make_shared<Unit>(description, options);
        if (unit->initializationError_) {
            if (outError) *outError = *unit->initializationError_;
            return nullptr;
        }
        return unit;
    }

    // Any thread.
    const AudioComponentDescription& componentDescription() const { return componentDescription_; }

    // Host thread. The base unit has no buses (two empty arrays).
    virtual std::shared_ptr<AUAudioUnitBusArray> inputBusses();
    virtual std::shared_ptr<AUAudioUnitBusArray> outputBusses();

    // Host or main thread. The base unit has none until one is set.
    virtual std::shared_ptr<AUParameterTree> parameterTree();
    virtual void setParameterTree(std::shared_ptr<AUParameterTree> tree);

    // Host thread. Names of the unit's MIDI outputs; the base unit has none.
    virtual std::vector<std::string> MIDIOutputNames() const { return {}; }

    // Host thread, never while the render block runs. Fails with an OSStatus-domain error.
    virtual std::optional<AUError> allocateRenderResources();
    // Host thread, never while the render block runs.
    virtual void deallocateRenderResources();
    // Any thread.
    bool renderResourcesAllocated() const { return renderResourcesAllocated_.load(); }

    // Host thread: the block the host calls on its render thread. Ask once and keep it.
    virtual AUInternalRenderBlock internalRenderBlock() = 0;

    // Host thread, set while no render runs; read by the unit on the render thread.
    void setTransportStateBlock(AUHostTransportStateBlock block) {
        transportStateBlock_ = std::move(block);
    }
    const AUHostTransportStateBlock& transportStateBlock() const { return transportStateBlock_; }
    void setMIDIOutputEventBlock(AUMIDIOutputEventBlock block) {
        midiOutputEventBlock_ = std::move(block);
    }
    const AUMIDIOutputEventBlock& MIDIOutputEventBlock() const { return midiOutputEventBlock_; }

    // Host thread. The base state holds the component's identity (type, subtype,
    // manufacturer, version) and every other key the host last restored, so entries
    // written by someone else survive a save. Setting none changes nothing.
    virtual std::optional<AUStateDictionary> fullState();
    virtual void setFullState(std::optional<AUStateDictionary> state);

    // Key-value observation of allParameterValues: the handler runs on the thread that
    // announces a change, once per announcement, until the returned token goes away.
    // Any non-render thread.
    bool allParameterValues() const { return false; }
    AUKeyValueObservation observeAllParameterValues(std::function<void()> handler);
    // Any thread: how many observations of allParameterValues are installed.
    std::size_t allParameterValuesObserverCount() const {
        return allParameterValuesObservers_->size();
    }

    // Main thread. The base unit accepts every offered configuration and ignores a selection.
    virtual std::set<std::size_t> supportedViewConfigurations(
        const std::vector<AUAudioUnitViewConfiguration>& availableViewConfigurations);
    virtual void selectViewConfiguration(const AUAudioUnitViewConfiguration& viewConfiguration);

  protected:
    // The thread that changed the values: tells the observers of allParameterValues.
    void announceAllParameterValuesChange() { allParameterValuesObservers_->notify(); }

  private:
    AudioComponentDescription componentDescription_;
    std::optional<AUError> initializationError_;
    std::shared_ptr<AUAudioUnitBusArray> inputBusses_;
    std::shared_ptr<AUAudioUnitBusArray> outputBusses_;
    std::mutex mutex_; // parameter tree and stored state: host threads may overlap
    std::shared_ptr<AUParameterTree> parameterTree_;
    AUStateDictionary storedState_;
    std::atomic<bool> renderResourcesAllocated_{false};
    AUHostTransportStateBlock transportStateBlock_;
    AUMIDIOutputEventBlock midiOutputEventBlock_;
    std::shared_ptr<ObserverList<>> allParameterValuesObservers_ =
        std::make_shared<ObserverList<>>();
};

} // namespace tessivane::platform
