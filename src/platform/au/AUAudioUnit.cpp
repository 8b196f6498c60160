/*
 * Gives the unit base its default behaviour. The constructor records a bad description for
 * instantiate() to report, and the unit owns two bus arrays that start empty. One mutex guards the
 * parameter tree and the stored state, because host threads may overlap. Saving merges the
 * component's identity into the last restored state, and render resources only toggle an atomic
 * flag.
 */
#include "platform/au/AUAudioUnit.hpp"

namespace tessivane::platform {

AUAudioUnit::AUAudioUnit(const AudioComponentDescription& description,
                         AudioComponentInstantiationOptions)
    : componentDescription_(description),
      inputBusses_(std::make_shared<AUAudioUnitBusArray>(*this, AUAudioUnitBusType::Input)),
      outputBusses_(std::make_shared<AUAudioUnitBusArray>(*this, AUAudioUnitBusType::Output)) {
    // The constructor still completes; instantiate() sees the stored error and returns null.
    if (description.componentType == 0) {
        initializationError_ = AUError::osStatus(kAudioComponentErr_InvalidComponentID);
    }
}

AUAudioUnit::~AUAudioUnit() = default;

std::shared_ptr<AUAudioUnitBusArray> AUAudioUnit::inputBusses() {
    return inputBusses_;
}
std::shared_ptr<AUAudioUnitBusArray> AUAudioUnit::outputBusses() {
    return outputBusses_;
}

std::shared_ptr<AUParameterTree> AUAudioUnit::parameterTree() {
    std::lock_guard lock(mutex_);
    return parameterTree_;
}

void AUAudioUnit::setParameterTree(std::shared_ptr<AUParameterTree> tree) {
    std::lock_guard lock(mutex_);
    parameterTree_ = std::move(tree);
}

std::optional<AUError> AUAudioUnit::allocateRenderResources() {
    // The base unit has nothing to allocate, so this never fails.
    renderResourcesAllocated_.store(true);
    return std::nullopt;
}

void AUAudioUnit::deallocateRenderResources() {
    renderResourcesAllocated_.store(false);
}

std::optional<AUStateDictionary> AUAudioUnit::fullState() {
    AUStateDictionary state;
    {
        std::lock_guard lock(mutex_);
        // The copy is taken under the lock, then the identity keys are added to the copy alone.
        // They replace any restored entries with the same keys, and the version is always 0.
        state = storedState_;
    }
    state[kAUPresetTypeKey] = std::int64_t(componentDescription_.componentType);
    state[kAUPresetSubtypeKey] = std::int64_t(componentDescription_.componentSubType);
    state[kAUPresetManufacturerKey] = std::int64_t(componentDescription_.componentManufacturer);
    state[kAUPresetVersionKey] = std::int64_t(0);
    return state;
}

void AUAudioUnit::setFullState(std::optional<AUStateDictionary> state) {
    // An empty optional leaves the stored state as it was.
    if (!state) return;
    std::lock_guard lock(mutex_);
    storedState_ = std::move(*state);
}

AUKeyValueObservation AUAudioUnit::observeAllParameterValues(std::function<void()> handler) {
    // The token gets the list and this id, so that the observation ends when the token goes away.
    const auto id = allParameterValuesObservers_->add(std::move(handler));
    return AUKeyValueObservation(allParameterValuesObservers_, id);
}

std::set<std::size_t> AUAudioUnit::supportedViewConfigurations(
    const std::vector<AUAudioUnitViewConfiguration>& availableViewConfigurations) {
    std::set<std::size_t> all;
    // Every offered index is accepted, so an empty offer yields an empty set.
    for (std::size_t i = 0; i < availableViewConfigurations.size(); ++i)
        all.insert(i);
    return all;
}

void AUAudioUnit::selectViewConfiguration(const AUAudioUnitViewConfiguration&) {}

} // namespace tessivane::platform
