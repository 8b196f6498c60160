// Characters beyond ImGui's 16 bits, and those of the Private Use Area, on their way into
// a field's text and back.

#include "platform/ui/StandInCharacters.hpp"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <string>
#include <vector>

namespace tessivane::platform::ui {
namespace {

// The code points of `utf8`; -1 for a byte that starts none.
std::vector<int> codePoints(const std::string& utf8) {
    std::vector<int> out;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
    for (std::size_t i = 0; i < utf8.size();) {
        utf8proc_int32_t c = -1;
        auto n = utf8proc_iterate(bytes + i, static_cast<utf8proc_ssize_t>(utf8.size() - i), &c);
        out.push_back(n > 0 ? c : -1);
        i += n > 0 ? static_cast<std::size_t>(n) : 1;
    }
    return out;
}

std::string character(char32_t c) {
    utf8proc_uint8_t bytes[4];
    auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), bytes);
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
}

TEST(StandInCharacters, EveryCharacterComesBackAndIsOneCharacterInTheField) {
    const std::string cases[] = {
        "",
        "Message #3",
        "\u03a9\u03bc\u03ad\u03b3\u03b1 \U0001F3B9", // Greek and an emoji
        "\U0001F3B9\U0001F3B9\U0001F3B8",            // one emoji twice, another
        "\uE000 \uF8FF",                             // the Private Use Area itself
        "\U00020000\U0010FFFF\U0001F1EB\U0001F1F7",  // CJK, the last, a flag's two
        "a\xff"
        "b\xc3",                // bytes that are no UTF-8
        "\u266f \uFFFD \uFFFF", // the BMP's top is itself
    };
    StandInCharacters standIns;
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        const std::string field = standIns.beginField(text);
        EXPECT_EQ(standIns.fromField(field), text);
        const std::vector<int> original = codePoints(text), shown = codePoints(field);
        ASSERT_EQ(shown.size(), original.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const bool needsOne =
                original[i] > 0xFFFF || (original[i] >= 0xE000 && original[i] <= 0xF8FF);
            EXPECT_LE(shown[i], 0xFFFF);
            if (needsOne) {
                EXPECT_GE(shown[i], 0xE000);
                EXPECT_LE(shown[i], 0xF8FF);
            } else {
                EXPECT_EQ(shown[i], original[i]);
            }
        }
    }
    // One character, one stand-in, whichever text brought it.
    EXPECT_EQ(standIns.toField("\U0001F3B9"), standIns.toField("\U0001F3B9"));
    EXPECT_NE(standIns.toField("\U0001F3B9"), standIns.toField("\U0001F3B8"));
}

TEST(StandInCharacters, AFieldThatOpensWhenTheyAreUsedUpStartsThemOver) {
    StandInCharacters standIns;
    std::string many;
    for (char32_t c = 0x20000; c < 0x20000 + StandInCharacters::capacity; ++c)
        many += character(c);
    EXPECT_EQ(standIns.fromField(standIns.beginField(many)), many);
    EXPECT_EQ(standIns.used(), StandInCharacters::capacity);
    // Text pasted into that field finds none left: the rest becomes the replacement sign.
    EXPECT_EQ(standIns.fromField(standIns.toField("\U0001F3B9 \U00020000")), "\uFFFD \U00020000");
    // The next field starts over, and a stand-in from before stands for nothing.
    const std::string stale = standIns.toField(character(0x20000 + 10));
    const std::string field = standIns.beginField("\U0001F3B9");
    EXPECT_EQ(standIns.fromField(field), "\U0001F3B9");
    EXPECT_EQ(standIns.used(), 1u);
    EXPECT_EQ(standIns.fromField(stale), "\uFFFD");
    // One field alone with more than there are keeps as many as there are.
    const std::string tooMany = many + character(0x1F3B9);
    EXPECT_EQ(standIns.fromField(standIns.beginField(tooMany)), many + "\uFFFD");
}

} // namespace
} // namespace tessivane::platform::ui
