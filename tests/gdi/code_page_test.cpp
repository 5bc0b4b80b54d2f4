/*
 * Checks the conversions between single-byte Windows-1252 text, Unicode code points and UTF-8. The
 * byte table is tested first, then whole strings, mainly malformed UTF-8: what counts as one bad
 * unit, and that the text after it survives. utf8ToAnsi puts '?' for what it cannot convert, or
 * drops it when given 0 as replacement.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/code_page.h"

namespace vt::platform {
namespace {

TEST(CodePage, BytesToCodePoints) {
    struct Case { unsigned char byte; char32_t cp; };
    const Case cases[] = {{'A', U'A'}, {0x00, 0x0000}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0xFFFD},
                          {0x96, 0x2013}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF}};
    for (const Case& c : cases) EXPECT_EQ(ansiToUnicode(c.byte), c.cp) << int(c.byte);
}

TEST(CodePage, EveryDefinedByteRoundTrips) {
    // An int counter, because an unsigned char could never reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b) {
        const char32_t cp = ansiToUnicode(static_cast<unsigned char>(b));
        unsigned char back = 0;
        // Undefined bytes such as 0x81 decode to U+FFFD, which has no byte to return to.
        if (cp == 0xFFFD) {
            EXPECT_FALSE(unicodeToAnsi(cp, back));
            continue;
        }
        ASSERT_TRUE(unicodeToAnsi(cp, back)) << b;
        EXPECT_EQ(back, b);
    }
    const std::string all = [] {
        std::string s;
        for (int b = 1; b < 256; ++b)
            if (ansiToUnicode(static_cast<unsigned char>(b)) != 0xFFFD) s += static_cast<char>(b);
        return s;
    }();
    EXPECT_EQ(utf8ToAnsi(ansiToUtf8(all)), all);
}

TEST(CodePage, Utf8ToAnsi) {
    struct Case { const char* name; std::string in; std::string out; std::string dropped; };
    // A well-formed character without a byte gives one '?', however long it is, while the three
    // bytes of an encoded surrogate give three. Literals are split after an escape because "\x805"
    // would read the 5 as a hex digit.
    const Case cases[] = {
        {"ascii", "Apply Now", "Apply Now", "Apply Now"},
        {"latin-1", "caf\xC3\xA9", "caf\xE9", "caf\xE9"},
        {"euro", "\xE2\x82\xAC" "5", "\x80" "5", "\x80" "5"},
        {"outside the code page", "x\xE6\x97\xA5y", "x?y", "xy"},
        {"emoji", "\xF0\x9F\x98\x80", "?", ""},
        {"truncated sequence", "ab\xC3", "ab?", "ab"},
        {"stray continuation", "\x80z", "?z", "z"},
        {"overlong slash", "\xC0\xAF", "??", ""},
        {"surrogate", "\xED\xA0\x80", "???", ""},
        {"broken in the middle", "\xE2\x82" "A", "?A", "A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8ToAnsi(c.in), c.out) << c.name;
        EXPECT_EQ(utf8ToAnsi(c.in, 0), c.dropped) << c.name;
    }
}

// Text that is really Latin-1, or cut anywhere, comes in as "UTF-8" from the clipboard and peers.
TEST(CodePage, Utf8ToAnsiOddBytes) {
    struct Case { const char* name; std::string in; std::string out; };
    // The explicit length 4 keeps the zero bytes, at which a plain literal would end. U+0081 is
    // valid UTF-8 but has no byte in the code page, so its two bytes yield a single '?'.
    const Case cases[] = {
        {"zero bytes are characters", std::string("a\0b\0", 4), std::string("a\0b\0", 4)},
        {"control characters pass", "\t\r\n\x1B", "\t\r\n\x1B"},
        {"Latin-1 inside a word", "Soci\xE9t\xE9 X", "Soci?t? X"},
        {"five-byte lead", "\xF8\x88\x80\x80\x80" "a", "?????a"},
        {"bytes never in UTF-8", "\xFE\xFF", "??"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"lead byte alone at the end", "ab\xE9", "ab?"},
        {"undefined code page character", "\xC2\x81", "?"},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8ToAnsi(c.in), c.out) << c.name;
    // A megabyte of Latin-1 bytes: one replacement per byte, never more.
    std::string latin1;
    for (int i = 0; i < (1 << 20); ++i) latin1 += static_cast<char>(0xA0 + i % 0x60);
    const std::string out = utf8ToAnsi(latin1);
    EXPECT_LE(out.size(), latin1.size());
    // Byte 0xE9 is U+00E9, two bytes in UTF-8, so the length doubles exactly.
    EXPECT_EQ(ansiToUtf8(std::string(1 << 20, '\xE9')).size(), std::size_t{2} << 20);
}

// 0xE9 announces two more bytes and 0xF0 three, but the string ends sooner. Only the broken start
// may be replaced; swallowing the announced length would lose the 'e' of "Ren\xE9e" or the "AB".
TEST(CodePage, Utf8ToAnsiKeepsWhatFollowsASequenceCutShortByTheEnd) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;      // with the replacement character
        std::string dropped;  // with none
    };
    const Case cases[] = {
        {"Latin-1 name", "Ren\xE9" "e", "Ren?e", "Rene"},
        {"four-byte lead", "\xF0" "AB", "?AB", "AB"},
        {"three-byte lead and one continuation", "x\xE2\x82", "x?", "x"},
        {"two leads", "\xE9\xE9", "??", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8ToAnsi(c.in), c.out) << c.name;
        EXPECT_EQ(utf8ToAnsi(c.in, 0), c.dropped) << c.name;
    }
}

}  // namespace
}  // namespace vt::platform
