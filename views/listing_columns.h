#pragma once
// The eight columns of the stock listing: titles, widths in pixels, alignments and colours.
// The column number is also the StockEntry sort key; the cell texts are StockEntry's.
#include <cstdint>

#include "database/stock_entry.h"

namespace vt {

enum class ColumnAlign : int32_t { Left, Centre };

struct ListingColumn {
    const char* title;
    int32_t width;
    ColumnAlign titleAlign;
    ColumnAlign cellAlign;
    bool colouredBySign; // cell text colour from the value's sign, else black
    bool scoreColumn;    // score background and title colour
    bool quotedInCsv;
};

inline constexpr ListingColumn kListingColumns[kColumnCount] = {
    {"Symbol", 70, ColumnAlign::Left, ColumnAlign::Left, false, false, true},
    {"Name", 224, ColumnAlign::Left, ColumnAlign::Left, false, false, true},
    {"Close", 60, ColumnAlign::Left, ColumnAlign::Left, false, false, false},
    {"% Change", 70, ColumnAlign::Left, ColumnAlign::Centre, true, false, false},
    {"Volume", 95, ColumnAlign::Centre, ColumnAlign::Centre, false, false, false},
    {"Ave. Vol", 95, ColumnAlign::Centre, ColumnAlign::Centre, false, false, false},
    {"Short-term", 90, ColumnAlign::Left, ColumnAlign::Centre, true, true, false},
    {"Long-term", 90, ColumnAlign::Left, ColumnAlign::Centre, true, true, false},
};

// Colours, 0x00RRGGBB.
inline constexpr uint32_t kListingTitleColour = 0xA2E8D1;
inline constexpr uint32_t kListingScoreTitleColour = 0xFFE699;
inline constexpr uint32_t kListingEvenRowColour = 0xEDF3FE;
inline constexpr uint32_t kListingOddRowColour = 0xFFFFFF;
inline constexpr uint32_t kListingScoreCellColour = 0xF0F0F0;
inline constexpr uint32_t kListingRisingColour = 0x00D700;
inline constexpr uint32_t kListingFallingColour = 0xFF0000;
inline constexpr uint32_t kListingTextColour = 0x000000;

} // namespace vt
