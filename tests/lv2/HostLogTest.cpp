// Lines for the host's log: one line each, valid UTF-8 whatever the message quotes,
// cut at its length limit between whole characters and whole escapes.

#include "lv2/HostLog.hpp"

#include "model/Text.hpp"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

namespace tessivane::lv2 {
namespace {

// A host's log feature that keeps every line.
class RecordingHost {
  public:
    // The log callbacks find this object through the handle, and the features point at its own
    // members, so a host must stay where it was built; the map answers 1 for every URI.
    RecordingHost() {
        log_.handle = this;
        log_.printf = &printf;
        log_.vprintf = &vprintf;
        map_.handle = nullptr;
        map_.map = [](LV2_URID_Map_Handle, const char*) -> LV2_URID { return 1; };
    }
    HostLog hostLog() const { return HostLog::from(features_); }
    std::vector<std::string> lines;

  private:
    // The first vsnprintf, on a copy, only measures, because a va_list can be read once; the
    // second writes into the sized string, with one more byte allowed for the terminating null.
    static int vprintf(LV2_Log_Handle handle, LV2_URID, const char* format, va_list args) {
        va_list copy;
        va_copy(copy, args);
        const int length = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        std::string line(static_cast<std::size_t>(length), '\0');
        std::vsnprintf(line.data(), line.size() + 1, format, args);
        static_cast<RecordingHost*>(handle)->lines.push_back(line);
        return length;
    }
    // The variadic callback forwards to vprintf, so both entry points record the same way.
    static int printf(LV2_Log_Handle handle, LV2_URID type, const char* format, ...) {
        va_list args;
        va_start(args, format);
        const int length = vprintf(handle, type, format, args);
        va_end(args);
        return length;
    }

    LV2_Log_Log log_{};
    LV2_URID_Map map_{};
    const LV2_Feature logFeature_{LV2_LOG__log, &log_};
    const LV2_Feature mapFeature_{LV2_URID__map, &map_};
    // The list ends in nullptr, as LV2 feature lists do; hostLog hands this same list to
    // HostLog::from on each call.
    const LV2_Feature* features_[3] = {&logFeature_, &mapFeature_, nullptr};
};

TEST(HostLog, LinesAreValidUTF8AndCutBetweenWholeCharactersAndEscapes) {
    const std::string ellipsis = "\u2026";
    const std::string prefix = "MIDI Tessivane: ";
    // The longest message a line holds whole, in bytes.
    constexpr std::size_t longest = 1000;
    // The cutting cases sit just past the 1,000-byte limit: 999 letters and a two-byte é need
    // 1,001, and 996 letters and the eight-byte "<U+000A>" need 1,004, so each tail goes whole and
    // an ellipsis ends the line, while 999 letters and a full stop fit exactly.
    const struct {
        const char* label;
        std::string message;
        std::string line; // after the prefix, before the line break
    } cases[] = {
        {"a sentence gains its full stop", "the rules could not be read",
         "the rules could not be read."},
        {"a stray byte and a letter cut short", "read: '\"ab\xFF\xC3'",
         "read: '\"ab\uFFFD\uFFFD'."},
        {"a letter across the limit is left out whole",
         std::string(longest - 1, 'a') + "\u00e9 and more",
         std::string(longest - 1, 'a') + ellipsis},
        {"an escape across the limit is left out whole",
         std::string(longest - 4, 'a') + "<U+000A> and more",
         std::string(longest - 4, 'a') + ellipsis},
        {"a message of exactly the limit is whole", std::string(longest - 1, 'a') + ".",
         std::string(longest - 1, 'a') + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh host per case keeps lines to that case's single warning.
        RecordingHost host;
        host.hostLog().warning(c.message);
        ASSERT_EQ(host.lines.size(), 1u);
        EXPECT_EQ(host.lines[0], prefix + c.line + "\n");
        // validUTF8 returning the line unchanged shows it was already valid.
        EXPECT_EQ(model::validUTF8(host.lines[0]), host.lines[0]);
    }
}

} // namespace
} // namespace tessivane::lv2
