/*
 * Hosts an LV2 plug-in through lilv for tests. LilvHost owns the world and a URID map whose
 * features point back at it, so it must outlive every HostedPlugin built on it. A HostedPlugin
 * queues MIDI and position events; prepare turns them into an atom sequence, connects every port
 * and clears the queue; runPrepared resets the output header and runs one cycle; output checks the
 * guard bytes past the output capacity and decodes what the plug-in wrote. State goes either
 * through the plug-in's state interface with the LV2State helpers or through lilv's own save and
 * restore.
 */
#include "support/lv2/LilvHost.hpp"
#include "support/LV2State.hpp"
#include "support/OutputCheck.hpp"

#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace tessivane::testsupport {

namespace {
// Every byte of the output buffer is filled with this before a run, so any byte in the guard zone
// after the capacity that differs from it was written past the capacity.
constexpr std::uint8_t guardByte = 0xA5;
constexpr std::size_t guardBytes = 256;
// The property URI under which the plug-in's whole state is saved and restored.
constexpr const char* stateKey = "urn:midi-tessivane:midi-tessivane-state";

// The handle is the HostedPlugin set in its constructor; longer messages are cut to the buffer,
// while the returned count is the full formatted length that vsnprintf reports.
int logVprintf(LV2_Log_Handle h, LV2_URID type, const char* fmt, va_list ap) {
    char text[4096];
    const int n = std::vsnprintf(text, sizeof text, fmt, ap);
    static_cast<HostedPlugin*>(h)->appendLog(type, text);
    return n;
}

int logPrintf(LV2_Log_Handle h, LV2_URID type, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const int n = logVprintf(h, type, fmt, ap);
    va_end(ap);
    return n;
}
} // namespace

// lilv wants a bundle as a directory URI with a trailing slash, hence the appended "/". The
// feature handles point at this object, which is why copying is deleted.
LilvHost::LilvHost(const std::vector<std::string>& bundleDirs, bool allInstalled) {
    world = lilv_world_new();
    if (allInstalled) {
        lilv_world_load_all(world);
    }
    for (const auto& dir : bundleDirs) {
        LilvNode* uri = lilv_new_file_uri(world, nullptr, (dir + "/").c_str());
        lilv_world_load_bundle(world, uri);
        lilv_node_free(uri);
    }
    mapFeature.handle = this;
    // Captureless lambdas convert to the plain function pointers the LV2 feature structs hold.
    mapFeature.map = [](LV2_URID_Map_Handle h, const char* uri) {
        return static_cast<LilvHost*>(h)->map(uri);
    };
    unmapFeature.handle = this;
    unmapFeature.unmap = [](LV2_URID_Unmap_Handle h, LV2_URID id) {
        return static_cast<LilvHost*>(h)->unmap(id);
    };
}

LilvHost::~LilvHost() {
    lilv_world_free(world);
}

// IDs are handed out from 1 in first-seen order, as 0 means no URID in LV2; mapping the same URI
// again returns the same ID. The lock is there because a plug-in may map from its own threads.
LV2_URID LilvHost::map(const char* uri) {
    std::lock_guard lock(mutex_);
    auto [it, inserted] = ids_.try_emplace(uri, static_cast<LV2_URID>(uris_.size() + 1));
    if (inserted) {
        uris_.push_back(uri);
    }
    return it->second;
}

const char* LilvHost::unmap(LV2_URID urid) {
    std::lock_guard lock(mutex_);
    // ID n is uris_[n - 1]; 0 and IDs never handed out give null.
    return (urid == 0 || urid > uris_.size()) ? nullptr : uris_[urid - 1].c_str();
}

// Null when the world has no plug-in with that URI; the HostedPlugin constructor turns that into
// an exception.
const LilvPlugin* LilvHost::plugin(const std::string& uri) const {
    LilvNode* node = lilv_new_uri(world, uri.c_str());
    const LilvPlugin* p = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), node);
    lilv_node_free(node);
    return p;
}

