// Any text may reach the reader (a damaged project, a file picked by mistake). It must
// never crash or hang, and what it reads must survive writing and reading again.

#include "model/RuleCoding.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace tessivane::model;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto first = readPluginData(text);
    if (!first) {
        (void)first.error().what();
        return 0;
    }
    const std::string written = writePluginData(*first);
    const auto second = readPluginData(written);
    if (!second || !(*second == *first) || writePluginData(*second) != written) {
        std::fprintf(stderr, "round trip changed the rules:\n%s\n", written.c_str());
        std::abort();
    }
    return 0;
}
