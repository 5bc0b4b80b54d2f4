/*
 * Prepares what the details table shows: the trades in buying order, their running totals, and the
 * text and colour of each cell. buildDetailsList comes first, since detailsTotals adds up in list
 * order and relies on null entries having been dropped.
 */
#include "backtest/trade_details.h"

#include <cstddef>

#include "backtest/backtest_trade.h"
#include "core/object_list.h"
#include "core/object_map.h"
#include "core/text_string.h"

namespace vt {

// formatDetailsCell switches on the index of these entries, so both must keep one order.
const DetailsColumnInfo kDetailsColumns[kDetailsColumnCount] = {
    {"Open", 90, false}, {"Close", 90, false}, {"Sym.", 70, false}, {"Buy", 70, false},
    {"Sell", 70, false}, {"% Gain", 70, true}, {"Total", 90, true},
};

// Open A and closed B bought on day 5 and closed C bought on day 3 are appended as A, B, C and
// come out as C, B, A: earliest purchase first, same-day trades reversed.
ObjectList* buildDetailsList(const ObjectMap& openPositions, const ObjectList& closedTrades) {
    auto* list = new ObjectList();
    for (int32_t i = 0; i < openPositions.count(); ++i) {
        if (openPositions.At(i)) list->Append(openPositions.At(i));
    }
    for (BaseObject* trade : closedTrades) {
        if (trade) list->Append(trade);
    }
    // BacktestTrade::Compare never answers 0, so Sort puts every trade before the first
    // placed one not bought earlier: exactly the insertion the dialog wants.
    list->Sort(0, false, list->count());
    return list;
}

std::vector<double> detailsTotals(const ObjectList& trades, int32_t maxPortfolio) {
    std::vector<double> totals;
    totals.reserve(static_cast<size_t>(trades.count()));
    double total = 0.0;
    for (BaseObject* item : trades) {
        // Gains are added, not compounded: 10 and -5 with maxPortfolio 5 give 2 and then 1. The
        // divisor must not be 0; the dialog raises it to at least 1.
        total += static_cast<const BacktestTrade*>(item)->gain() / maxPortfolio;
        totals.push_back(total);
    }
    return totals;
}

void appendDetailsDate(TextString& out, int32_t packedDate) {
    // The year sits from bit 16 up, the month in bits 8 to 15 and the day below: 132645639 gives
    // 03-07-2024.
    const int32_t month = (packedDate >> 8) & 0xFF;
    const int32_t day = packedDate & 0xFF;
    if (month < 10) out.AppendChar('0');
    out.AppendInt(month);
    out.AppendChar('-');
    if (day < 10) out.AppendChar('0');
    out.AppendInt(day);
    out.AppendChar('-');
    out.AppendInt(packedDate >> 16);
}

void formatDetailsCell(TextString& out, const BacktestTrade& trade, int32_t column, double total) {
    out.Clear();
    switch (column) {
    case kDetailsOpen: appendDetailsDate(out, trade.buyDate); break;
    case kDetailsClose:
        if (trade.sellDate == 0) {
            out.Append("(open)");
        } else {
            appendDetailsDate(out, trade.sellDate);
        }
        break;
    case kDetailsSymbol: out.Append(*trade.symbol); break;
    case kDetailsBuy: out.AppendReal(trade.buyPrice, 2); break;
    case kDetailsSell: out.AppendReal(trade.price, 2); break;
    case kDetailsGain: out.AppendReal(trade.gain(), 2); break;
    case kDetailsTotal: out.AppendReal(total, 2); break;
    default: break;
    }
}

uint32_t detailsCellColour(const BacktestTrade& trade, int32_t column, const TextString& text) {
    if (column == kDetailsGain) return trade.gain() < 0.0 ? kDetailsLoss : kDetailsProfit;
    // The sign comes from the rounded text, so the colour agrees with what is shown, while the
    // gain above is judged unrounded.
    if (column == kDetailsTotal) return text.StartsWith("-") ? kDetailsLoss : kDetailsProfit;
    return kDetailsText;
}

} // namespace vt
