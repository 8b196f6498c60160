#pragma once
// One instance of the plug-in as an LV2 host sees it: turns the host's calls into the
// calls the platform would make on the view controller and its Audio Unit.
//
// Threads (the LV2 threading classes):
//  - create, activate, deactivate, destruction: the host's instantiation class (never
//    beside run());
//  - connectPort, run: the audio thread;
//  - save, restore: any non-audio thread; restore may even overlap run(): the unit
//    publishes the restored rules, and run() takes them up without waiting;
//  - the InstanceInterface: as it says there (the editor's thread).
//
// The LV2_Handle a host holds is this object; an editor reaches it only through
// InstanceInterface (see there why).

#include "lv2/HostLog.hpp"
#include "lv2/InstanceInterface.hpp"
#include "lv2/MIDIOutputCollector.hpp"
#include "lv2/TransportTracker.hpp"
#include "lv2/Urids.hpp"
#include "platform/au/AURenderBlock.hpp"
#include "platform/au/AURenderEvent.hpp"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tessivane::audio_unit {
class EditorAccess;
class MIDITessivaneAUAudioUnit;
class MIDITessivaneAUAudioUnitFactory;
} // namespace tessivane::audio_unit

namespace tessivane::lv2 {

class Plugin final : public InstanceInterface {
  public:
    // Null when the host lacks urid:map, gives an unusable sample rate, or the unit
    // cannot be made or cannot allocate its render resources.
    static std::unique_ptr<Plugin> create(PluginKind kind, double sampleRate,
                                          const LV2_Feature* const* features);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    void connectPort(std::uint32_t port, void* data);
    void activate();
    void run(std::uint32_t frames);
    void deactivate();

    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    // Tells the host, in the next run's output, that the state it would save changed
    // (the editor set rules that differ from the processor's).
    void markStateChanged() override { stateChanged_.store(true, std::memory_order_release); }

    PluginKind kind() const override { return kind_; }
    std::shared_ptr<audio_unit::EditorAccess> audioUnit() override;
    // The unit itself, as the host side drives it (tests).
    const std::shared_ptr<audio_unit::MIDITessivaneAUAudioUnit>& unit() const { return unit_; }
    bool claimEditor() override { return !editorOpen_.exchange(true); }
    void releaseEditor() override { editorOpen_.store(false); }
    // The host's log, as given at instantiate.
    const HostLog& log() const { return log_; }

    // Audio thread, after run() threw: leaves the ports well-formed (an empty output
    // sequence, silence) and counts the failure; never throws, allocates or logs.
    void runFailed(std::uint32_t frames) noexcept;
    // How many cycles failed so far (any thread).
    std::uint64_t runFailures() const override {
        return runFailures_.load(std::memory_order_relaxed);
    }
    // Non-real-time thread: tells the host's log of cycles that failed, and of cycles
    // that overflowed, since last told.
    void reportRunFailures();

    // The storage of one cycle: made at create from the sequence size the host
    // announces (buf-size:sequenceSize), as many events as a sequence of that size can
    // hold, incoming and outgoing alike (at least 24 bytes each), and a message as long
    // as the whole sequence. A host that announces nothing gets the floor, one that
    // announces more than the ceiling the ceiling.
    static constexpr std::uint32_t minSequenceSize = 256 * 1024;
    static constexpr std::uint32_t maxSequenceSize = 4 * 1024 * 1024;
    struct CycleStorage {
        std::size_t events = 0;
        std::size_t bytes = 0;
        bool operator==(const CycleStorage&) const = default;
    };
    // The storage for an announced sequence size in bytes (none: not announced).
    static CycleStorage cycleStorageFor(std::optional<std::int64_t> sequenceSize);
    // What this instance made.
    CycleStorage cycleStorage() const { return {events_.size(), output_.capacity().bytes}; }
    // How many cycles lost MIDI because their events did not fit the cycle's storage,
    // or their output fitted neither the host's output nor what may wait for a later
    // cycle (any thread).
    std::uint64_t overflowedCycles() const {
        return overflowedCycles_.load(std::memory_order_relaxed);
    }

  private:
    Plugin(PluginKind kind, const Urids& urids);
    void writeSilence(std::uint32_t frames);
    // Starts an empty sequence in the output; false when the host gave no room for it.
    bool startOutput();
    void writeStateChanged(std::uint32_t capacity);
    platform::OSStatus sendMIDI(std::int64_t sampleTime, std::int64_t length,
                                const std::uint8_t* bytes);
    // The unit's MIDI output: sendMIDI of the Plugin `plugin`, called with no closure
    // between (once per message sent).
    static platform::OSStatus sendMIDIFromUnit(void* plugin, platform::AUEventSampleTime sampleTime,
                                               std::uint8_t cable, std::int64_t length,
                                               const std::uint8_t* bytes);

    PluginKind kind_;
    Urids urids_;
    // The host's, valid for the life of the instance (unmap may be absent).
    const LV2_URID_Map* map_ = nullptr;
    const LV2_URID_Unmap* unmap_ = nullptr;
    HostLog log_;
    std::atomic<std::uint64_t> loggedStateFailure_{0};
    std::atomic<std::uint64_t> runFailures_{0};
    std::atomic<std::uint64_t> loggedRunFailures_{0};
    std::atomic<std::uint64_t> overflowedCycles_{0};
    std::atomic<std::uint64_t> loggedOverflowedCycles_{0};
    // Made by the factory operation of the principal class, as an editor would make it.
    std::unique_ptr<audio_unit::MIDITessivaneAUAudioUnitFactory> factory_;
    std::shared_ptr<audio_unit::MIDITessivaneAUAudioUnit> unit_;
    std::atomic<bool> editorOpen_{false};
    platform::AUInternalRenderBlock render_;

    const LV2_Atom_Sequence* in_ = nullptr;
    LV2_Atom_Sequence* out_ = nullptr;
    float* audioOut_[2] = {nullptr, nullptr};

    bool active_ = false;
    std::int64_t sampleTime_ = 0; // from the first activate; only grows
    std::uint32_t outputCapacity_ = 0;
    bool outputStarted_ = false;       // within run(), after startOutput
    std::uint32_t cycleEventRoom_ = 0; // bytes for events in this cycle's empty sequence
    TransportTracker transport_;
    MIDIOutputCollector output_;
    std::vector<platform::AURenderEvent> events_;
    std::atomic<bool> stateChanged_{false};
};

} // namespace tessivane::lv2
