#pragma once
// The trade list of the "Back-testing Details" dialog: its order, the running Total
// column, and the texts and colours of its cells. The dialog paints what these give.
#include <cstdint>
#include <vector>

namespace vt {

class BacktestTrade;
class ObjectList;
class ObjectMap;
class TextString;

enum DetailsColumn : int32_t {
    kDetailsOpen = 0,   // buyDate
    kDetailsClose = 1,  // sellDate or "(open)"
    kDetailsSymbol = 2,
    kDetailsBuy = 3,
    kDetailsSell = 4,   // the exit price, or the latest price of an open trade
    kDetailsGain = 5,
    kDetailsTotal = 6,
    kDetailsColumnCount = 7,
};

struct DetailsColumnInfo {
    const char* title;
    int32_t width;   // pixels
    bool centred;    // else left-aligned
};
extern const DetailsColumnInfo kDetailsColumns[kDetailsColumnCount];

constexpr uint32_t kDetailsTitleBackground = 0xA2E8D1;
constexpr uint32_t kDetailsEvenRow = 0xEDF3FE;
constexpr uint32_t kDetailsOddRow = 0xFFFFFF;
constexpr uint32_t kDetailsText = 0x000000;
constexpr uint32_t kDetailsLoss = 0xFF0000;
constexpr uint32_t kDetailsProfit = 0x008000;

// A new list the caller releases: the open trades in their order, then the closed ones in
// theirs, each put before the first trade already listed whose buyDate is not earlier than
// its own. Ascending purchase dates; among trades bought the same day, the one put in later
// comes first.
ObjectList* buildDetailsList(const ObjectMap& openPositions, const ObjectList& closedTrades);

// Row i's Total: the sum, over rows 0 to i in order, of gain / maxPortfolio.
std::vector<double> detailsTotals(const ObjectList& trades, int32_t maxPortfolio);

// MM-DD-YYYY from a packed date (year * 65536 + month * 256 + day), month and day with a
// leading "0" below 10: 10-17-2008.
void appendDetailsDate(TextString& out, int32_t packedDate);

// The text of one cell into out (emptied first); total is the row's Total.
void formatDetailsCell(TextString& out, const BacktestTrade& trade, int32_t column, double total);

// The text colour of a cell whose text is text: "% Gain" red when the gain is negative,
// "Total" red when its text starts with "-", green otherwise for both; black elsewhere.
uint32_t detailsCellColour(const BacktestTrade& trade, int32_t column, const TextString& text);

} // namespace vt
