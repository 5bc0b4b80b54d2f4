/*
 * Checks a StockEntry without a database: how two entries rank under each sort key, how a symbol
 * is cut to its field, and how each column turns into text and a sign colour. The comparison and
 * cell tests are tables whose rows get fresh entries, so no row sees values left by another. Cell
 * texts share one buffer per entry, which callers must respect.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "database/stock_entry.h"

namespace vt {
namespace {

// Only the sign of a Compare result is checked, so its size is left free; this maps 7 to 1 and -3
// to -1.
int sign(int32_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Key 0 ranks by symbol, key 1 by name and keys 2 to 7 by a number. Where the chosen key ties, the
// symbol decides: under key 2, B and A both with 2.5 still give 1.
TEST(StockEntryCompare, KeysAndTies) {
    struct Case {
        const char* aSymbol;
        const char* aName;
        double aValue;
        const char* bSymbol;
        const char* bName;
        double bValue;
        int key;
        int expected;
    };
    const Case cases[] = {
        {"abc", "", 0, "ABD", "", 0, 0, -1},       // letters compare as capitals
        {"ABC", "", 0, "abc", "", 0, 0, 0},
        {"AB", "", 0, "ABC", "", 0, 0, -1},        // a proper prefix ranks below
        {"_X", "", 0, "aX", "", 0, 0, 1},          // '_' above 'A', though below 'a' as a byte
        {"A", "ABC", 0, "B", "ABC CORP", 0, 1, -1},
        {"B", "ABC CORP", 0, "A", "ABC", 0, 1, 1},
        {"A", "\xE9t\xE9", 0, "B", "Zed", 0, 1, 1}, // unsigned bytes: 0xE9 above 'Z'
        {"B", "same", 0, "A", "SAME", 0, 1, 1},    // equal names: by symbol
        {"A", "", 1.5, "B", "", 2.5, 2, -1},
        {"B", "", 2.5, "A", "", 2.5, 2, 1},
        {"A", "", -0.5, "B", "", -0.25, 3, -1},
        {"A", "", 300, "B", "", 200, 4, 1},
        {"A", "", 300, "B", "", 300, 5, -1},
        {"Z", "", 0.25, "A", "", 0.25, 6, 1},
        {"A", "", -1, "B", "", 1, 7, -1},
    };
    for (const Case& c : cases) {
        StockEntry a(c.aSymbol, c.aName);
        StockEntry b(c.bSymbol, c.bName);
        for (StockEntry* e : {&a, &b}) {
            const double v = e == &a ? c.aValue : c.bValue;
            // Every numeric field gets the row's value, so a row needs no knowledge of which field
            // its key reads. The volumes are whole numbers and lose the fraction, so 0.25 becomes
            // 0 there while 300 stays 300.
            e->lastClose = e->changePercent = e->shortTermScore = e->longTermScore = v;
            e->dayVolume = e->meanVolume = static_cast<int32_t>(v);
        }
        EXPECT_EQ(sign(a.Compare(&b, c.key)), c.expected) << c.aSymbol << " vs " << c.bSymbol << " key " << c.key;
        // Swapping the two sides must flip the sign, or sorting would depend on the order in which
        // entries are compared.
        EXPECT_EQ(sign(b.Compare(&a, c.key)), -c.expected) << c.bSymbol << " vs " << c.aSymbol << " key " << c.key;
    }
}

TEST(StockEntry, SymbolIsCutAtEightCharactersOrItsNul) {
    // The given length of 10 is cut to the 8 characters of the field, and an end mark still
    // follows them, as the string comparison needs.
    StockEntry full("ABCDEFGHIJ", 10, "n", 1);
    EXPECT_EQ(full.symbolLength, 8);
    EXPECT_STREQ(full.symbol, "ABCDEFGH");
    // The length of 5 counts the NUL and the letters behind it, but the symbol ends at the NUL. A
    // null name becomes an empty text object, so name can be used without a check.
    StockEntry early("AB\0CD", 5, nullptr, 0);
    EXPECT_EQ(early.symbolLength, 2);
    EXPECT_EQ(early.name->length(), 0);
}

// Numbers are cut to two decimals, not rounded: 2.999 shows 2.99 and 12.3456 shows 12.34. The
// colour goes by the value and not by the text, so -0.004 shows 0.00 without a sign and is still
// negative. A column outside the known ones gives an empty text.
TEST(StockEntryCells, TextsAndSignColours) {
    struct Case {
        std::function<void(StockEntry&)> set;
        int32_t column;
        const char* text;
        bool negative;
    };
    const Case cases[] = {
        {[](StockEntry&) {}, kColumnSymbol, "IBM", false},
        {[](StockEntry&) {}, kColumnName, "Intl Business", false},
        {[](StockEntry& e) { e.lastClose = 8.27; }, kColumnClose, "8.27", false},
        {[](StockEntry& e) { e.lastClose = 2.999; }, kColumnClose, "2.99", false},
        {[](StockEntry& e) { e.lastClose = 1234.5; }, kColumnClose, "1234.50", false},
        {[](StockEntry& e) { e.changePercent = 13.28; }, kColumnChange, "13.28%", false},
        {[](StockEntry& e) { e.changePercent = -0.5; }, kColumnChange, "-0.50%", true},
        {[](StockEntry& e) { e.changePercent = -0.004; }, kColumnChange, "0.00%", true},
        {[](StockEntry& e) { e.changePercent = -1.25; }, kColumnChange, "-1.25%", true},
        {[](StockEntry& e) { e.changePercent = 0.0; }, kColumnChange, "0.00%", false},
        {[](StockEntry& e) { e.dayVolume = 414305; }, kColumnVolume, "414305", false},
        {[](StockEntry& e) { e.meanVolume = 0; }, kColumnAverageVolume, "0", false},
        {[](StockEntry& e) { e.meanVolume = 550116; }, kColumnAverageVolume, "550116", false},
        {[](StockEntry& e) { e.shortTermScore = 1.5; }, kColumnShortTerm, "1.50", false},
        {[](StockEntry& e) { e.shortTermScore = 0.00001; }, kColumnShortTerm, "0.00", false},
        {[](StockEntry& e) { e.shortTermScore = -0.0001; }, kColumnShortTerm, "0.00", true},
        {[](StockEntry& e) { e.longTermScore = -0.25; }, kColumnLongTerm, "-0.25", true},
        {[](StockEntry& e) { e.longTermScore = 12.3456; }, kColumnLongTerm, "12.34", false},
        {[](StockEntry&) {}, 8, "", false},
    };
    for (const Case& c : cases) {
        StockEntry entry("IBM", "Intl Business");
        c.set(entry);
        EXPECT_STREQ(entry.formatCell(c.column).data(), c.text) << "column " << c.column;
        EXPECT_EQ(entry.cellIsNegative(c.column), c.negative) << "column " << c.column << " " << c.text;
    }
}

TEST(StockEntryCells, OneScratchTextPerEntry) {
    StockEntry entry("IBM", "Intl Business");
    // Both calls return a reference to the entry's cellText, so the second overwrites what the
    // first showed. A caller that needs two cells at once has to copy the first.
    const TextString& first = entry.formatCell(kColumnSymbol);
    const TextString& second = entry.formatCell(kColumnName);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(&first, entry.cellText);
    EXPECT_STREQ(first.data(), "Intl Business");
}

} // namespace
} // namespace vt
