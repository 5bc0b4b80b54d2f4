/*
 * Derives a trade's percentages from its current prices on each call and orders trades by purchase
 * date alone.
 */
#include "backtest/backtest_trade.h"

namespace vt {

BacktestTrade::BacktestTrade(const char* symbolText, int32_t symbolLength, const char* nameText, int32_t nameLength)
    : symbol(MakeRef<TextString>(symbolText, symbolLength < 0 ? 0 : symbolLength)),
      name(nameText ? MakeRef<TextString>(nameText, nameLength < 0 ? 0 : nameLength) : MakeRef<TextString>()) {}

int32_t BacktestTrade::Compare(const BaseObject* other, intptr_t) const {
    // The cast is unchecked, so other must be a BacktestTrade.
    const auto* o = static_cast<const BacktestTrade*>(other);
    return buyDate < o->buyDate ? -1 : 1;
}

double BacktestTrade::gain() const {
    // Avoids dividing by zero; isWinner then counts the trade as a winner.
    if (buyPrice == 0.0) return 0.0;
    return price / buyPrice * 100.0 - 100.0;
}

double BacktestTrade::stopLevel() const {
    if (buyPrice == 0.0) return 0.0;
    // A stopPrice of 0 with a nonzero buyPrice gives -100.
    return stopPrice / buyPrice * 100.0 - 100.0;
}

} // namespace vt
