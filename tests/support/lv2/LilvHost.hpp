#pragma once
// A small LV2 host on lilv (the library real hosts use) for the plug-in tests and the
// benchmark: a world with the bundles loaded from the build tree, a URID map, and an
// instance driven cycle by cycle with a real atom input and output sequence. The plug-in
// linked into the test itself, without its bundle, is hosted by InProcessPlugin.hpp; both
// hand over and read back the state through LV2State.hpp.

#include "support/LV2State.hpp"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessivane::testsupport {

struct OutEvent {
    std::int64_t frames;
    std::string type; // URI of the event's atom type (or object type for objects)
    std::vector<std::uint8_t> bytes;
    bool operator==(const OutEvent&) const = default;
};

class LilvHost {
  public:
    // Loads the given bundle directories (absolute paths); with `allInstalled`, every
    // bundle on the LV2 path too.
    explicit LilvHost(const std::vector<std::string>& bundleDirs, bool allInstalled = false);
    ~LilvHost();
    LilvHost(const LilvHost&) = delete;
    LilvHost& operator=(const LilvHost&) = delete;

    LV2_URID map(const char* uri);
    const char* unmap(LV2_URID urid);
    const LilvPlugin* plugin(const std::string& uri) const;

    LilvWorld* world = nullptr;
    LV2_URID_Map mapFeature{};
    LV2_URID_Unmap unmapFeature{};

  private:
    std::mutex mutex_;
    std::map<std::string, LV2_URID> ids_;
    std::vector<std::string> uris_;
};

class HostedPlugin {
  public:
    struct Options {
        double sampleRate = 48000;
        bool withMap = true;
        bool withOptions = true;
        std::uint32_t maxBlock = 4096;
        bool withLog = false; // log:log, whose messages land in logMessages()
        // buf-size:sequenceSize among the options, in bytes; none: not announced.
        std::optional<std::int32_t> sequenceSize;
    };
    HostedPlugin(LilvHost& host, const std::string& uri, Options options);
    HostedPlugin(LilvHost& host, const std::string& uri) : HostedPlugin(host, uri, Options{}) {}
    ~HostedPlugin();

    bool ok() const { return instance_ != nullptr; }
    LilvInstance* instance() { return instance_; }

    void activate();
    void deactivate();

    // Events for the next run (frame offsets within that cycle).
    void midi(std::uint32_t frame, std::vector<std::uint8_t> bytes);
    void position(std::uint32_t frame, std::optional<double> speed,
                  std::optional<std::int64_t> frameValue);
    // Runs one cycle with an output buffer of `outCapacity` bytes after the atom header
    // and returns what the plug-in wrote (see outputOverflowed for writes past it).
    std::vector<OutEvent> run(std::uint32_t frames, std::uint32_t outCapacity = 65536);
    // The same in three steps, for measuring: build the input from the events given
    // so far and connect the ports; run (again and again with the same input); read.
    void prepare(std::uint32_t frames, std::uint32_t outCapacity = 65536);
    void runPrepared(std::uint32_t frames);
    std::vector<OutEvent> output();

    // Connects a control port by symbol to a value (plug-ins with controls).
    void setControl(const std::string& symbol, float value);

    // State through the plug-in's state interface with a hand-made value.
    void restoreProperty(const std::optional<std::string>& value, LV2_URID type,
                         std::uint32_t flags = plainStateFlags);
    // State through lilv, as a host saves and reloads a project.
    std::string saveStateString();
    void restoreStateString(const std::string& ttl);
    // The value stored under the full-state property by a save now: as text when it is
    // an atom:String, else nothing; savedValue gives it whatever its type.
    std::optional<std::string> savedJSON();
    SavedStateValue savedValue();

    std::vector<float>& audio(std::size_t i) { return audio_[i]; }
    // What the plug-in wrote to the host's log (with Options::withLog), type URI first.
    std::vector<std::pair<std::string, std::string>> logMessages();
    void appendLog(LV2_URID type, const std::string& text); // the log feature's sink
    bool outputOverflowed() const { return overflow_; }
    // The output port's buffer as the plug-in left it after the last run, and the
    // capacity (bytes after the atom header) it was given.
    const LV2_Atom_Sequence* outputBuffer() const {
        return reinterpret_cast<const LV2_Atom_Sequence*>(out_.data());
    }
    std::uint32_t outputCapacity() const { return connectedOutCapacity_; }
    // Whether the last run() left a sequence (of at most its capacity) in the output.
    bool lastOutputWasSequence() const { return lastOutputWasSequence_; }
    // What a host would object to in the output that output() last read (see
    // OutputCheck.hpp), or null.
    const char* lastOutputFault() const { return lastOutputFault_; }

  private:
    struct Pending {
        std::uint32_t frame;
        bool isPosition;
        std::vector<std::uint8_t> bytes;
        std::optional<double> speed;
        std::optional<std::int64_t> frameValue;
    };
    // The input's room, or more when the events given need it.
    static constexpr std::size_t inputBytes = 64 * 1024;
    void buildInput();
    void connectAll(std::uint32_t outCapacity, std::uint32_t frames);
    std::vector<Pending> pending_;
    bool lastOutputWasSequence_ = false;
    const char* lastOutputFault_ = nullptr;
    std::uint32_t lastFrames_ = 0;

    LilvHost& host_;
    const LilvPlugin* plugin_ = nullptr;
    LilvInstance* instance_ = nullptr;
    Options options_;
    std::vector<LV2_Options_Option> optionList_;
    std::int32_t sequenceSize_ = 0;
    std::vector<LV2_Feature> featureStore_;
    std::vector<const LV2_Feature*> features_;
    std::vector<std::uint64_t> in_; // 8-byte aligned atom storage
    std::vector<std::uint64_t> out_;
    LV2_Atom_Forge forge_{};
    std::vector<std::vector<float>> audio_;
    std::map<std::uint32_t, float> controls_;
    std::vector<float> controlValues_;
    bool overflow_ = false;
    std::uint32_t connectedOutCapacity_ = 0;
    LV2_Log_Log logFeature_{};
    std::mutex logMutex_;
    std::vector<std::pair<std::string, std::string>> logMessages_;
    LV2_URID chunkType_ = 0;
};

} // namespace tessivane::testsupport
