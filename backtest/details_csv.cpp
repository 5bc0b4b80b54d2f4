/*
 * Turns the trade list into CSV text, appending to whatever the output already holds. One scratch
 * string is refilled for each cell and then copied over, quoted or plain according to its column.
 * The totals are computed once before the rows and looked up by list index, so they must stay in
 * the order of the trades.
 */
#include "backtest/details_csv.h"

#include <cstddef>
#include <vector>

#include "backtest/backtest_trade.h"
#include "backtest/trade_details.h"
#include "core/object_list.h"
#include "core/text_string.h"

namespace vt {

namespace {

void appendQuoted(TextString& out, const TextString& text) {
    out.AppendChar('"');
    for (int32_t i = 0; i < text.length(); ++i) {
        const char ch = text.data()[i];
        // The added quote goes before the original one: A"B comes out as "A""B".
        if (ch == '"') out.AppendChar('"');
        out.AppendChar(ch);
    }
    out.AppendChar('"');
}

bool isQuotedColumn(int32_t column) {
    return column == kDetailsOpen || column == kDetailsClose || column == kDetailsSymbol;
}

} // namespace

void appendDetailsCsv(TextString& out, const ObjectList& trades, int32_t maxPortfolio) {
    TextString cell;
    for (int32_t c = 0; c < kDetailsColumnCount; ++c) {
        if (c > 0) out.AppendChar(',');
        cell.Clear();
        cell.Append(kDetailsColumns[c].title);
        appendQuoted(out, cell);
    }
    out.Append("\r\n");
    // The same lower limit of 1 as the dialog applies, so the file's Total agrees with the
    // listing.
    const std::vector<double> totals = detailsTotals(trades, maxPortfolio < 1 ? 1 : maxPortfolio);
    for (int32_t i = 0; i < trades.count(); ++i) {
        const BacktestTrade& trade = *trades.AtAs<BacktestTrade>(i);
        for (int32_t c = 0; c < kDetailsColumnCount; ++c) {
            if (c > 0) out.AppendChar(',');
            formatDetailsCell(cell, trade, c, totals[static_cast<size_t>(i)]);
            if (isQuotedColumn(c)) {
                appendQuoted(out, cell);
            } else {
                out.Append(cell);
            }
        }
        out.Append("\r\n");
    }
}

} // namespace vt
