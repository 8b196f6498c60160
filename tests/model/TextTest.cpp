// Quotes of input in messages: valid UTF-8 whatever the input held, cut between whole
// characters and whole escapes of the JSON parser.

#include "model/Text.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace tessivane::model;

namespace {

const std::string replacement = "\uFFFD";
const std::string ellipsis = "\u2026";

TEST(MessageQuote, IsValidUTF8AndCutBetweenWholeCharactersAndEscapes) {
    const struct {
        const char* label;
        std::string text;
        std::size_t maxBytes;
        std::string quoted;
    } cases[] = {
        {"short text as it is", "abc", 40, "abc"},
        {"empty", "", 40, ""},
        {"a stray byte",
         "a\xFF"
         "b",
         40, "a" + replacement + "b"},
        {"a character cut short at the end", "ab\xC3", 40, "ab" + replacement},
        // The start of a character that the next byte breaks off counts once.
        {"a character cut short inside", "\xE2\x99x", 40, replacement + "x"},
        {"an overlong form", "\xC0\xAF", 40, replacement + replacement},
        {"a surrogate", "\xED\xA0\x80", 40, replacement + replacement + replacement},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 40,
         replacement + replacement + replacement + replacement},
        {"a four-byte character whole", "\xF0\x9F\x8E\xB9", 40, "\xF0\x9F\x8E\xB9"},
        {"cut before a two-byte letter that would not fit", "\u00e9\u00e9\u00e9", 5,
         "\u00e9\u00e9" + ellipsis},
        {"cut before a replacement that would not fit", "ab\xFF", 4, "ab" + ellipsis},
        {"an escape kept whole", "ab<U+000A>cd", 10, "ab<U+000A>" + ellipsis},
        {"cut before an escape that would not fit", "ab<U+000A>cd", 9, "ab" + ellipsis},
        {"an escape at the end fits", "ab<U+000A>", 10, "ab<U+000A>"},
        {"something like an escape is plain text", "<U+00", 3, "<U+" + ellipsis},
        {"nothing fits", "abc", 0, ellipsis},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(cutForMessage(c.text, c.maxBytes), c.quoted);
    }
    EXPECT_EQ(validUTF8("a\xFF\xC3"), "a" + replacement + replacement);
    EXPECT_EQ(validUTF8("<U+000A> \u266f"), "<U+000A> \u266f");
}

// A log line is built in a fixed buffer: nothing is written past it, and whether the
// whole text went in is told.
TEST(MessageQuote, MessageStartStaysInItsBuffer) {
    std::array<char, 8> buffer;
    buffer.fill('#');
    const MessageStart start = messageStart("\xFF\xFF\xFF", std::span(buffer).first(7));
    EXPECT_EQ(start.size, 6u);
    EXPECT_FALSE(start.whole);
    EXPECT_EQ(std::string(buffer.data(), 6), replacement + replacement);
    EXPECT_EQ(buffer[6], '#');
    EXPECT_EQ(buffer[7], '#');
    EXPECT_TRUE(messageStart("abc", buffer).whole);
}

} // namespace
