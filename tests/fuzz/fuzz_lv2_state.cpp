// A host hands restore whatever its project file holds under the plug-in's state key:
// any bytes, of any atom type, with or without a closing NUL, or nothing. Restore must
// never crash, the restored rules must run, and what is saved then must read back to
// the same saved value (saving twice gives the same bytes, of the same type).
//
// Input: one byte picks the value's form, the rest is the value.

#include "support/InProcessPlugin.hpp"

#include <lv2/atom/forge.h>

#include <vector>

using namespace tessivane::testsupport;

namespace {

// One cycle with a note, a controller and a start message, so the restored rules run.
void runOnce(InProcessPlugin& p) {
    std::uint64_t buffer[32] = {};
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, p.uridMap());
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(buffer), sizeof buffer);
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_sequence_head(&forge, &frame, 0);
    const std::uint8_t messages[][3] = {{0x90, 60, 100}, {0xB0, 7, 1}, {0xFA, 0, 0}};
    const std::uint32_t sizes[] = {3, 3, 1};
    for (std::uint32_t i = 0; i < 3; ++i) {
        lv2_atom_forge_frame_time(&forge, i);
        lv2_atom_forge_atom(&forge, sizes[i], p.map(LV2_MIDI__MidiEvent));
        lv2_atom_forge_write(&forge, messages[i], sizes[i]);
    }
    lv2_atom_forge_pop(&forge, &frame);
    p.run(reinterpret_cast<const std::uint8_t*>(buffer), 64, 4096);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    static InProcessPlugin p(false);
    p.reset(); // the restore below replaces the rules, whatever it is given
    const std::uint8_t form = data[0];
    std::vector<std::uint8_t> value(data + 1, data + size);
    if ((form & 4) != 0) {
        value.push_back(0); // a host that stored the closing NUL, as the plug-in does
    }
    LV2_URID type = p.map(LV2_ATOM__String);
    switch (form & 3) {
    case 1:
        type = p.map(LV2_ATOM__Chunk);
        break;
    case 2:
        type = p.map(LV2_ATOM__Int);
        break;
    default:
        break;
    }
    const bool present = (form & 3) != 3;
    if ((form & 8) != 0) {
        p.activate(); // restore on an active instance, between runs
    }
    if (p.restore(present ? value.data() : nullptr, value.size(), type) != LV2_STATE_SUCCESS) {
        fail("restore reported a failure");
    }
    p.activate();
    runOnce(p);

    // What is saved, whatever its type (a value that could not be read goes back as it
    // came), must read back to the same saved value.
    const SavedStateValue first = p.saveValue();
    if (first.bytes) {
        static InProcessPlugin q(false);
        const LV2_URID type = q.map(p.unmap(first.type).c_str()); // each has its own map
        if (q.restore(first.bytes->data(), first.bytes->size(), type, first.flags) !=
            LV2_STATE_SUCCESS) {
            fail("restore of a saved state failed");
        }
        const SavedStateValue second = q.saveValue();
        if (second.bytes != first.bytes || second.type != type) {
            std::fprintf(stderr, "saved:\n%s\nread back and saved:\n%s\n", first.bytes->c_str(),
                         second.bytes ? second.bytes->c_str() : "(nothing)");
            fail("a saved state did not read back to the same rules");
        }
    }
    return 0;
}
