/*
 * Exercises TextString from the outside: construction, appending, shortening, comparing,
 * searching, single-character edits, and conversion from and to numbers. Most tests run a table of
 * cases, build a string for a row or share a constant one, and compare the outcome with a literal.
 * The text helper sits between the two: it copies the characters into a std::string and checks the
 * terminator on the way, so a content check covers termination as well. Growth values matter
 * because they decide when an append has to move the block.
 */
#include "core/text_string.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <string>

namespace vt {
namespace {

// The characters, checking that the data pointer is terminated right after them.
std::string text(const TextString& s) {
    // Reads one element past the last character, so the block must hold length plus one. A missing
    // terminator is reported but the copy is still returned, and since the copy goes by length, an
    // embedded zero would show up as a difference.
    EXPECT_EQ(s.data()[s.length()], '\0');
    return std::string(s.data(), static_cast<size_t>(s.length()));
}

// The growth column pins what mem::Growth reports for the block each constructor makes. In these
// rows text gives its length plus 2, so "abc" gives 5 and null gives 2, while the start-and-count
// form gives 0.
TEST(TextString, Constructors) {
    const char buffer[] = "hello world";
    struct Case {
        const char* name;
        TextString* s;
        const char* expected;
        int32_t growth;
    };
    const Case cases[] = {
        {"empty", new TextString, "", 128},
        {"from text", new TextString("abc"), "abc", 5},
        {"from null text", new TextString(static_cast<const char*>(nullptr)), "", 2},
        {"from buffer and count", new TextString(buffer, 5), "hello", 128},
        {"from buffer, start and count", new TextString(buffer, 6, 5), "world", 0},
        {"count 0", new TextString(buffer, 0), "", 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(*c.s), c.expected);
        EXPECT_EQ(mem::Growth(c.s->handle()), c.growth);
        // The table is const, so its pointer is copied into a plain local before Release gives up
        // the string made with new above.
        TextString* s = c.s;
        Release(s);
    }
}

// An integer argument asks for that many zero bytes rather than for text, and the length is 4 from
// the start even though nothing has been written yet.
TEST(TextString, SizedConstructorHoldsZeroBytes) {
    TextString s(4);
    ASSERT_EQ(s.length(), 4);
    // Running to i equal to 4 includes the terminator behind the four characters.
    for (int i = 0; i <= 4; ++i) EXPECT_EQ(s.data()[i], 0);
    // Exactly four bytes are written, which leaves the terminator at index 4 in place; a fifth
    // would overwrite it.
    std::memcpy(s.mutableData(), "wxyz", 4);
    EXPECT_EQ(text(s), "wxyz");
}

// Empty text, null, a zero count and a negative count must all add nothing, and AppendBytes takes
// just the first two characters of "cdef". The loop then brings the string to 504 characters, well
// past the default growth of 128, so the block has to grow on the way without losing text.
TEST(TextString, AppendAndGrowth) {
    TextString s;
    s.Append("ab");
    s.Append("");
    s.Append(static_cast<const char*>(nullptr));
    s.AppendBytes("cdef", 2);
    s.AppendBytes("zz", 0);
    s.AppendBytes("zz", -1);
    EXPECT_EQ(text(s), "abcd");
    std::string expected = "abcd";
    for (int i = 0; i < 500; ++i) {
        s.AppendChar(static_cast<char>('a' + i % 26));
        expected += static_cast<char>('a' + i % 26);
    }
    EXPECT_EQ(text(s), expected);
}

TEST(TextString, AppendsItsOwnCharacters) {
    // Growth 0: every append moves the block, so the source must be re-read after the move.
    const char start[] = "abcdef";
    // The buffer, start and count form is used because it yields growth 0, as the Constructors
    // table shows.
    TextString s(start, 0, 6);
    // Copies "cde" from inside the string onto its own end.
    s.AppendBytes(s.data() + 2, 3);
    EXPECT_EQ(text(s), "abcdefcde");
    // The source is the whole string, so its length has to be fixed before the copy overwrites the
    // old terminator. The 9 characters become 18, and the next append makes them 36.
    s.Append(s.data());
    EXPECT_EQ(text(s), "abcdefcdeabcdefcde");
    s.Append(s);
    EXPECT_EQ(s.length(), 36);
}

// Truncate takes the number of characters to drop from the end, not the length to keep: "abc" with
// 2 leaves "a", and 9 leaves nothing. RemoveRange takes a start and a count, clips the count at
// the end, and does nothing when the start equals the length.
TEST(TextString, ShorteningOperations) {
    struct Case {
        const char* name;
        const char* start;
        void (*op)(TextString&);
        const char* expected;
    };
    const Case cases[] = {
        {"clear", "abc", [](TextString& s) { s.Clear(); }, ""},
        {"truncate 0", "abc", [](TextString& s) { s.Truncate(0); }, "abc"},
        {"truncate 2", "abc", [](TextString& s) { s.Truncate(2); }, "a"},
        {"truncate all and more", "abc", [](TextString& s) { s.Truncate(9); }, ""},
        {"remove middle", "abcdef", [](TextString& s) { s.RemoveRange(1, 3); }, "aef"},
        {"remove tail past end", "abcdef", [](TextString& s) { s.RemoveRange(4, 10); }, "abcd"},
        {"remove past end", "abc", [](TextString& s) { s.RemoveRange(3, 1); }, "abc"},
        {"cut keeping the char", "a/b/c", [](TextString& s) { s.CutAtLast('/', true); }, "a/b/"},
        {"cut dropping the char", "a/b/c", [](TextString& s) { s.CutAtLast('/', false); }, "a/b"},
        {"cut without the char", "abc", [](TextString& s) { s.CutAtLast('/', false); }, "abc"},
        {"cut at the first char", "/abc", [](TextString& s) { s.CutAtLast('/', false); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextString s(c.start);
        c.op(s);
        EXPECT_EQ(text(s), c.expected);
        // Length and terminator have to move together; if an operation changed one alone, strlen
        // would disagree here.
        EXPECT_EQ(std::strlen(s.c_str()), static_cast<size_t>(s.length()));
        s.Append("!"); // still usable afterwards
        EXPECT_EQ(text(s), std::string(c.expected) + "!");
    }
}

// The calls run while the table is being built, and the loop merely compares the stored results.
// Case matters unless the last argument is true, and a needle longer than the string has to fail
// instead of reading outside it.
TEST(TextString, Comparisons) {
    const TextString abc("abc");
    struct Case {
        const char* name;
        bool actual;
        bool expected;
    };
    const Case cases[] = {
        {"EndsWith bc", abc.EndsWith("bc"), true},
        {"EndsWith abcd", abc.EndsWith("abcd"), false},
        {"EndsWith BC", abc.EndsWith("BC"), false},
        {"EndsWith BC noCase", abc.EndsWith("BC", true), true},
        {"EndsWith empty", abc.EndsWith(""), true},
        {"StartsWith AB noCase", abc.StartsWith("AB", true), true},
        {"StartsWith AB", abc.StartsWith("AB"), false},
        {"StartsWith abcd", abc.StartsWith("abcd", true), false},
        {"Equals abc", abc.Equals("abc"), true},
        {"Equals ab", abc.Equals("ab"), false},
        {"Equals ABC", abc.Equals("ABC"), false},
        {"EqualsNoCase ABC", abc.EqualsNoCase("ABC"), true},
        {"Equals TextString", abc.Equals(TextString("abc")), true},
        {"EqualsNoCase TextString", abc.EqualsNoCase(TextString("aBd")), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

// Results are positions from the beginning of the string, not from where the search started: "c"
// searched from 2 is found at 2. In "abab" from 1 the match at 2 is the last place where two
// characters still fit. A start equal to the length finds nothing.
TEST(TextString, Searches) {
    const TextString abc("abc");
    const TextString abab("abab");
    struct Case {
        const char* name;
        int32_t actual;
        int32_t expected;
    };
    const Case cases[] = {
        {"Find bc", abc.Find("bc", false, 0), 1},
        {"Find BC noCase", abc.Find("BC", true, 0), 1},
        {"Find BC", abc.Find("BC", false, 0), -1},
        {"Find c from 2", abc.Find("c", false, 2), 2},
        {"Find c from 3", abc.Find("c", false, 3), -1},
        {"Find whole", abc.Find("abc", false, 0), 0},
        {"Find longer", abc.Find("abcd", false, 0), -1},
        {"Find last start", abab.Find("ab", false, 1), 2},
        {"FindChar c", abc.FindChar('c'), 2},
        {"FindChar absent", abc.FindChar('z'), -1},
        {"FindChar a from 1", abab.FindChar('a', 1), 2},
        {"FindChar from end", abc.FindChar('a', 3), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(TextString, CharacterEdits) {
    TextString s("a.b.c");
    // The return value is the number of characters replaced, here both dots.
    EXPECT_EQ(s.ReplaceChar('.', '/'), 2);
    EXPECT_EQ(text(s), "a/b/c");
    EXPECT_EQ(s.ReplaceChar('x', 'y'), 0);
    s.ToUpperAt(2);
    EXPECT_EQ(text(s), "a/B/c");
    s.ToUpperAt(1); // not a letter
    // An index past the end must be ignored. This call and the one on the slash are checked by the
    // last comparison, once ToLowerAt has undone the upper-case B.
    s.ToUpperAt(99);
    s.ToLowerAt(2);
    EXPECT_EQ(text(s), "a/b/c");
}

TEST(TextString, ToNumber) {
    EXPECT_DOUBLE_EQ(TextString(" +12.3456").ToNumber(), 12.345);
    EXPECT_DOUBLE_EQ(TextString("ab-4.5cd").ToNumber(2, 4), -4.5);
    EXPECT_DOUBLE_EQ(TextString("12345").ToNumber(1, 2), 23.0);
    EXPECT_DOUBLE_EQ(TextString("12").ToNumber(5, 2), 0.0);
    EXPECT_DOUBLE_EQ(TextString().ToNumber(), 0.0);
}

// INT_MIN is the delicate row, since its positive counterpart does not fit in 32 bits. The rows
// with inner and trailing zeros catch lost digits, and the "=" in front shows that the number is
// added to the text.
TEST(TextString, AppendInt) {
    struct Case {
        int32_t value;
        const char* expected;
    };
    const Case cases[] = {
        {0, "0"},          {1050, "1050"},           {-7, "-7"},
        {INT_MIN, "-2147483648"}, {INT_MAX, "2147483647"}, {1000000000, "1000000000"},
        {10, "10"},        {-100, "-100"},          {9, "9"},
    };
    for (const Case& c : cases) {
        TextString s("=");
        s.AppendInt(c.value);
        EXPECT_EQ(text(s), std::string("=") + c.expected) << c.value;
    }
}

// Between -900000 and 900000 the value is first cut to hundredths and the digits come from that,
// so 1.2345 with three decimals prints 1.230. More than six decimals are reduced to six. A value
// that cuts to zero loses its minus sign, whole parts beyond int32_t saturate with zero decimals,
// and NaN prints as zero.
TEST(TextString, AppendRealCutsNotRounds) {
    struct Case {
        double value;
        int32_t decimals;
        const char* expected;
    };
    const Case cases[] = {
        {2.999, 2, "2.99"},
        {1.2345, 3, "1.230"},
        {-0.25, 2, "-0.25"},
        {1234567.891, 1, "1234567.8"},
        {5, 0, "5"},
        {0.009, 2, "0.00"},
        {-0.5, 1, "-0.5"},
        {12.5, 9, "12.500000"},
        {-1.5, 2, "-1.50"},
        {-0.001, 2, "0.00"},
        {0.1, 2, "0.10"},
        {100.07, 2, "100.07"},
        {-3.999, 0, "-3"},
        {900000, 2, "900000.00"},
        {899999.999, 2, "899999.99"},
        // outside +-900000 nothing is cut to hundredths first
        {900000.125, 3, "900000.125"},
        {1000000.5, 2, "1000000.50"},
        {-1234567.25, 2, "-1234567.25"},
        {-900000.75, 1, "-900000.7"},
        {-2000000.0, 2, "-2000000.00"},
        {1.0e12, 2, "2147483647.00"},
        {-1.0e12, 1, "-2147483648.0"},
        {std::nan(""), 2, "0.00"},
    };
    for (const Case& c : cases) {
        TextString s;
        s.AppendReal(c.value, c.decimals);
        EXPECT_EQ(text(s), c.expected) << c.value << " with " << c.decimals;
    }
}

TEST(TextString, AppendRealNeverCountsADigitPastNine) {
    struct Case {
        double value;
        int32_t decimals;
        const char* expected;
    };
    // The nearest double to 900001 on the side of zero, with a fraction closer to 1 than any
    // decimal count here can show. For the negative value below, stepping toward zero likewise
    // makes the magnitude smaller.
    const double belowPlus900001 = std::nextafter(900001.0, 0.0);
    const double belowMinus900001 = std::nextafter(-900001.0, 0.0);
    const Case cases[] = {
        // Outside +-900000 the whole fraction is kept; one just short of 1 plus the bias
        // would reach ten in the first digit.
        {1000000.9999999, 1, "1000000.9"},
        {1000000.99999999, 2, "1000000.99"},
        {1000000.9999999999, 3, "1000000.999"},
        {belowPlus900001, 4, "900000.9999"},
        {-1000000.9999999, 1, "-1000000.9"},
        {-1000000.99999999, 2, "-1000000.99"},
        {belowMinus900001, 4, "-900000.9999"},
        {std::nextafter(2147483648.0, 0.0), 3, "2147483647.999"},
        // six digits at most, however many are asked for
        {belowPlus900001, 6, "900000.999999"},
        {-1234567.99999999, 7, "-1234567.999999"},
        {-1234567.99999999, 10, "-1234567.999999"},
        {1000000.9999999999, 100, "1000000.999999"},
        {1000000.9999999999, INT_MAX, "1000000.999999"},
        // inside the range the value is cut to hundredths before the digits are counted
        {0.99999999, 6, "0.990000"},
        {0.99999999, 9, "0.990000"},
        {9.9999, 4, "9.9900"},
        {9.9999, 100, "9.990000"},
        {-9.9999, 7, "-9.990000"},
        {-0.99999999, 2, "-0.99"},
        {-0.99999999, INT_MAX, "-0.990000"},
    };
    for (const Case& c : cases) {
        TextString s;
        s.AppendReal(c.value, c.decimals);
        // Seventeen digits tell neighbouring doubles apart; the default precision would print many
        // of these values as the same number.
        EXPECT_EQ(text(s), c.expected) << std::setprecision(17) << c.value << " with " << c.decimals;
    }
}

// Neither number function adds a separator, so 0 followed by -0.5 reads "0-0.5".
TEST(TextString, NumbersAppendToExistingText) {
    TextString s("x=");
    s.AppendReal(2.999, 2);
    s.Append(", n=");
    s.AppendInt(0);
    s.AppendReal(-0.5, 1);
    EXPECT_EQ(text(s), "x=2.99, n=0-0.5");
}

} // namespace
} // namespace vt
