#include "lv2/Plugin.hpp"

#include "audio_unit/MIDITessivaneAUAudioUnit.hpp"
#include "audio_unit/MIDITessivaneAUAudioUnitFactory.hpp"
#include "lv2/InputSequence.hpp"
#include "lv2/StateCoding.hpp"

#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace tessivane::lv2 {

// The unit reads what the state coding writes.
static_assert(
    std::string_view(fullStateKey) == audio_unit::MIDITessivaneAUAudioUnit::fullStateKey &&
    std::string_view(fullStateTypeKey) == audio_unit::MIDITessivaneAUAudioUnit::fullStateTypeKey &&
    std::string_view(fullStateFlagsKey) == audio_unit::MIDITessivaneAUAudioUnit::fullStateFlagsKey);

namespace {

// The registration data a host would have read from the bundle; the two bundles
// differ only in the component type.
platform::AudioComponentDescription componentDescription(PluginKind kind) {
    platform::AudioComponentDescription d;
    d.componentType = kind == PluginKind::instrument ? platform::kAudioUnitType_MusicDevice
                                                     : platform::kAudioUnitType_MIDIProcessor;
    d.componentSubType = platform::fourCharCode("tsvn");
    d.componentManufacturer = platform::fourCharCode("Tsvn");
    return d;
}

const void* findFeature(const LV2_Feature* const* features, const char* uri) {
    for (auto f = features; f != nullptr && *f != nullptr; ++f) {
        if (std::strcmp((*f)->URI, uri) == 0) {
            return (*f)->data;
        }
    }
    return nullptr;
}

const LV2_URID_Map* findMap(const LV2_Feature* const* features) {
    const auto* map = static_cast<const LV2_URID_Map*>(findFeature(features, LV2_URID__map));
    return map != nullptr && map->map != nullptr ? map : nullptr;
}

// Optional: without it a stored value of another type keeps its URID, not its name.
const LV2_URID_Unmap* findUnmap(const LV2_Feature* const* features) {
    const auto* unmap = static_cast<const LV2_URID_Unmap*>(findFeature(features, LV2_URID__unmap));
    return unmap != nullptr && unmap->unmap != nullptr ? unmap : nullptr;
}

// The sequence size the host announces in its options, in bytes; nothing when it
// announces none, or not as an integer.
std::optional<std::int64_t> announcedSequenceSize(const LV2_Feature* const* features,
                                                  const LV2_URID_Map& map, const Urids& urids) {
    const auto* options =
        static_cast<const LV2_Options_Option*>(findFeature(features, LV2_OPTIONS__options));
    if (options == nullptr) return std::nullopt;
    const LV2_URID key = map.map(map.handle, LV2_BUF_SIZE__sequenceSize);
    for (auto o = options; o->key != 0; ++o) {
        if (o->key != key || o->value == nullptr) {
            continue;
        }
        if (o->type == urids.atomInt && o->size == sizeof(std::int32_t)) {
            return *static_cast<const std::int32_t*>(o->value);
        }
        if (o->type == urids.atomLong && o->size == sizeof(std::int64_t)) {
            return *static_cast<const std::int64_t*>(o->value);
        }
    }
    return std::nullopt;
}

// Bus formats at the host's rate, keeping each bus's channel count.
bool setBusRate(platform::AUAudioUnitBusArray& busses, double sampleRate) {
    for (const auto& bus : busses.busses()) {
        const auto& f = bus->format();
        if (bus->setFormat(platform::AVAudioFormat(f.commonFormat(), sampleRate, f.channelCount(),
                                                   f.isInterleaved()))) {
            return false;
        }
    }
    return true;
}

} // namespace

Plugin::Plugin(PluginKind kind, const Urids& urids) : kind_(kind), urids_(urids) {}

Plugin::CycleStorage Plugin::cycleStorageFor(std::optional<std::int64_t> sequenceSize) {
    const std::int64_t size =
        std::clamp<std::int64_t>(sequenceSize.value_or(0), minSequenceSize, maxSequenceSize);
    return {static_cast<std::size_t>(size) / MIDIOutputCollector::eventSize(1),
            static_cast<std::size_t>(size)};
}

