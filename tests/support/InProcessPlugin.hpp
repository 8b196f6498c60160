#pragma once
// The plug-in hosted in-process through its descriptor, as the fuzz targets and the
// plug-in tests drive it (linked in, so that coverage reaches into it): a URID map, a
// log that discards what the plug-in tells it (without one, a fuzz run writes every
// broken state it restores to standard error), the state interface with hand-made
// values, and cycles whose output buffers are allocated to their exact capacity, so that
// AddressSanitizer sees any write past them, and whose output is checked as a host
// checks it. A malformed output aborts with a message.
//
// The fuzz targets keep one instance for the whole process and reset() it between
// inputs: instantiating one reserves and clears storage for thousands of events and
// delayed messages, which would otherwise cost more than the input itself.
//
// Threads: one; everything here runs on the caller's thread.

#include "lv2/Descriptor.hpp"
#include "lv2/Identifiers.hpp"
#include "lv2/Plugin.hpp"
#include "support/LV2State.hpp"
#include "support/OutputCheck.hpp"

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/log/log.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessivane::testsupport {

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "in-process host: %s\n", what);
    std::abort();
}

class InProcessPlugin {
  public:
    // The sequence size a host announces in its options, as an atom of `type`.
    struct SequenceSize {
        std::int64_t bytes = 0;
        const char* type = LV2_ATOM__Int;
    };

    // A fresh, inactive instance of the effect or the instrument; with `sequenceSize`,
    // the host announces it.
    explicit InProcessPlugin(bool instrument = false, double rate = 48000,
                             std::optional<SequenceSize> sequenceSize = std::nullopt) {
        mapFeature_ = {
            this, [](LV2_URID_Map_Handle h, const char* uri) {
                auto& ids = static_cast<InProcessPlugin*>(h)->ids_;
                return ids.try_emplace(uri, static_cast<LV2_URID>(ids.size() + 1)).first->second;
            }};
        feature_ = {LV2_URID__map, &mapFeature_};
        logFeature_ = {nullptr, &discardf, &vdiscard};
        logFeatureEntry_ = {LV2_LOG__log, &logFeature_};
        if (sequenceSize) {
            sequenceSize_ = sequenceSize->bytes;
            sequenceSize32_ = static_cast<std::int32_t>(sequenceSize->bytes);
            const bool isLong = std::string(sequenceSize->type) == LV2_ATOM__Long;
            options_[0] = {LV2_OPTIONS_INSTANCE,
                           0,
                           map(LV2_BUF_SIZE__sequenceSize),
                           isLong ? 8u : 4u,
                           map(sequenceSize->type),
                           isLong ? static_cast<const void*>(&sequenceSize_)
                                  : static_cast<const void*>(&sequenceSize32_)};
            optionsFeature_ = {LV2_OPTIONS__options, options_};
            features_[2] = &optionsFeature_;
        }
        d_ = instrument ? lv2::instrumentDescriptor() : lv2::effectDescriptor();
        h_ = d_->instantiate(d_, rate, "", features_);
        if (h_ == nullptr) {
            fail("instantiate failed");
        }
        state_ = static_cast<const LV2_State_Interface*>(d_->extension_data(LV2_STATE__interface));
        instrument_ = instrument;
    }
    ~InProcessPlugin() { d_->cleanup(h_); }
    InProcessPlugin(const InProcessPlugin&) = delete;
    InProcessPlugin& operator=(const InProcessPlugin&) = delete;

    LV2_URID map(const char* uri) { return mapFeature_.map(this, uri); }
    // The URI mapped to `urid` (empty when none); the plug-in itself is given no unmap.
    std::string unmap(LV2_URID urid) const {
        for (const auto& [uri, id] : ids_)
            if (id == urid) return uri;
        return {};
    }
    LV2_URID_Map* uridMap() { return &mapFeature_; }
    LV2_URID stateKey() { return map(lv2::stateURI); }
    // The features it was instantiated with (a URID map, the log, the options when a
    // sequence size was given), null-terminated.
    const LV2_Feature* const* features() const { return features_; }
    const LV2_Feature* mapFeature() const { return &feature_; }

    const LV2_Descriptor* descriptor() const { return d_; }
    LV2_Handle handle() const { return h_; }
    lv2::Plugin& plugin() { return *static_cast<lv2::Plugin*>(h_); }

    void activate() { d_->activate(h_); }
    void deactivate() { d_->deactivate(h_); }

    // Hands the plug-in a value of `size` bytes and `type` under the full-state key
    // (nothing at all when `value` is null), copied into storage of exactly that size.
    LV2_State_Status restore(const void* value, std::size_t size, LV2_URID type,
                             std::uint32_t flags = plainStateFlags) {
        return restoreStateValue(*state_, h_, stateKey(), value, size, type, flags);
    }
    LV2_State_Status restoreText(const std::string& text) {
        return restore(text.c_str(), text.size() + 1, map(LV2_ATOM__String));
    }

    // What a save stores under the full-state key, whatever its type.
    SavedStateValue saveValue() {
        const SavedStateValue saved =
            saveStateValue(*state_, h_, stateKey(), map(LV2_ATOM__String));
        if (saved.status != LV2_STATE_SUCCESS) {
            fail("save failed");
        }
        return saved;
    }

    // The text stored under the full-state key, as an atom:String (nothing if absent).
    std::optional<std::string> save() {
        const SavedStateValue saved =
            saveStateValue(*state_, h_, stateKey(), map(LV2_ATOM__String));
        if (saved.status != LV2_STATE_SUCCESS) {
            fail("save failed");
        }
        if (saved.wrongType) {
            fail("saved value is not a NUL-terminated atom:String");
        }
        return saved.text;
    }