HostedPlugin::HostedPlugin(LilvHost& host, const std::string& uri, Options options)
    : host_(host), options_(options) {
    plugin_ = host.plugin(uri);
    if (plugin_ == nullptr) {
        throw std::runtime_error("plug-in not found: " + uri);
    }
    // The option entries hold pointers into this object's own members, so their values are read
    // where options_ and sequenceSize_ live.
    const auto intType = host.map(LV2_ATOM__Int);
    optionList_ = {
        {LV2_OPTIONS_INSTANCE, 0, host.map(LV2_BUF_SIZE__maxBlockLength), sizeof(std::int32_t),
         intType, &options_.maxBlock},
        {LV2_OPTIONS_INSTANCE, 0, host.map(LV2_BUF_SIZE__nominalBlockLength), sizeof(std::int32_t),
         intType, &options_.maxBlock},
    };
    if (options_.sequenceSize) {
        sequenceSize_ = *options_.sequenceSize;
        optionList_.push_back({LV2_OPTIONS_INSTANCE, 0, host.map(LV2_BUF_SIZE__sequenceSize),
                               sizeof(std::int32_t), intType, &sequenceSize_});
    }
    // An all-zero entry ends the option array.
    optionList_.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});
    // Five is the most features that can be pushed: one for the log, two for the map, two for the
    // options.
    featureStore_.reserve(5);
    if (options_.withLog) {
        logFeature_.handle = this;
        logFeature_.vprintf = &logVprintf;
        logFeature_.printf = &logPrintf;
        featureStore_.push_back({LV2_LOG__log, &logFeature_});
    }
    if (options_.withMap) {
        featureStore_.push_back({LV2_URID__map, &host.mapFeature});
        featureStore_.push_back({LV2_URID__unmap, &host.unmapFeature});
    }
    if (options_.withOptions) {
        featureStore_.push_back({LV2_OPTIONS__options, optionList_.data()});
        featureStore_.push_back({LV2_BUF_SIZE__boundedBlockLength, nullptr});
    }
    for (auto& f : featureStore_) {
        features_.push_back(&f);
    }
    // A null pointer ends the feature list lilv hands to the plug-in.
    features_.push_back(nullptr);
    // This may give null; ok() reports that, and the other methods use instance_ without checking.
    instance_ = lilv_plugin_instantiate(plugin_, options_.sampleRate, features_.data());
    lv2_atom_forge_init(&forge_, &host.mapFeature);

    const std::uint32_t ports = lilv_plugin_get_num_ports(plugin_);
    controlValues_.assign(ports, 0.0f);
    std::vector<float> defaults(ports, 0.0f);
    // lilv writes NaN where a port has no default, and a NaN never equals itself, so such ports
    // start at 0.
    lilv_plugin_get_port_ranges_float(plugin_, nullptr, nullptr, defaults.data());
    for (std::uint32_t i = 0; i < ports; ++i) {
        controlValues_[i] = defaults[i] == defaults[i] ? defaults[i] : 0.0f; // NaN when no default
    }
    pending_.clear();
}

HostedPlugin::~HostedPlugin() {
    if (instance_ != nullptr) {
        lilv_instance_free(instance_);
    }
}

void HostedPlugin::activate() {
    lilv_instance_activate(instance_);
}
void HostedPlugin::deactivate() {
    lilv_instance_deactivate(instance_);
}

// Queued only; nothing reaches the plug-in until the next prepare or run builds the input.
void HostedPlugin::midi(std::uint32_t frame, std::vector<std::uint8_t> bytes) {
    pending_.push_back({frame, false, std::move(bytes), std::nullopt, std::nullopt});
}

void HostedPlugin::position(std::uint32_t frame, std::optional<double> speed,
                            std::optional<std::int64_t> frameValue) {
    pending_.push_back({frame, true, {}, speed, frameValue});
}

// The value goes into controlValues_, which connectAll connects to the port, so it is read by the
// plug-in at its next run; an unknown symbol throws.
void HostedPlugin::setControl(const std::string& symbol, float value) {
    LilvNode* sym = lilv_new_string(host_.world, symbol.c_str());
    const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin_, sym);
    lilv_node_free(sym);
    if (port == nullptr) {
        throw std::runtime_error("no port " + symbol);
    }
    controlValues_[lilv_port_get_index(plugin_, port)] = value;
}

// Two 3-byte MIDI events need 16 + 2 × (16 + 8) = 64 bytes, as each body is padded to 8; the
// buffer is then 1 + 65536 / 8 words, since it never goes below inputBytes.
void HostedPlugin::buildInput() {
    // Each event's header and padded body; a position object takes at most 64 bytes.
    std::size_t need = sizeof(LV2_Atom_Sequence);
    for (const auto& p : pending_) {
        need += sizeof(LV2_Atom_Event) + (p.isPosition ? 64 : (p.bytes.size() + 7) / 8 * 8);
    }
    // in_ is reallocated here, which is why connectAll must run after this to connect the input
    // port to its new address.
    in_.assign(1 + (std::max(inputBytes, need) / 8), 0);
    lv2_atom_forge_set_buffer(&forge_, reinterpret_cast<std::uint8_t*>(in_.data()), in_.size() * 8);
    LV2_Atom_Forge_Frame seqFrame;
    // Frame times are written with unit 0, the form lv2_atom_forge_frame_time expects.
    lv2_atom_forge_sequence_head(&forge_, &seqFrame, 0);
    for (const auto& p : pending_) {
        lv2_atom_forge_frame_time(&forge_, p.frame);
        if (!p.isPosition) {
            lv2_atom_forge_atom(&forge_, static_cast<std::uint32_t>(p.bytes.size()),
                                host_.map(LV2_MIDI__MidiEvent));
            if (!p.bytes.empty()) { // an empty vector's data() may be null
                lv2_atom_forge_write(&forge_, p.bytes.data(),
                                     static_cast<std::uint32_t>(p.bytes.size()));
            }
        } else {
            LV2_Atom_Forge_Frame objFrame;
            // A time:Position object with id 0; speed and frame are added only when given, speed
            // as a float and frame as a long.
            lv2_atom_forge_object(&forge_, &objFrame, 0, host_.map(LV2_TIME__Position));
            if (p.speed) {
                lv2_atom_forge_key(&forge_, host_.map(LV2_TIME__speed));
                lv2_atom_forge_float(&forge_, static_cast<float>(*p.speed));
            }
            if (p.frameValue) {
                lv2_atom_forge_key(&forge_, host_.map(LV2_TIME__frame));
                lv2_atom_forge_long(&forge_, *p.frameValue);
            }
            lv2_atom_forge_pop(&forge_, &objFrame);
        }
    }
    // Closing the sequence frame writes its final size into the header.
    lv2_atom_forge_pop(&forge_, &seqFrame);
}