std::unique_ptr<Plugin> Plugin::create(PluginKind kind, double sampleRate,
                                       const LV2_Feature* const* features) {
    const LV2_URID_Map* map = findMap(features);
    if (map == nullptr || !std::isfinite(sampleRate) || sampleRate < 1.0 ||
        sampleRate > 16'000'000.0) {
        return nullptr;
    }
    std::unique_ptr<Plugin> p(new Plugin(kind, Urids::map(*map)));
    p->map_ = map;
    p->unmap_ = findUnmap(features);
    p->log_ = HostLog::from(features);
    // All of a cycle's storage, now: run() never allocates.
    const CycleStorage storage = cycleStorageFor(announcedSequenceSize(features, *map, p->urids_));
    p->events_.resize(storage.events);
    p->output_.reserve(storage.events, storage.bytes);
    p->factory_ = std::make_unique<audio_unit::MIDITessivaneAUAudioUnitFactory>();
    platform::AUError error;
    p->unit_ =
        p->factory_->createAudioUnitWithComponentDescription(componentDescription(kind), &error);
    if (!p->unit_) {
        return nullptr;
    }
    auto& unit = *p->unit_;
    // The host's rate is known for the life of the instance: set it and allocate now,
    // so that rules restored before activate already convert delays at this rate.
    if (!setBusRate(*unit.inputBusses(), sampleRate) ||
        !setBusRate(*unit.outputBusses(), sampleRate)) {
        return nullptr;
    }
    Plugin* self = p.get();
    unit.setTransportStateBlock(
        [self](platform::AUHostTransportStateFlags* flags, double* position, double*, double*) {
            if (flags != nullptr) {
                *flags = self->transport_.flags();
            }
            if (position != nullptr) {
                *position = static_cast<double>(self->transport_.position());
            }
            return true;
        });
    unit.setMIDIOutputEventBlock(platform::AUMIDIOutputEventBlock(&sendMIDIFromUnit, self));
    if (unit.allocateRenderResources()) {
        return nullptr;
    }
    // What meets a full output waits in the unit for the next cycle: as much as one
    // cycle's storage holds.
    unit.reserveWaitingOutput(storage.events, storage.bytes);
    p->render_ = unit.internalRenderBlock();
    return p;
}

std::shared_ptr<audio_unit::EditorAccess> Plugin::audioUnit() {
    return unit_;
}

Plugin::~Plugin() {
    render_ = nullptr;
    if (unit_ && unit_->renderResourcesAllocated()) {
        unit_->deallocateRenderResources();
    }
}

void Plugin::connectPort(std::uint32_t port, void* data) {
    switch (port) {
    case portMIDIIn:
        in_ = static_cast<const LV2_Atom_Sequence*>(data);
        break;
    case portMIDIOut:
        out_ = static_cast<LV2_Atom_Sequence*>(data);
        break;
    case portOutLeft:
    case portOutRight:
        if (kind_ == PluginKind::instrument) {
            audioOut_[port - portOutLeft] = static_cast<float*>(data);
        }
        break;
    default:
        break; // no such port: ignored
    }
}

void Plugin::activate() {
    active_ = true;
}

void Plugin::deactivate() {
    active_ = false;
}

bool Plugin::startOutput() {
    if (out_ == nullptr) {
        return false;
    }
    // The host left the capacity in the atom's size (its type may be a chunk).
    outputCapacity_ = out_->atom.size;
    outputStarted_ = true;
    out_->atom.type = urids_.atomSequence;
    if (outputCapacity_ < sizeof(LV2_Atom_Sequence_Body)) {
        out_->atom.size = 0; // no room even for an empty sequence's body
        return false;
    }
    out_->atom.size = sizeof(LV2_Atom_Sequence_Body);
    out_->body.unit = 0;
    out_->body.pad = 0;
    return true;
}

void Plugin::writeSilence(std::uint32_t frames) {
    for (float* buffer : audioOut_) {
        if (buffer != nullptr && frames > 0) {
            std::memset(buffer, 0, sizeof(float) * frames);
        }
    }
}

