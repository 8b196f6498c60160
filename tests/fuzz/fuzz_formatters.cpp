// Whatever a user types or pastes into a formatted text input is read by that input's
// formatter. Every formatter reads any text without crashing, and what it reads must
// survive being shown and read again (the input shows the value it committed).

#include "editor/logic/Formatters.hpp"
#include "editor/logic/SystemExclusiveFormatter.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace tessivane::editor;

namespace {

template <class Formatter> void checkRoundTrip(std::string_view text, const char* name) {
    const Formatter f;
    const auto value = f.parse(text);
    const std::string shown = f.format(value);
    if (!(f.parse(shown) == value) || f.format(f.parse(shown)) != shown) {
        std::fprintf(stderr, "%s: value read from the text it shows differs: \"%s\"\n", name,
                     shown.c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkRoundTrip<NameFormatter>(text, "NameFormatter");
    checkRoundTrip<DelayValueFormatter>(text, "DelayValueFormatter");
    checkRoundTrip<VelocityFormatter>(text, "VelocityFormatter");
    checkRoundTrip<PressureValueFormatter>(text, "PressureValueFormatter");
    checkRoundTrip<PitchValueFormatter>(text, "PitchValueFormatter");
    checkRoundTrip<TriggerValueFormatter>(text, "TriggerValueFormatter");
    checkRoundTrip<ContollerValueFormatter>(text, "ContollerValueFormatter");
    checkRoundTrip<SystemExclusiveFormatter>(text, "SystemExclusiveFormatter");
    return 0;
}