void HostedPlugin::connectAll(std::uint32_t outCapacity, std::uint32_t frames) {
    // For a capacity of 65536: 8 + 65536 + 256 = 65800 bytes, held in 8226 words; the buffer only
    // grows, so it is reused across runs.
    const std::size_t outBytes = sizeof(LV2_Atom) + outCapacity + guardBytes;
    if (out_.size() * 8 < outBytes) {
        out_.assign(outBytes / 8 + 1, 0);
    }
    auto* raw = reinterpret_cast<std::uint8_t*>(out_.data());
    std::memset(raw, guardByte, out_.size() * 8);
    // A host resets the output's size to its capacity and its type to a chunk.
    connectedOutCapacity_ = outCapacity;
    chunkType_ = host_.map(LV2_ATOM__Chunk);

    const std::uint32_t ports = lilv_plugin_get_num_ports(plugin_);
    LilvNode* audioClass = lilv_new_uri(host_.world, LV2_CORE__AudioPort);
    LilvNode* controlClass = lilv_new_uri(host_.world, LV2_CORE__ControlPort);
    LilvNode* atomClass = lilv_new_uri(host_.world, LV2_ATOM__AtomPort);
    LilvNode* inputClass = lilv_new_uri(host_.world, LV2_CORE__InputPort);
    // Entries for ports that are not audio stay empty.
    audio_.resize(ports);
    for (std::uint32_t i = 0; i < ports; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, i);
        if (lilv_port_is_a(plugin_, port, audioClass)) {
            audio_[i].assign(frames + 1, 1.0f); // not silent, so a missing write shows
            lilv_instance_connect_port(instance_, i, audio_[i].data());
        } else if (lilv_port_is_a(plugin_, port, controlClass)) {
            // controlValues_ is not resized after the constructor, so this address stays valid and
            // setControl after connecting still takes effect.
            lilv_instance_connect_port(instance_, i, &controlValues_[i]);
        } else if (lilv_port_is_a(plugin_, port, atomClass)) {
            // All atom inputs share in_ and all atom outputs share the one guarded buffer; ports
            // of any other class stay unconnected.
            lilv_instance_connect_port(instance_, i,
                                       lilv_port_is_a(plugin_, port, inputClass)
                                           ? static_cast<void*>(in_.data())
                                           : static_cast<void*>(raw));
        }
    }
    lilv_node_free(audioClass);
    lilv_node_free(controlClass);
    lilv_node_free(atomClass);
    lilv_node_free(inputClass);
}

// Build before connect because building moves the input buffer; clearing the queue makes the next
// cycle start with no events, while repeated runPrepared calls reuse this input.
void HostedPlugin::prepare(std::uint32_t frames, std::uint32_t outCapacity) {
    buildInput();
    connectAll(outCapacity, frames);
    pending_.clear();
}

void HostedPlugin::runPrepared(std::uint32_t frames) {
    // A host resets the output's size to its capacity and its type to a chunk.
    auto* outAtom = reinterpret_cast<LV2_Atom*>(out_.data());
    // The plug-in overwrites the output atom's size and type, so they are reset before every run,
    // not only in connectAll.
    outAtom->size = connectedOutCapacity_;
    outAtom->type = chunkType_;
    // Kept for the frame-range check in output().
    lastFrames_ = frames;
    lilv_instance_run(instance_, frames);
}

std::vector<OutEvent> HostedPlugin::run(std::uint32_t frames, std::uint32_t outCapacity) {
    prepare(frames, outCapacity);
    runPrepared(frames);
    return output();
}

