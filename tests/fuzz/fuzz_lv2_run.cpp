// What a host can put in the input sequence, cycle after cycle: MIDI of every length
// (0 included, system exclusive included), time:Position objects with missing, extra
// or mistyped properties and sizes that lie, atoms of unknown types, events out of
// time order or outside the cycle, events whose sizes run past the sequence. The
// sequence's own declared size always fits its buffer (hosts guarantee that much).
// Between cycles: activate, deactivate, another rule set. Output capacities range from
// none to plenty. Each output is checked as a host would (InProcessPlugin::run).

#include "support/InProcessPlugin.hpp"
#include "support/RuleJSON.hpp"

#include <lv2/time/time.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tessivane::testsupport;
namespace j = tessivane::testsupport::json;

namespace {

// Takes bytes from the fuzz input; zero once it runs dry.
class Bytes {
  public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t u16() { return static_cast<std::uint16_t>(u8() | (u8() << 8)); }
    std::uint32_t u32() { return u16() | (static_cast<std::uint32_t>(u16()) << 16); }
    std::uint64_t u64() { return u32() | (static_cast<std::uint64_t>(u32()) << 32); }
    void take(std::vector<std::uint8_t>& out, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            out.push_back(u8());
        }
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Rule sets in the stored form: one of every trigger kind with short delays; one whose
// delayed outputs pile up; none at all. The on-load rule is compiled but does not fire:
// every input starts from an instance past its first render (InProcessPlugin::reset).
std::vector<std::string> ruleSets() {
    const auto note = j::protocol(j::withChannel(144, j::value(1)), j::value(60), j::value(100));
    const auto respective =
        j::protocol(j::withChannel(144, j::triggerChannel()), j::respective(), j::respective());
    const auto sysEx = j::sysEx({240, 1, 2, 3, 247});
    const auto anyNote = j::voice(j::noteOn(j::any()), j::any(), "PassThrough");
    const auto every = j::document({
        j::rule(j::output(note), j::onLoad(), "r"),
        j::rule(j::output(respective, 2), anyNote, "r"),
        j::rule(j::output(note), j::voice(j::controlChange(7, j::any()), j::any(), "EatMatching"),
                "r"),
        j::rule(j::output(sysEx, 1), j::realtime("Start", "EatNonMatching"), "r"),
        j::rule(j::output(note), j::realtime("Stop", "PassThrough"), "r"),
        j::rule(j::output(note, 3), j::host("Start"), "r"),
        j::rule(j::output(sysEx), j::host("Stop"), "r"),
        j::rule(j::output(note, 1), j::host("Continue"), "r"),
    });
    const auto piling = j::document({
        j::rule(j::output(respective, 5000), j::voice(j::noteOn(j::any()), j::any(), "EatMatching"),
                "r"),
        j::rule(j::output(note, 1), anyNote, "r"),
    });
    return {every, piling, j::document({})};
}

// Appends one atom event to `body` (8-byte aligned, as a forge writes it).
void event(std::vector<std::uint8_t>& body, std::int64_t time, std::uint32_t type,
           const std::vector<std::uint8_t>& payload, std::uint32_t declaredSize) {
    LV2_Atom_Event ev{};
    ev.time.frames = time;
    ev.body.size = declaredSize;
    ev.body.type = type;
    const auto* h = reinterpret_cast<const std::uint8_t*>(&ev);
    body.insert(body.end(), h, h + sizeof ev);
    body.insert(body.end(), payload.begin(), payload.end());
    body.resize(body.size() + lv2_atom_pad_size(static_cast<std::uint32_t>(payload.size())) -
                payload.size());
}

void append(std::vector<std::uint8_t>& v, const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    v.insert(v.end(), b, b + n);
}

// A time:Position (or another object) whose properties come from the input: known and
// unknown keys, numbers of every type, wrong types, lying sizes.
std::vector<std::uint8_t> positionObject(Bytes& in, InProcessPlugin& p) {
    const LV2_URID keys[] = {p.map(LV2_TIME__frame), p.map(LV2_TIME__speed), p.map(LV2_TIME__bar),
                             p.map(LV2_TIME__beatsPerMinute)};
    const LV2_URID types[] = {p.map(LV2_ATOM__Float),  p.map(LV2_ATOM__Double),
                              p.map(LV2_ATOM__Long),   p.map(LV2_ATOM__Int),
                              p.map(LV2_ATOM__String), p.map(LV2_ATOM__Object)};
    std::vector<std::uint8_t> obj;
    const std::uint8_t shape = in.u8();
    LV2_Atom_Object_Body head{0, (shape & 1) ? p.map(LV2_TIME__Position) : in.u8()};
    append(obj, &head, sizeof head);
    const int properties = in.u8() % 5;
    for (int i = 0; i < properties; ++i) {
        const std::uint8_t k = in.u8();
        LV2_Atom_Property_Body prop{};
        prop.key = (k & 4) ? in.u8() : keys[k % 4];
        prop.context = 0;
        prop.value.type = (k & 8) ? in.u8() : types[(k >> 4) % 6];
        const std::uint32_t real = (k & 0x80) ? in.u8() % 17 : 8;
        prop.value.size = (k & 0x40) ? in.u8() : real; // may lie
        append(obj, &prop, sizeof prop);
        std::vector<std::uint8_t> value;
        in.take(value, real);
        value.resize(lv2_atom_pad_size(real));
        obj.insert(obj.end(), value.begin(), value.end());
    }
    if (shape & 2) {
        obj.resize(obj.size() - std::min<std::size_t>(obj.size(), in.u8() % 24)); // cut short
    }
    return obj;
}

// The input sequence of one cycle, as a buffer of exactly its declared size.
std::vector<std::uint64_t> sequence(Bytes& in, InProcessPlugin& p, std::uint32_t frames) {
    std::vector<std::uint8_t> body(sizeof(LV2_Atom_Sequence_Body), 0);
    const LV2_URID midi = p.map(LV2_MIDI__MidiEvent);
    const int count = in.u8() % 24;
    std::int64_t time = 0;
    for (int i = 0; i < count && !in.empty(); ++i) {
        const std::uint8_t kind = in.u8();
        const std::uint8_t when = in.u8();
        if (when < 200) { // mostly in order
            time = static_cast<std::int64_t>(static_cast<std::uint64_t>(time) + when % 4);
        } else if (when < 240) {
            time = static_cast<std::int64_t>(in.u32() % (frames + 2)) - 1; // anywhere
        } else {
            time = static_cast<std::int64_t>(in.u64()); // any 64-bit value
        }
        std::vector<std::uint8_t> payload;
        switch (kind % 6) {
        case 0:
        case 1: { // short MIDI, 0 to 3 bytes and a few more
            const std::uint32_t n = in.u8() % 5;
            in.take(payload, n);
            event(body, time, midi, payload, n);
            break;
        }
        case 2: { // system exclusive of any length up to a few hundred bytes
            const std::uint32_t n = 4 + in.u16() % 400;
            payload.push_back(0xF0);
            in.take(payload, n - 2);
            payload.push_back(0xF7);
            event(body, time, midi, payload, n);
            break;
        }
        case 3: { // time:Position, well or badly formed
            payload = positionObject(in, p);
            const LV2_URID type = (kind & 8) ? p.map(LV2_ATOM__Blank) : p.map(LV2_ATOM__Object);
            event(body, time, type, payload, static_cast<std::uint32_t>(payload.size()));
            break;
        }
        case 4: { // an atom of an unknown type
            const std::uint32_t n = in.u8() % 32;
            in.take(payload, n);
            event(body, time, 1000 + in.u8(), payload, n);
            break;
        }
        default: { // a size that runs past the sequence's end
            const std::uint32_t n = in.u8() % 8;
            in.take(payload, n);
            const LV2_URID type = (kind & 8) ? midi : p.map(LV2_ATOM__Object);
            event(body, time, type, payload, n + 1 + in.u16());
            break;
        }
        }
    }
    std::vector<std::uint64_t> buffer((sizeof(LV2_Atom) + body.size() + 7) / 8, 0);
    auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(buffer.data());
    seq->atom.size = static_cast<std::uint32_t>(body.size());
    seq->atom.type = p.map(LV2_ATOM__Sequence);
    std::memcpy(&seq->body, body.data(), body.size());
    return buffer;
}

std::uint32_t capacity(Bytes& in) {
    switch (in.u8() % 6) {
    case 0:
        return 0;
    case 1:
        return 8; // room for the sequence's body and no event
    case 2:
        return 8 + in.u8() % 64;
    case 3:
        return in.u16();
    default:
        return 65536;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::string> sets = ruleSets();
    Bytes in(data, size);
    const std::uint8_t setup = in.u8();
    // Each instance with the index of the rule set it holds (none at first).
    static InProcessPlugin effect(false);
    static InProcessPlugin instrument(true);
    static std::size_t held[2] = {sets.size(), sets.size()};
    const bool isInstrument = (setup & 0x80) != 0;
    InProcessPlugin& p = isInstrument ? instrument : effect;
    std::size_t& set = held[isInstrument];
    p.reset();
    if (set != setup % sets.size()) {
        set = setup % sets.size();
        p.restoreText(sets[set]);
    }
    if ((setup & 0x40) == 0) {
        p.activate();
    }
    for (int cycle = 0; cycle < 32 && !in.empty(); ++cycle) {
        const std::uint8_t op = in.u8();
        if (op >= 240) {
            p.deactivate();
        } else if (op >= 224) {
            p.activate();
        } else if (op >= 222) { // rarely: a restore takes the time of many cycles
            set = op % sets.size();
            p.restoreText(sets[set]);
        }
        const std::uint16_t f = in.u16();
        const std::uint32_t frames = (f & 0x8000) ? 0 : f % 4097;
        const std::uint32_t room = capacity(in);
        const auto input = sequence(in, p, frames);
        p.run(reinterpret_cast<const std::uint8_t*>(input.data()), frames, room);
    }
    return 0;
}
