#pragma once
// The trade list of the details dialog as CSV: the seven column titles quoted, then one line
// per trade in list order with the texts its cells show (dates and symbol quoted, a double
// quote inside doubled; prices, gain and Total with two decimals), every line ended by CR LF.
#include <cstdint>

namespace vt {

class ObjectList;
class TextString;

// Appends to out; trades are BacktestTrade objects; the Total column sums gain / maxPortfolio.
void appendDetailsCsv(TextString& out, const ObjectList& trades, int32_t maxPortfolio);

} // namespace vt
