/*
 * Splits UTF-8 text into grapheme clusters, each one a view into the input. utf8proc decodes the
 * code points and decides the breaks with its stateful rules. Empty input gives an empty list.
 */
#include "editor/logic/Graphemes.hpp"

#include <utf8proc.h>

namespace tessivane::editor {

std::vector<std::string_view> graphemeClusters(std::string_view utf8) {
    std::vector<std::string_view> clusters;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
    const auto size = static_cast<utf8proc_ssize_t>(utf8.size());
    utf8proc_int32_t state = 0;
    utf8proc_int32_t previous = -1; // no previous code point, or an invalid byte
    std::size_t clusterStart = 0;
    utf8proc_ssize_t pos = 0;
    while (pos < size) {
        utf8proc_int32_t cp = -1;
        utf8proc_ssize_t len = utf8proc_iterate(bytes + pos, size - pos, &cp);
        if (len <= 0) { // an invalid byte stands alone
            len = 1;
            cp = -1;
        }
        // A break is forced before and after an invalid byte, so each such byte forms its own
        // cluster.
        bool startsCluster = pos == 0 || previous < 0 || cp < 0 ||
                             utf8proc_grapheme_break_stateful(previous, cp, &state);
        if (startsCluster && pos != 0) {
            clusters.push_back(
                utf8.substr(clusterStart, static_cast<std::size_t>(pos) - clusterStart));
            clusterStart = static_cast<std::size_t>(pos);
            // The break state is cleared here because the stateful rule was skipped for this
            // boundary. This way the next comparison starts fresh.
            if (cp < 0 || previous < 0) state = 0;
        }
        previous = cp;
        pos += len;
    }
    if (!utf8.empty()) clusters.push_back(utf8.substr(clusterStart));
    return clusters;
}

} // namespace tessivane::editor