void Plugin::writeStateChanged(std::uint32_t capacity) {
    const std::uint32_t need = MIDIOutputCollector::eventSize(sizeof(LV2_Atom_Object_Body));
    if (out_->atom.size + need > capacity) {
        return; // no room this cycle: stays pending
    }
    if (!stateChanged_.exchange(false, std::memory_order_acq_rel)) {
        return;
    }
    auto* ev = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<std::uint8_t*>(&out_->body) +
                                                 out_->atom.size);
    ev->time.frames = 0;
    auto* obj = reinterpret_cast<LV2_Atom_Object*>(&ev->body);
    obj->atom.type = urids_.atomObject;
    obj->atom.size = sizeof(LV2_Atom_Object_Body);
    obj->body.id = 0;
    obj->body.otype = urids_.stateChanged;
    out_->atom.size += need;
}

platform::OSStatus Plugin::sendMIDI(std::int64_t sampleTime, std::int64_t length,
                                    const std::uint8_t* bytes) {
    if (length <= 0 || bytes == nullptr) {
        return platform::noErr; // an empty message is never written to the host
    }
    // The busy path: a short message that goes straight into the host's sequence. Taken
    // there, it could be taken by any cycle too (it fit this one's room).
    if (output_.addShort(sampleTime, bytes, static_cast<std::size_t>(length))) {
        return platform::noErr;
    }
    // A cycle without room for even the shortest event tells nothing of what the
    // host's output can take: there, a message only waits for a cycle that does.
    if (cycleEventRoom_ >= MIDIOutputCollector::eventSize(1) &&
        !output_.couldEverTake(static_cast<std::size_t>(length), cycleEventRoom_)) {
        return platform::kMIDIOutputMessageTooLong;
    }
    // No room left in this cycle (the reserved storage or the host's buffer): the unit
    // keeps the message for the next.
    return output_.add(sampleTime, bytes, static_cast<std::size_t>(length))
               ? platform::noErr
               : platform::kMIDIOutputFull;
}

platform::OSStatus Plugin::sendMIDIFromUnit(void* plugin, platform::AUEventSampleTime sampleTime,
                                            std::uint8_t, std::int64_t length,
                                            const std::uint8_t* bytes) {
    return static_cast<Plugin*>(plugin)->sendMIDI(sampleTime, length, bytes);
}

void Plugin::run(std::uint32_t frames) {
    const bool haveOutput = startOutput();
    const std::int64_t cycleStart = sampleTime_;
    if (!active_ || in_ == nullptr || out_ == nullptr || !render_) {
        // run before activate, or a port left unconnected: nothing renders, but
        // what is connected is still well-formed.
        writeSilence(frames);
        if (active_) {
            sampleTime_ += frames;
        }
        outputStarted_ = false;
        return;
    }

    std::size_t count = 0;
    // A pre-roll renders nothing. Beyond the storage (a host that sends more than the
    // sequence size it announced) is not processed; the log says so after the render.
    const std::size_t room = frames == 0 ? 0 : events_.size();
    std::uint64_t unprocessed = 0;
    std::uint32_t firstUnprocessed = 0;
    readInputSequence(
        in_, urids_, frames,
        [&](std::uint32_t offset, const std::uint8_t* bytes, std::uint32_t size) {
            if (count == room) {
                if (unprocessed++ == 0) {
                    firstUnprocessed = offset;
                }
                return;
            }
            // Filled in place: building a temporary and copying it stalls on the
            // byte-wise stores (this loop runs once per incoming event).
            platform::AURenderEvent& e = events_[count++];
            const std::int64_t t = cycleStart + offset;
            // Linked to the next slot as it is filled; the last is unlinked below.
            const platform::AURenderEvent* const next = &e + 1;
            if (size <= 3) {
                e.head = {next, t, platform::AURenderEventType::MIDI};
                e.MIDI.eventSampleTime = t;
                e.MIDI.eventType = static_cast<std::uint8_t>(platform::AURenderEventType::MIDI);
                e.MIDI.reserved = 0;
                e.MIDI.length = static_cast<std::uint16_t>(size);
                e.MIDI.cable = 0;
                e.MIDI.data[0] = bytes[0];
                e.MIDI.data[1] = size > 1 ? bytes[1] : 0;
                e.MIDI.data[2] = size > 2 ? bytes[2] : 0;
            } else {
                // The bytes stay in the host's input buffer, valid for this run.
                e.head = {next, t, platform::AURenderEventType::MIDISysEx};
                e.sysEx = platform::AUMIDISysExEvent{0, size, bytes};
            }
        },
        [&](std::uint32_t offset, std::optional<double> speed, std::optional<std::int64_t> frame) {
            transport_.update(speed, frame, offset);
        });

    cycleEventRoom_ = haveOutput ? outputCapacity_ - out_->atom.size : 0;
    // Rendered even without room for the shortest event (or for an empty sequence):
    // the input is still processed, and what it sends waits in the unit for a cycle
    // with room.
    if (frames > 0) {
        if (haveOutput) {
            if (stateChanged_.load(std::memory_order_acquire)) {
                writeStateChanged(outputCapacity_);
            }
            output_.beginCycle(cycleStart, frames, *out_, outputCapacity_, urids_.midiEvent);
        } else {
            // Nowhere to write: every message is refused as the output being full.
            output_.beginCycle(cycleStart, frames, 0);
        }
        const platform::AURenderEvent* head = nullptr;
        if (count > 0) {
            events_[count - 1].head.next = nullptr;
            head = events_.data();
        }
        platform::AudioUnitRenderActionFlags flags = 0;
        const platform::AudioTimeStamp timeStamp{static_cast<double>(cycleStart)};
        // A failing status (the output full, and more than could wait for a later
        // cycle) has ended the cycle early, and the unit's log says so; the host has no
        // use for it beyond what was written.
        const platform::OSStatus status =
            render_(&flags, &timeStamp, frames, 0, nullptr, head, nullptr);
        if (haveOutput) {
            output_.writeTo(*out_, outputCapacity_, urids_.midiEvent);
        }
        if (unprocessed > 0) {
            unit_->logUnprocessedInput(cycleStart + firstUnprocessed, unprocessed);
        }
        if (status == platform::kMIDIOutputFull || unprocessed > 0) {
            overflowedCycles_.fetch_add(1, std::memory_order_relaxed);
        }
    }
    transport_.advance(frames);
    sampleTime_ += frames;
    writeSilence(frames);
    outputStarted_ = false;
}

