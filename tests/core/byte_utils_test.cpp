/*
 * Tables of cases fix the edge behaviour of the low-level byte, string and number helpers. Copying
 * and filling work on a fresh ten-character or six-character buffer, and the whole buffer is
 * compared, so a write outside the intended range shows up as well. Number parsing is checked for
 * where it stops and how many decimals it keeps.
 */
#include "core/byte_utils.h"

#include <gtest/gtest.h>

#include <string>

#include "core/parse_number.h"

namespace vt {
namespace {

TEST(CopyBytes, CopiesInEveryDirection) {
    struct Case {
        const char* name;
        int source;      // offsets into "0123456789"
        int destination;
        int32_t n;
        const char* expected;
    };
    const Case cases[] = {
        {"forward, apart", 0, 5, 3, "0123401289"},
        {"up, overlapping", 0, 2, 5, "0101234789"},
        {"down, overlapping", 3, 1, 5, "0345676789"},
        {"nothing", 0, 5, 0, "0123456789"},
        // negative: the bytes that end at the given positions
        {"ending at, apart", 3, 10, -3, "0123456012"},
        {"ending at, overlapping up", 5, 7, -5, "0101234789"},
        {"ending at, overlapping down", 8, 6, -5, "0345676789"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string buffer = "0123456789";
        // A negative n makes both pointers end positions. With source 3, destination 10 and n -3,
        // the bytes at 0 to 2 go to 7 to 9 and give "0123456012"; position 10 is one past the last
        // character and is not written. In the case 0 to 2 with n 5, a plain ascending byte loop
        // would read bytes it had just overwritten.
        CopyBytes(buffer.data() + c.source, buffer.data() + c.destination, c.n);
        EXPECT_EQ(buffer, c.expected);
    }
}

TEST(FillBytes, FillsExactlyN) {
    std::string buffer = "abcdef";
    FillBytes(buffer.data() + 1, 3, 'x');
    EXPECT_EQ(buffer, "axxxef");
    // A count below zero writes nothing, unlike in CopyBytes, where it has a meaning of its own.
    FillBytes(buffer.data(), -2, 'y');
    EXPECT_EQ(buffer, "axxxef");
}

TEST(StringsEqual, LengthThenBytes) {
    struct Case {
        const char* a;
        const char* b;
        bool noCase;
        bool equal;
    };
    const Case cases[] = {
        {"abc", "abc", false, true},   {"abc", "ABC", false, false}, {"abc", "aBc", true, true},
        {"abc", "abcd", true, false},  {"abcd", "abc", false, false}, {"", "", false, true},
        {nullptr, "", false, true},    {"", "a", true, false},
        // only letters fold: these pairs differ by 0x20 too
        {"a[", "A{", true, false},     {"@", "`", true, false},       {"Z9", "z9", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.a ? c.a : "null") << " vs " << c.b << " noCase " << c.noCase);
        // A null pointer equals the empty string, in line with StringLength, which gives 0 for
        // null.
        EXPECT_EQ(StringsEqual(c.a, c.b, c.noCase), c.equal);
    }
    EXPECT_EQ(StringLength(nullptr), 0);
    EXPECT_EQ(StringLength("abc"), 3);
}

// Digits after the third decimal are cut, not rounded: "12.999999" gives 12.999. Parsing stops at
// the first character that does not fit, so "1.2.3" gives 1.2. A plus may stand before a minus,
// but a second minus leaves no number and the result is 0.
TEST(ParseNumber, Cases) {
    struct Case {
        const char* text;
        int32_t start;
        int32_t length; // -1: the whole text
        double value;
    };
    const Case cases[] = {
        {" +12.3456", 0, -1, 12.345},
        {"-0.5x", 0, -1, -0.5},
        {"1.2.3", 0, -1, 1.2},
        {"", 0, -1, 0.0},
        {"   -7", 0, -1, -7.0},
        {"12.999999", 0, -1, 12.999},
        {"-12.34", 0, -1, -12.34},
        {".5", 0, -1, 0.5},
        {"7.", 0, -1, 7.0},
        {"+-3", 0, -1, -3.0},
        {"--5", 0, -1, 0.0},
        {"1 2", 0, -1, 1.0},
        {"123", 0, 2, 12.0},
        {"123", 0, 0, 0.0},
        {"x45y", 1, 2, 45.0},
        {"x45y", 1, 10, 45.0}, // the terminator ends the number before the length does
        {"  8", 0, 1, 8.0},    // skipped blanks do not count against the length
        {"2147483648", 0, -1, 2147483648.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" start " << c.start << " length " << c.length);
        const int32_t length = c.length < 0 ? StringLength(c.text) : c.length;
        // The comparison tolerates a few units in the last place, enough for decimals built up by
        // arithmetic but far too little to hide a fourth decimal.
        EXPECT_DOUBLE_EQ(ParseNumber(c.text, c.start, length), c.value);
    }
}

} // namespace
} // namespace vt
