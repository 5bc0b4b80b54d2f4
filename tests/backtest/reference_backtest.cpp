/*
 * Replays a back-test in the plainest way, as the yardstick for the engine's faster one. For each
 * step, oldest first, referenceBacktest loads every series anew, scores the eligible stocks, sorts
 * them if asked and hands them one by one to process, which sells, holds or buys. Each change to a
 * trade recounts the figures from nothing and records a repaint, so the order of trades, additions
 * and repaints is part of the result.
 */
#include "core/ref_ptr.h"
#include "tests/backtest/reference_backtest.h"

#include "core/object_list.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "database/stock_entry.h"
#include "scoring/scoring_model.h"

namespace vt::reference {

namespace {

// A buy price of 0 gives a gain of 0 instead of a division by zero. Otherwise 12 against 10 gives
// 20.
double gainOf(double price, double buyPrice) { return buyPrice == 0.0 ? 0.0 : price / buyPrice * 100.0 - 100.0; }

struct Simulation {
    const BacktestSettings& s;
    ReferenceOutcome out;

    explicit Simulation(const BacktestSettings& settings) : s(settings) {}

    void statistics() {
        BacktestResults& r = out.results;
        r.winners = 0;
        r.losers = 0;
        r.sumOfGains = 0.0;
        r.totalPortfolioGain = 0.0;
        // Open trades are added before closed ones; another order could change the last bits of
        // the sums. A gain of exactly 0 counts as a winner, so a fresh purchase does too.
        for (const std::vector<ReferenceTrade>* trades : {&out.open, &out.closed}) {
            for (const ReferenceTrade& t : *trades) {
                const double g = gainOf(t.price, t.buyPrice);
                if (g >= 0.0) {
                    ++r.winners;
                } else {
                    ++r.losers;
                }
                r.sumOfGains += g;
                r.totalPortfolioGain += g / s.maxPortfolio;
            }
        }
    }

    void repaint() {
        // Before the first purchase the average keeps its initial value, avoiding a division by
        // zero.
        if (out.results.tradesOpened != 0) out.results.averageGain = out.results.sumOfGains / out.results.tradesOpened;
        out.repaints.push_back(out.results);
    }

    int findOpen(const char* symbol) const {
        for (size_t i = 0; i < out.open.size(); ++i) {
            if (out.open[i].symbol == symbol) return static_cast<int>(i);
        }
        return -1;
    }

    void closeAt(int index, int32_t date) {
        // Copied before the erase, which invalidates references to this trade and those after it.
        ReferenceTrade trade = out.open[static_cast<size_t>(index)];
        trade.sellDate = date;
        out.closed.push_back(trade);
        out.open.erase(out.open.begin() + index);
    }

