/*
 * Checks the text conversions behind the editor's fields. The readDecimal functions hold one
 * strict reading rule: ASCII digits with at most one leading sign, nothing before or after, and no
 * overflow of the target type. As the cases show, each value formatter's parse accepts what that
 * rule accepts, clamps a value that reads but exceeds the field's range, and falls back to its own
 * default when the read fails; the trigger formatter falls back to Any instead. The SysEx
 * formatter writes upper-case hex pairs and reads hex digits in pairs, one character at a time.
 */
#include "editor/logic/DecimalText.hpp"
#include "editor/logic/Formatters.hpp"
#include "editor/logic/SystemExclusiveFormatter.hpp"

#include "editor/Fixtures.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tessivane::editor {
namespace {

using namespace fixtures;

TEST(DecimalText, TheOneReadingRule) {
    EXPECT_EQ(readDecimalInt64("0050"), 50);
    EXPECT_EQ(readDecimalInt64("+7"), 7);
    EXPECT_EQ(readDecimalInt64("-12"), -12);
    EXPECT_EQ(readDecimalInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(readDecimalInt64("-9223372036854775808"), INT64_MIN);
    for (const char* bad :
         {"", "+", "-", "1.5", " 1", "1 ", "1a", "+-1", "--1", "9223372036854775808",
          "-9223372036854775809", "99999999999999999999999", "\xD9\xA1" /* Arabic-Indic 1 */})
        EXPECT_FALSE(readDecimalInt64(bad)) << bad;
    // For the unsigned readers a minus sign is accepted only with a zero value, so -0 and -000
    // read as 0 while -1 fails.
    EXPECT_EQ(readDecimalUInt8("-0"), 0);
    EXPECT_EQ(readDecimalUInt8("-000"), 0);
    EXPECT_FALSE(readDecimalUInt8("-1"));
    EXPECT_FALSE(readDecimalUInt8("256"));
    EXPECT_EQ(readDecimalUInt16("65535"), 65535);
    EXPECT_FALSE(readDecimalUInt16("65536"));
}

TEST(Formatters, Delay) {
    DelayValueFormatter f;
    // Delay falls back to 0 for any text the reading rule rejects and for negative values; large
    // values such as 7200000 are kept as typed.
    const std::pair<const char*, std::int64_t> cases[] = {{"", 0},
                                                          {"250", 250},
                                                          {"0050", 50},
                                                          {"+7", 7},
                                                          {"-5", 0},
                                                          {"1.5", 0},
                                                          {" 5", 0},
                                                          {"5 ", 0},
                                                          {"abc", 0},
                                                          {"99999999999999999999", 0},
                                                          {"7200000", 7200000}};
    for (const auto& [text, ms] : cases)
        EXPECT_EQ(f.parse(text), ms) << text;
    EXPECT_EQ(f.format(1500), "1500");
    EXPECT_EQ(f.format(-3), "-3"); // a stored negative delay still shows as it is
}

TEST(Formatters, VelocityAndControllerValue) {
    // Text that reads as a byte is clamped to 127, so 200 gives 127. Text that fails the byte
    // read, such as 256, -1 or the words From Trigger, gives the default 64. Typed text never
    // yields the from-trigger value; only format produces that label.
    const std::pair<const char*, Byte> cases[] = {
        {"", 64},  {"100", 100},  {"200", 127}, {"255", 127}, {"256", 64},          {"-1", 64},
        {"-0", 0}, {"+100", 100}, {"126", 126}, {"128", 127}, {"From Trigger", 64}, {" 5", 64}};
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(VelocityFormatter{}.parse(text), byteValue(value)) << text;
        EXPECT_EQ(ContollerValueFormatter{}.parse(text), byteValue(value)) << text;
    }
    EXPECT_EQ(VelocityFormatter{}.format(fromTrigger()), "From Trigger");
    EXPECT_EQ(ContollerValueFormatter{}.format(fromTrigger()), "From Trigger");
    EXPECT_EQ(ContollerValueFormatter{}.format(byteValue(0)), "0");
    EXPECT_EQ(VelocityFormatter{}.format(byteValue(127)), "127");
}

TEST(Formatters, Pressure) {
    PressureValueFormatter f;
    // Same pattern as velocity: 128 clamps to 127, while 300 fails the byte read and gives the
    // default 64.
    const std::pair<const char*, Byte> cases[] = {
        {"", 64}, {"128", 127}, {"300", 64}, {"5", 5}, {"x", 64}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(f.parse(text), value) << text;
    EXPECT_EQ(f.format(99), "99");
}

TEST(Formatters, Pitch) {
    PitchValueFormatter f;
    // Pitch reads a 16-bit number and clamps it to 16383, so 65535 gives 16383 while 65536 fails
    // the read and gives the centre 8192.
    const std::pair<const char*, std::uint16_t> cases[] = {
        {"", 8192},      {"0", 0},     {"16383", 16383}, {"16384", 16383}, {"65535", 16383},
        {"65536", 8192}, {"-1", 8192}, {"-0", 0},        {"x", 8192}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(f.parse(text), Pitch{value}) << text;
    EXPECT_EQ(f.format(Pitch{8192}), "8192");
}

TEST(Formatters, TriggerValue) {
    TriggerValueFormatter f;
    // Trigger values are not clamped, so anything that reads as a byte, up to 255, is kept. Every
    // failed read gives anyValue(), including the word Any itself.
    for (const char* any : {"", "Any", "abc", " 5", "5 ", "256", "-1"})
        EXPECT_EQ(f.parse(any), anyValue()) << any;
    const std::pair<const char*, Byte> cases[] = {{"0", 0},  {"-0", 0},    {"5", 5},
                                                  {"+5", 5}, {"127", 127}, {"255", 255}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(f.parse(text), triggerValue(value)) << text;
    EXPECT_EQ(f.format(anyValue()), "Any");
    EXPECT_EQ(f.format(triggerValue(64)), "64");
}

TEST(Formatters, NameIsKeptAsTyped) {
    NameFormatter f;
    // Names are neither trimmed nor normalised: both the parsed text and the formatted text equal
    // the input byte for byte.
    for (const char* name : {"", "  spaced  ", "Message #3", "Cafe\xCC\x81"}) {
        EXPECT_EQ(f.parse(name).str(), name);
        EXPECT_EQ(f.format(Text(name)), name);
    }
}

TEST(SystemExclusiveFormatter, Format) {
    SystemExclusiveFormatter f;
    EXPECT_EQ(f.format({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}), "F0 7E 7F 09 01 F7");
    EXPECT_EQ(f.format({}), "");
}

TEST(SystemExclusiveFormatter, Parse) {
    SystemExclusiveFormatter f;
    // Only a plain space is skipped; every other non-hex character, counted per character, reads
    // as digit 0, and a trailing unpaired digit is dropped. So 1G gives 0x10, and in 7E, tab, 7F
    // the tab reads as 0 and pairs with 7 to make 0x07, leaving F unpaired.
    const std::pair<std::string, Bytes> cases[] = {
        {"7e7f", {0x7E, 0x7F}},
        {"7 E7 F", {0x7E, 0x7F}},
        {"F 0", {0xF0}},
        {"   7E  ", {0x7E}},
        {"7E 7", {0x7E}},
        {"7", {}},
        {"", {}},
        {"1G", {0x10}},
        {"xyz", {0x00}},
        {"7E\t7F", {0x7E, 0x07}},
        {"F0 F7 ff 80", {0xF0, 0xF7, 0xFF, 0x80}},
        // One character each: e + combining acute, CR LF, a no-break space.
        {"e\xCC\x81"
         "1",
         {0x01}},
        {"\r\n"
         "1",
         {0x01}},
        {"\xC2\xA0"
         "1",
         {0x01}},
        // Invalid UTF-8 bytes count as one character each.
        {"\xFF"
         "1",
         {0x01}},
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(f.parse(text), bytes) << text;
    // Parsing then formatting turns lower-case input into upper case, with one space between
    // pairs.
    EXPECT_EQ(f.format(f.parse("7e7f")), "7E 7F");
}

} // namespace
} // namespace tessivane::editor