    // One cycle: `input` is the whole atom sequence (header included), `capacity` the
    // bytes of output after the atom header. Checks what a host checks of the output.
    void run(const std::uint8_t* input, std::uint32_t frames, std::uint32_t capacity) {
        cycle(input, frames, capacity, true);
    }
    // The same with no input event.
    void run(std::uint32_t frames, std::uint32_t capacity) {
        const LV2_Atom_Sequence empty{{sizeof(LV2_Atom_Sequence_Body), map(LV2_ATOM__Sequence)},
                                      {0, 0}};
        run(reinterpret_cast<const std::uint8_t*>(&empty), frames, capacity);
    }
    // What the last cycle wrote, as the plug-in left it.
    const LV2_Atom_Sequence* output() const {
        return reinterpret_cast<const LV2_Atom_Sequence*>(out_.get());
    }

    // Back to the state every input starts from, whatever the last one left, through the
    // host's entry points: inactive, the transport stopped at frame 0, no delayed message
    // left. The rules stay: restoring them is most of an input's cost, so the caller
    // restores only what differs. Delayed messages are run out over cycles of the
    // longest length a host can ask for; one due later still than that stays queued.
    void reset() {
        activate();
        std::uint64_t stop[16] = {};
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, &mapFeature_);
        lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(stop), sizeof stop);
        LV2_Atom_Forge_Frame sequence, position;
        lv2_atom_forge_sequence_head(&forge, &sequence, 0);
        lv2_atom_forge_frame_time(&forge, 0);
        lv2_atom_forge_object(&forge, &position, 0, map(LV2_TIME__Position));
        lv2_atom_forge_key(&forge, map(LV2_TIME__speed));
        lv2_atom_forge_float(&forge, 0.0f);
        lv2_atom_forge_key(&forge, map(LV2_TIME__frame));
        lv2_atom_forge_long(&forge, 0);
        lv2_atom_forge_pop(&forge, &position);
        lv2_atom_forge_pop(&forge, &sequence);
        const LV2_Atom_Sequence empty{{sizeof(LV2_Atom_Sequence_Body), map(LV2_ATOM__Sequence)},
                                      {0, 0}};
        const auto* input = reinterpret_cast<const std::uint8_t*>(stop);
        for (int i = 0; i < 16; ++i) {
            if (cycle(input, UINT32_MAX, drainRoom, false) == 0) {
                break;
            }
            input = reinterpret_cast<const std::uint8_t*>(&empty);
        }
        deactivate();
    }

    std::size_t eventsWritten() const { return eventsWritten_; }

  private:
    static constexpr std::uint32_t drainRoom = 65536;

    static int vdiscard(LV2_Log_Handle, LV2_URID, const char*, va_list) { return 0; }
    static int discardf(LV2_Log_Handle, LV2_URID, const char*, ...) { return 0; }

    // Returns the number of events written. The instrument's audio outputs are given
    // buffers when `audio` is set and left unconnected otherwise.
    std::size_t cycle(const std::uint8_t* input, std::uint32_t frames, std::uint32_t capacity,
                      bool audio) {
        out_ = std::make_unique<std::uint64_t[]>((sizeof(LV2_Atom) + capacity + 7) / 8);
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(out_.get());
        seq->atom = {capacity, map(LV2_ATOM__Chunk)};
        std::vector<float> left(audio ? frames : 0, 1.0f), right(audio ? frames : 0, 1.0f);
        d_->connect_port(h_, 0, const_cast<std::uint8_t*>(input));
        d_->connect_port(h_, 1, seq);
        if (instrument_) {
            d_->connect_port(h_, 2, audio ? left.data() : nullptr);
            d_->connect_port(h_, 3, audio ? right.data() : nullptr);
        }
        const std::size_t before = eventsWritten_;
        d_->run(h_, frames);
        checkOutput(*seq, frames, capacity);
        for (std::uint32_t i = 0; instrument_ && audio && i < frames; ++i) {
            if (left[i] != 0.0f || right[i] != 0.0f) {
                fail("audio output not silent");
            }
        }
        for (std::uint32_t port = 0; port < (instrument_ ? 4u : 2u); ++port) {
            d_->connect_port(h_, port, nullptr);
        }
        return eventsWritten_ - before;
    }

    void checkOutput(const LV2_Atom_Sequence& seq, std::uint32_t frames, std::uint32_t capacity) {
        const OutputTypes types{map(LV2_ATOM__Sequence), map(LV2_MIDI__MidiEvent),
                                map(LV2_ATOM__Object)};
        if (const char* fault = outputFault(seq, frames, capacity, types, &eventsWritten_)) {
            fail(fault);
        }
    }

    std::map<std::string, LV2_URID> ids_;
    LV2_URID_Map mapFeature_{};
    LV2_Feature feature_{};
    LV2_Log_Log logFeature_{};
    LV2_Feature logFeatureEntry_{};
    const LV2_Feature* features_[4] = {&feature_, &logFeatureEntry_, nullptr, nullptr};
    std::int64_t sequenceSize_ = 0;
    std::int32_t sequenceSize32_ = 0;
    LV2_Options_Option options_[2] = {};
    LV2_Feature optionsFeature_{};
    std::unique_ptr<std::uint64_t[]> out_;
    const LV2_Descriptor* d_ = nullptr;
    LV2_Handle h_ = nullptr;
    const LV2_State_Interface* state_ = nullptr;
    bool instrument_ = false;
    std::size_t eventsWritten_ = 0;
};

} // namespace tessivane::testsupport
