// Saves a preset of each bundle the way jalv's "Save Preset" does (lilv_state_save into a
// preset bundle of its own, no URI given), then loads it back from its file into a fresh
// instance and checks the rules came back. The test that runs this validates the saved
// files with lv2_validate next to the plug-in's own description.
//   lv2_save_preset OUTPUT_DIR
// Writes OUTPUT_DIR/{effect,instrument}.preset.lv2/{manifest.ttl,preset.ttl}.
#include "support/RuleJSON.hpp"
#include "support/lv2/LilvHost.hpp"

#include <lv2/atom/atom.h>

#include <cstdio>
#include <filesystem>
#include <string>

using namespace tessivane::testsupport;
namespace j = tessivane::testsupport::json;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = std::filesystem::absolute(argv[1]);
    LilvHost host({TESSIVANE_LV2_BUNDLES_DIR "/midi-tessivane.lv2",
                   TESSIVANE_LV2_BUNDLES_DIR "/midi-tessivane-instrument.lv2"});
    const std::string doc = j::document({j::rule(
        j::output(j::sysEx({1, 2, 3})), j::voice(j::noteOn(j::any()), j::any(), "EatMatching"),
        "Überton ♯ \\\"quoted\\\"")});

    int failures = 0;
    for (const char* which : {"effect", "instrument"}) {
        const std::string uri = std::string("urn:midi-tessivane:") + which;
        const std::filesystem::path dir = out / (std::string(which) + ".preset.lv2");
        std::filesystem::remove_all(dir);

        HostedPlugin saved(host, uri);
        saved.restoreProperty(doc, host.map(LV2_ATOM__String));
        if (saved.savedJSON().value_or("").find("Überton") == std::string::npos) {
            std::fprintf(stderr, "%s: the rules to save did not load\n", which);
            return 1;
        }
        LilvState* state = lilv_state_new_from_instance(host.plugin(uri), saved.instance(),
                                                        &host.mapFeature, nullptr, nullptr, nullptr,
                                                        dir.c_str(), nullptr, nullptr, 0, nullptr);
        lilv_state_set_label(state, "Überton");
        const int rc = lilv_state_save(host.world, &host.mapFeature, &host.unmapFeature, state,
                                       nullptr, dir.c_str(), "preset.ttl");
        lilv_state_free(state);
        if (rc != 0) {
            std::fprintf(stderr, "%s: lilv_state_save failed (%d)\n", which, rc);
            ++failures;
            continue;
        }

        LilvState* loaded = lilv_state_new_from_file(host.world, &host.mapFeature, nullptr,
                                                     (dir / "preset.ttl").c_str());
        if (loaded == nullptr) {
            std::fprintf(stderr, "%s: the saved preset does not load\n", which);
            ++failures;
            continue;
        }
        HostedPlugin restored(host, uri);
        lilv_state_restore(loaded, restored.instance(), nullptr, nullptr, 0, nullptr);
        lilv_state_free(loaded);
        if (restored.savedJSON() != saved.savedJSON()) {
            std::fprintf(stderr, "%s: the preset brought back other rules:\n%s\n", which,
                         restored.savedJSON().value_or("(none)").c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