void Plugin::runFailed(std::uint32_t frames) noexcept {
    if (out_ != nullptr) {
        // Once the cycle's output was started its capacity was read; before, the atom
        // still holds what the host gave.
        const std::uint32_t capacity = outputStarted_ ? outputCapacity_ : out_->atom.size;
        outputStarted_ = false;
        if (capacity >= sizeof(LV2_Atom_Sequence_Body)) {
            out_->atom.type = urids_.atomSequence;
            out_->atom.size = sizeof(LV2_Atom_Sequence_Body);
            out_->body.unit = 0;
            out_->body.pad = 0;
        } else {
            out_->atom.size = 0;
        }
    }
    writeSilence(frames);
    runFailures_.fetch_add(1, std::memory_order_relaxed);
}

void Plugin::reportRunFailures() {
    const std::uint64_t failures = runFailures_.load(std::memory_order_relaxed);
    if (loggedRunFailures_.exchange(failures) != failures) {
        log_.error("a processing cycle failed; its MIDI was dropped (" + std::to_string(failures) +
                   " so far)");
    }
    const std::uint64_t overflows = overflowedCycles_.load(std::memory_order_relaxed);
    if (loggedOverflowedCycles_.exchange(overflows) != overflows) {
        log_.warning("a processing cycle had more MIDI than it could hold; the rest of it was "
                     "dropped (" +
                     std::to_string(overflows) + " so far)");
    }
}

LV2_State_Status Plugin::save(LV2_State_Store_Function store, LV2_State_Handle handle) {
    const auto state = unit_->fullState();
    if (!state) {
        return LV2_STATE_SUCCESS;
    }
    return storeFullState(*state, store, handle, urids_, *map_);
}

LV2_State_Status Plugin::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) {
    unit_->setFullState(retrieveFullState(retrieve, handle, urids_, unmap_));
    // Each unreadable document is told once; an open editor shows it too (the
    // controller picks it up with the reload this restore announced).
    if (const auto failure = unit_->stateReadFailure();
        failure && loggedStateFailure_.exchange(failure->number) != failure->number) {
        log_.warning(failure->reason);
    }
    return LV2_STATE_SUCCESS;
}

} // namespace tessivane::lv2
