/*
 * Checks text helpers that fold only A to Z and a to z and leave other bytes alone. Single
 * characters come first, then ordering and equality of whole strings, then prefixes, suffixes and
 * lower-casing under the same rule.
 */
#include "core/ascii_case.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(AsciiCase, OnlyAsciiLettersFold) {
    // The neighbours of the letter ranges and a Latin-1 letter stay as they are.
    const struct {
        char c, lower, upper;
    } cases[] = {{'A', 'a', 'A'}, {'Z', 'z', 'Z'}, {'a', 'a', 'A'}, {'z', 'z', 'Z'}, {'@', '@', '@'},
                 {'[', '[', '['}, {'`', '`', '`'}, {'{', '{', '{'}, {'7', '7', '7'}, {'\xC9', '\xC9', '\xC9'}};
    for (const auto& c : cases) {
        EXPECT_EQ(AsciiLower(c.c), c.lower) << c.c;
        EXPECT_EQ(AsciiUpper(c.c), c.upper) << c.c;
    }
}

TEST(AsciiCase, ComparisonsIgnoreLetterCaseOnly) {
    // The order is exactly -1, 0 or 1. "_x" sorts before "ax" because 0x5F is below 0x61; folding
    // to upper case would compare 0x5F with 0x41 and reverse it.
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"Tarnwell", "TARNWELL", 0}, {"abc", "abd", -1},  {"ABD", "abc", 1},
        {"ab", "abc", -1},           {"", "", 0},         {"_x", "ax", -1},  // by the lower-cased byte
        {"\xE9t\xE9", "zeta", 1},    {"\xC9", "\xE9", -1},  // bytes above 0x7F are unsigned and not folded
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareNoCase(c.a, c.b), c.order) << c.a << " / " << c.b;
        EXPECT_EQ(CompareNoCase(c.b, c.a), -c.order) << c.b << " / " << c.a;
        EXPECT_EQ(EqualsNoCase(c.a, c.b), c.order == 0) << c.a << " / " << c.b;
    }
}

TEST(AsciiCase, PrefixesSuffixesAndLowerCasing) {
    EXPECT_TRUE(StartsWithNoCase("MAILTO:someone", "mailto:"));
    EXPECT_FALSE(StartsWithNoCase("mail", "mailto:"));
    EXPECT_TRUE(EndsWithNoCase("SYMBOLS.CSV", ".csv"));
    // The text is shorter than the suffix, so a match on its last three characters is not enough.
    EXPECT_FALSE(EndsWithNoCase("csv", ".csv"));
    EXPECT_TRUE(StartsWithNoCase("anything", ""));
    EXPECT_EQ(LowerCased("Times New Roman 12\xC9"), "times new roman 12\xC9");
}

}  // namespace
}  // namespace vt