std::vector<OutEvent> HostedPlugin::output() {
    const std::uint32_t outCapacity = connectedOutCapacity_;
    auto* raw = reinterpret_cast<std::uint8_t*>(out_.data());
    // Scans only the guard zone; overflow_ is never cleared here, so once set it stays set for
    // this plug-in.
    for (std::size_t i = sizeof(LV2_Atom) + outCapacity;
         i < sizeof(LV2_Atom) + outCapacity + guardBytes; ++i) {
        if (raw[i] != guardByte) {
            overflow_ = true;
        }
    }
    std::vector<OutEvent> events;
    const auto* seq = reinterpret_cast<const LV2_Atom_Sequence*>(raw);
    lastOutputFault_ = outputFault(*seq, lastFrames_, outCapacity,
                                   {host_.map(LV2_ATOM__Sequence), host_.map(LV2_MIDI__MidiEvent),
                                    host_.map(LV2_ATOM__Object)});
    // A header that is not a sequence, or claims more than the capacity, is not walked, as its
    // events could lie past the buffer; the result is then an empty list.
    if (seq->atom.type != host_.map(LV2_ATOM__Sequence) || seq->atom.size > outCapacity) {
        if (seq->atom.size > outCapacity) {
            overflow_ = true;
        }
        lastOutputWasSequence_ = false;
        return events;
    }
    lastOutputWasSequence_ = true;
    LV2_ATOM_SEQUENCE_FOREACH(seq, ev) {
        const auto* body = static_cast<const std::uint8_t*>(LV2_ATOM_BODY_CONST(&ev->body));
        // An unmappable type becomes "?"; for objects the object's class is reported instead, so a
        // position shows as time:Position.
        std::string type = host_.unmap(ev->body.type) ? host_.unmap(ev->body.type) : "?";
        if (ev->body.type == host_.map(LV2_ATOM__Object)) {
            const auto* obj = reinterpret_cast<const LV2_Atom_Object*>(&ev->body);
            type = host_.unmap(obj->body.otype) ? host_.unmap(obj->body.otype) : "?";
        }
        // The bytes are the whole atom body, for an object its id, class and properties too.
        events.push_back({ev->time.frames, type, {body, body + ev->body.size}});
    }
    return events;
}

void HostedPlugin::restoreProperty(const std::optional<std::string>& value, LV2_URID type,
                                   std::uint32_t flags) {
    const auto* iface = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance_, LV2_STATE__interface));
    if (iface == nullptr) {
        throw std::runtime_error("no state interface");
    }
    // A missing value is passed as null with size 0; otherwise the size counts the terminating
    // NUL, so "{}" gives 3.
    restoreStateValue(*iface, lilv_instance_get_handle(instance_), host_.map(stateKey),
                      value ? value->c_str() : nullptr, value ? value->size() + 1 : 0, type, flags);
}

void HostedPlugin::appendLog(LV2_URID type, const std::string& text) {
    // The plug-in may log from any thread, hence the lock here and in logMessages, which returns a
    // copy.
    std::lock_guard lock(logMutex_);
    logMessages_.emplace_back(host_.unmap(type), text);
}

std::vector<std::pair<std::string, std::string>> HostedPlugin::logMessages() {
    std::lock_guard lock(logMutex_);
    return logMessages_;
}

std::optional<std::string> HostedPlugin::savedJSON() {
    return savedValue().text;
}

SavedStateValue HostedPlugin::savedValue() {
    const auto* iface = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance_, LV2_STATE__interface));
    // The value is read under stateKey, with atom:String as the type whose text savedJSON picks
    // out.
    return saveStateValue(*iface, lilv_instance_get_handle(instance_), host_.map(stateKey),
                          host_.map(LV2_ATOM__String));
}

std::string HostedPlugin::saveStateString() {
    // A snapshot with no file directories, then serialized under a fixed subject URI; a null text
    // from lilv yields an empty string.
    LilvState* state =
        lilv_state_new_from_instance(plugin_, instance_, &host_.mapFeature, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    char* text = lilv_state_to_string(host_.world, &host_.mapFeature, &host_.unmapFeature, state,
                                      "urn:midi-tessivane:test-state", nullptr);
    std::string s = text ? text : "";
    lilv_free(text);
    lilv_state_free(state);
    return s;
}

void HostedPlugin::restoreStateString(const std::string& ttl) {
    LilvState* state = lilv_state_new_from_string(host_.world, &host_.mapFeature, ttl.c_str());
    if (state == nullptr) {
        throw std::runtime_error("state did not parse");
    }
    // Restored with no features and no port-value callback, so only what the plug-in's state
    // interface reads back is applied.
    lilv_state_restore(state, instance_, nullptr, nullptr, 0, nullptr);
    lilv_state_free(state);
}

} // namespace tessivane::testsupport