    // The entry's fields are reused: changePercent carries the day's open and longTermScore the
    // market's score.
    void process(const StockEntry& c, double fixedStop) {
        const double close = c.lastClose;
        const double open = c.changePercent;
        const double S = c.shortTermScore;
        const double M = c.longTermScore;
        const int index = findOpen(c.symbol);
        if (index >= 0) {
            ReferenceTrade& t = out.open[static_cast<size_t>(index)];
            t.price = close;
            const double g = gainOf(t.price, t.buyPrice);
            if (s.stopLossOn || s.trailingStopOn) {
                // Stops are compared as gains, and the trailing stop takes precedence over the
                // fixed one.
                const double stop = s.trailingStopOn ? gainOf(t.stopPrice, t.buyPrice) : fixedStop;
                if (!(g > stop)) {
                    t.price = open;
                    const double go = gainOf(t.price, t.buyPrice);
                    // A day opening below the stop sells at the open. Bought at 100 with a stop of
                    // -5, an open of 90 gives 90, an open of 98 gives 95.
                    const double exitGain = go < stop ? go : stop;
                    t.price = t.buyPrice + exitGain * 0.01 * t.buyPrice;
                    closeAt(index, c.barDate);
                    statistics();
                    repaint();
                    return;
                }
            }
            if ((s.sellStockScoreOn && S < s.sellStockScoreMin) || (s.sellMarketScoreOn && M < s.sellMarketScoreMin) ||
                (s.sellAtGainOn && g >= s.sellAtGainPercent)) {
                closeAt(index, c.barDate);
            } else if (s.trailingStopOn) {
                // The stop only rises, and today's close moves it after today's check, so it first
                // counts on the next step.
                const double candidate = close - close * s.trailingStopPercent * 0.01;
                if (candidate > t.stopPrice) t.stopPrice = candidate;
            }
            statistics();
            repaint();
            return;
        }
        if (static_cast<int32_t>(out.open.size()) < s.maxPortfolio) {
            // The lower price limit is inclusive and the upper one exclusive. Strict score
            // comparisons turn NaN away.
            const bool buy = (!s.priceAboveOn || close >= s.priceAbove) && (!s.priceBelowOn || close < s.priceBelow) &&
                             (!s.volumeAboveOn || c.meanVolume >= s.volumeAbove) && M > s.marketScoreMin &&
                             S > s.stockScoreMin;
            if (!buy) return;
            ReferenceTrade t;
            t.symbol = c.symbol;
            t.name.assign(c.name->data(), static_cast<size_t>(c.name->length()));
            t.buyDate = c.barDate;
            t.buyPrice = close;
            t.price = close;
            if (s.trailingStopOn) t.stopPrice = close - close * s.trailingStopPercent * 0.01;
            out.open.push_back(t);
            out.results.tradesOpened += 1;
            statistics();
            repaint();
        }
    }
};

} // namespace

ReferenceOutcome referenceBacktest(const BacktestSettings& settings, const StockDatabase& db, const ScoringModel& model) {
    Simulation sim(settings);
    // The limit may be given with either sign: 3 and -3 both mean a loss of 3 percent.
    const double fixedStop = settings.stopLossPercent > 0.0 ? -settings.stopLossPercent : settings.stopLossPercent;
    sim.out.results = BacktestResults();
    sim.repaint();
    const bool longTerm = settings.longTermModel != 0;
    const TimeHorizon horizon = longTerm ? LongTerm : ShortTerm;
    // Long-term bars cover three days, so k counts merged bars: 75 days give 25 steps, announced
    // as day 3, 6 and so on up to 75.
    const int32_t steps = longTerm ? settings.days / 3 : settings.days;
    const PriceSeries* market = model.referenceSeries(horizon);
    for (int32_t k = steps - 1; k >= 0; --k) {
        const int32_t e = longTerm ? 3 * k : k;
        sim.out.messages.push_back("Testing day " + std::to_string(settings.days - e) + " of " +
                                   std::to_string(settings.days));
        const double M = market ? compositeScore(model.indicators(), market, *market, k, horizon, true) : 0.0;
        RefPtr<ObjectList> candidates = AdoptRef(new ObjectList());
        for (int32_t cursor = 0; cursor < db.symbolCount();) {
            // seriesAt moves the cursor on itself; the loop has no step of its own.
            RefPtr<PriceSeries> series = AdoptRef(db.seriesAt(cursor, longTerm));
            if (!series) continue;
            // Index records are not traded, and a stock needs more than 16 bars beyond k: with 21
            // bars it first qualifies at k = 4.
            if (series->symbol().StartsWith("_") || !(series->count() - 16 > k)) continue;
            auto c = MakeRef<StockEntry>(series->symbol().data(), series->symbol().length(), series->name().data(),
                                         series->name().length());
            c->lastClose = series->bar(k).close;
            c->changePercent = series->bar(k).open;
            c->meanVolume = series->averageVolume(26, k);
            c->shortTermScore = model.compositeScore(*series, k, horizon, false);
            c->longTermScore = M;
            c->barDate = series->bar(k).date;
            candidates->Append(c.get());
        }
        if (settings.preSort) candidates->Sort(kColumnShortTerm, true, candidates->count());
        // Sales take effect at once, so a place freed early in the list can be filled by a later
        // candidate on the same day.
        for (BaseObject* item : *candidates) sim.process(*static_cast<const StockEntry*>(item), fixedStop);
    }
    sim.out.messages.push_back("Backtest complete.");
    sim.statistics();
    sim.repaint();
    return sim.out;
}

} // namespace vt::reference
