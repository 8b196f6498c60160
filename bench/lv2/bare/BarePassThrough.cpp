// The least an LV2 MIDI plug-in can do: copy every input event to the output. The
// benchmark runs it beside the real plug-ins to show what the host harness itself costs.
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <new>

namespace {

// Per-instance state: the mapped URID of atom:Sequence, and the two port buffers that connect sets
// and run reads.
struct Bare {
    LV2_URID sequence = 0;
    const LV2_Atom_Sequence* in = nullptr;
    LV2_Atom_Sequence* out = nullptr;
};

// Returns null if the host offers no URID map, since without it the output's type cannot be
// stamped; also null if allocation fails.
LV2_Handle instantiate(const LV2_Descriptor*, double, const char*,
                       const LV2_Feature* const* features) {
    for (auto f = features; f && *f; ++f) {
        if (std::strcmp((*f)->URI, LV2_URID__map) == 0) {
            auto* map = static_cast<LV2_URID_Map*>((*f)->data);
            auto* b = new (std::nothrow) Bare;
            if (b) {
                b->sequence = map->map(map->handle, LV2_ATOM__Sequence);
            }
            return b;
        }
    }
    return nullptr;
}

// Port 0 is the input sequence, port 1 the output; any other index is ignored.
void connect(LV2_Handle h, uint32_t port, void* data) {
    auto* b = static_cast<Bare*>(h);
    if (port == 0) {
        b->in = static_cast<const LV2_Atom_Sequence*>(data);
    } else if (port == 1) {
        b->out = static_cast<LV2_Atom_Sequence*>(data);
    }
}

void run(LV2_Handle h, uint32_t) {
    auto* b = static_cast<Bare*>(h);
    // Following LV2 convention, the host passes the output buffer's capacity in atom.size, so it
    // must be read before the header is reset to an empty sequence.
    const uint32_t capacity = b->out->atom.size;
    b->out->atom.type = b->sequence;
    b->out->atom.size = sizeof(LV2_Atom_Sequence_Body);
    b->out->body = {0, 0};
    LV2_ATOM_SEQUENCE_FOREACH(b->in, ev) {
        // Header plus body padded to 8 bytes: a 3-byte MIDI event takes 16 + 8 = 24.
        const uint32_t size = sizeof(LV2_Atom_Event) + lv2_atom_pad_size(ev->body.size);
        // The first event that does not fit ends the copy, and it and all later ones are dropped.
        if (b->out->atom.size + size > capacity) {
            break;
        }
        // atom.size counts from the body's start, so this offset lands just past the last copied
        // event, and the padded advance keeps the next one aligned.
        std::memcpy(reinterpret_cast<uint8_t*>(&b->out->body) + b->out->atom.size, ev,
                    sizeof(LV2_Atom_Event) + ev->body.size);
        b->out->atom.size += size;
    }
}

void cleanup(LV2_Handle h) {
    delete static_cast<Bare*>(h);
}

// No activate, deactivate or extension data; run needs no other setup.
const LV2_Descriptor descriptor = {"urn:midi-tessivane:bench-bare-pass-through",
                                   instantiate,
                                   connect,
                                   nullptr,
                                   run,
                                   nullptr,
                                   cleanup,
                                   nullptr};

} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &descriptor : nullptr;
}
