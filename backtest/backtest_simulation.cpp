#include "backtest/backtest_simulation.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <vector>

#include "backtest/backtest_trade.h"
#include "backtest/candidate_order.h"
#include "backtest/day_table.h"
#include "core/object_list.h"
#include "core/object_map.h"
#include "core/progress_sink.h"
#include "core/text_string.h"

namespace vt {

struct BacktestSimulation::Pass {
    BacktestSimulation& sim;
    const BacktestSettings& s;
    DayTable table;
    double stopLevel = 0.0;           // the fixed stop-loss level, a loss in percent
    std::vector<int32_t> symbolClass; // records with exactly the same symbol share a class
    std::vector<int32_t> symbolRank;  // the pre-sort's order of symbols, case aside
    std::vector<char> rankShared;     // by rank: more than one record has it
    std::vector<char> rankActs;       // by rank, during a day: a record of it is held or buyable
    std::vector<int32_t> sharedRecords; // candidates ever whose rank is shared, in list order
    std::vector<Offer> ties;          // during a day: the shared ranks' offers added
    std::vector<RefPtr<BacktestTrade>> held; // the open trade of each class, or null
    std::vector<int32_t> classFirst;  // by class: where its records start in classRecords
    std::vector<int32_t> classRecords; // the records of class 0, then of class 1, ...
    std::vector<int32_t> heldClasses; // the classes held now, in no order
    std::vector<int32_t> heldRecords; // during a day: the held classes' candidates, in list order
    // During a day in database order: the buyable records of classes of one record, the
    // candidates of other classes with a buyable one, both merged with heldRecords.
    std::vector<int32_t> buyerRecords;
    std::vector<int32_t> classMates;
    std::vector<int32_t> mergedRecords;
    std::vector<int32_t> dayRecords;

    Pass(BacktestSimulation& simulation, const BacktestSettings& settings) : sim(simulation), s(settings) {
        stopLevel = s.stopLossPercent > 0.0 ? -s.stopLossPercent : s.stopLossPercent;
    }

    // One sort of the symbols gives both: classes (exact symbols) within ranks (case aside).
    void classifySymbols() {
        std::vector<const char*> symbols;
        std::vector<int32_t> lengths;
        symbols.reserve(table.stocks.size());
        lengths.reserve(table.stocks.size());
        for (const BacktestStock& stock : table.stocks) {
            symbols.push_back(stock.symbol);
            lengths.push_back(stock.symbolLength);
        }
        SymbolGroups groups = symbolGroups(symbols, lengths);
        symbolClass = std::move(groups.cls);
        held.assign(static_cast<size_t>(groups.classCount), nullptr);
        // The records of each class, by counting: a day finds the held ones from their classes.
        classFirst.assign(static_cast<size_t>(groups.classCount) + 1, 0);
        for (const int32_t cls : symbolClass) ++classFirst[static_cast<size_t>(cls) + 1];
        for (size_t c = 1; c < classFirst.size(); ++c) classFirst[c] += classFirst[c - 1];
        classRecords.resize(symbolClass.size());
        std::vector<int32_t> placed(classFirst.begin(), classFirst.end() - 1);
        for (int32_t r = 0; r < table.recordCount(); ++r) {
            classRecords[static_cast<size_t>(placed[static_cast<size_t>(symbolClass[static_cast<size_t>(r)])]++)] = r;
        }
        if (!s.preSort) return;
        symbolRank = std::move(groups.rank);
        rankShared = std::move(groups.rankShared);
        rankActs.assign(rankShared.size(), 0);
        for (int32_t r = 0; r < table.recordCount(); ++r) {
            const auto rank = static_cast<size_t>(symbolRank[static_cast<size_t>(r)]);
            if (table.last[static_cast<size_t>(r)] >= 0 && rankShared[rank]) sharedRecords.push_back(r);
        }
    }

    void close(BacktestTrade& trade, const StockDay& day, int32_t cls) {
        trade.sellDate = day.date;
        sim.closedTrades_->Append(&trade);
        sim.openPositions_->Remove(trade.symbol->data());
        held[static_cast<size_t>(cls)] = nullptr;
        const auto at = std::find(heldClasses.begin(), heldClasses.end(), cls);
        *at = heldClasses.back();
        heldClasses.pop_back();
    }

    // Exit tests of a held position with the day's bar, its stock score and the market score:
    // the stops first, then the sell rules, then the trailing stop follows the close.
    void testExits(BacktestTrade& trade, const StockDay& day, double score, double market, int32_t cls) {
        trade.price = day.close;
        const double g = trade.gain();
        if (s.stopLossOn || s.trailingStopOn) {
            const double level = s.trailingStopOn ? trade.stopLevel() : stopLevel;
            if (!(g > level)) {
                // Out at the stop, or at the open when the day opened below it.
                trade.price = day.open;
                const double atOpen = trade.gain();
                const double exitGain = atOpen < level ? atOpen : level;
                trade.price = trade.buyPrice + exitGain * 0.01 * trade.buyPrice;
                close(trade, day, cls);
                sim.changed();
                return;
            }
        }
        const bool sell = (s.sellStockScoreOn && score < s.sellStockScoreMin) ||
                          (s.sellMarketScoreOn && market < s.sellMarketScoreMin) ||
                          (s.sellAtGainOn && g >= s.sellAtGainPercent);
        if (sell) {
            close(trade, day, cls);
        } else if (s.trailingStopOn) {
            // The stop only rises, from the day's close, after the day's check.
            const double stop = day.close - day.close * s.trailingStopPercent * 0.01;
            if (stop > trade.stopPrice) trade.stopPrice = stop;
        }
        sim.changed();
    }

    // The entry conditions, room in the portfolio aside.
    bool buyable(const StockDay& day, double score, double market) const {
        return market > s.marketScoreMin && buyableAtAnyMarket(day, score);
    }

    // The entry conditions but the market's; the score first, so that the bar is read only
    // for the few that pass it.
    bool buyableAtAnyMarket(const StockDay& day, double score) const {
        return score > s.stockScoreMin && (!s.priceAboveOn || day.close >= s.priceAbove) &&
               (!s.priceBelowOn || day.close < s.priceBelow) && (!s.volumeAboveOn || day.meanVolume >= s.volumeAbove);
    }

    void maybeBuy(const BacktestStock& stock, const StockDay& day, double score, double market, int32_t cls) {
        if (!buyable(day, score, market)) return;
        const auto trade = MakeRef<BacktestTrade>(stock.symbol, stock.symbolLength, stock.name.data(),
                                                  static_cast<int32_t>(stock.name.size()));
        trade->buyDate = day.date;
        trade->buyPrice = day.close;
        trade->price = day.close;
        if (s.trailingStopOn) trade->stopPrice = day.close - day.close * s.trailingStopPercent * 0.01;
        sim.openPositions_->Set(trade->symbol->data(), trade.get());
        held[static_cast<size_t>(cls)] = trade.get();
        heldClasses.push_back(cls);
        ++sim.results_.tradesOpened;
        sim.changed();
    }

    void offer(int32_t record, const StockDay& day, double score, double market) {
        const int32_t cls = symbolClass[static_cast<size_t>(record)];
        if (BacktestTrade* trade = held[static_cast<size_t>(cls)].get()) {
            testExits(*trade, day, score, market, cls);
        } else if (sim.openPositions_->count() < s.maxPortfolio) {
            maybeBuy(table.stocks[static_cast<size_t>(record)], day, score, market, cls);
        }
    }

    // The candidates of position k: every record with enough bars, in database order or
    // best score first.
    void simulateDay(int32_t k, std::vector<Offer>& offers) {
        const StockDay* row = table.row(k);
        const double* scores = table.scoreRow(k);
        const double market = table.market[static_cast<size_t>(k)];
        const int32_t records = table.recordCount();
        if (!s.preSort) {
            for (const int32_t r : recordsThatCanAct(row, scores, k, market > s.marketScoreMin)) {
                offer(r, row[r], scores[r], market);
            }
            return;
        }
        offers.clear();
        if (table.nanScore[static_cast<size_t>(k)]) {
            // A score equal to every other one makes the order depend on every candidate.
            for (int32_t r = 0; r < records; ++r) {
                if (table.last[static_cast<size_t>(r)] >= k) offers.push_back(offerOf(r, scores[r]));
            }
            draw.start(offers, [&](const Offer& o) {
                return held[static_cast<size_t>(symbolClass[static_cast<size_t>(o.candidate)])] != nullptr;
            });
        } else {
            // A candidate that is neither held nor buyable does nothing wherever it comes, so
            // only the others are sorted. Their order among themselves is that of the whole
            // list, provided every candidate that could tie with one of them comes along:
            // ties need equal symbols (case aside), which share a rank, and a record of a held
            // or bought symbol shares that symbol's rank too. The held ones and the ranks held
            // by more than one record are made wherever they come; the other buyers only while
            // there is room, so they are looked for only once there is.
            const bool marketBuys = market > s.marketScoreMin;
            gatherAlways(row, scores, k, marketBuys, offers);
            draw.startSplit(offers, [this, row, scores, k, marketBuys](std::vector<Offer>& buyers) {
                if (marketBuys) gatherBuyers(row, scores, k, buyers);
            });
        }
        for (Offer o; draw.next(sim.openPositions_->count() < s.maxPortfolio, o);) {
            offer(o.candidate, row[o.candidate], scores[o.candidate], market);
        }
    }

    // heldRecords: the candidates at position k of the classes held now, in list order.
    void collectHeld(int32_t k) {
        heldRecords.clear();
        for (const int32_t cls : heldClasses) {
            const auto first = static_cast<size_t>(classFirst[static_cast<size_t>(cls)]);
            const auto end = static_cast<size_t>(classFirst[static_cast<size_t>(cls) + 1]);
            for (size_t i = first; i < end; ++i) {
                if (table.last[static_cast<size_t>(classRecords[i])] >= k) heldRecords.push_back(classRecords[i]);
            }
        }
        std::sort(heldRecords.begin(), heldRecords.end());
    }

    // In database order only records of a class held as the day starts or with a buyable
    // candidate can act: any other is not held when its turn comes (nothing of its class is
    // bought before it) and not buyable. These, in list order.
    const std::vector<int32_t>& recordsThatCanAct(const StockDay* row, const double* scores, int32_t k,
                                                  bool marketBuys) {
        collectHeld(k);
        buyerRecords.clear();
        classMates.clear();
        const uint64_t* above = table.aboveRow(k);
        for (size_t w = 0; marketBuys && w < table.aboveWords; ++w) {
            for (uint64_t bits = above[w]; bits != 0; bits &= bits - 1) {
                const auto r = static_cast<int32_t>(w * 64 + static_cast<size_t>(std::countr_zero(bits)));
                if (!buyableAtAnyMarket(row[r], scores[r])) continue;
                const auto cls = static_cast<size_t>(symbolClass[static_cast<size_t>(r)]);
                if (classFirst[cls + 1] - classFirst[cls] == 1) {
                    buyerRecords.push_back(r);
                    continue;
                }
                for (int32_t at = classFirst[cls]; at < classFirst[cls + 1]; ++at) {
                    const int32_t mate = classRecords[static_cast<size_t>(at)];
                    if (table.last[static_cast<size_t>(mate)] >= k) classMates.push_back(mate);
                }
            }
        }
        std::sort(classMates.begin(), classMates.end());
        classMates.erase(std::unique(classMates.begin(), classMates.end()), classMates.end());
        mergedRecords.clear();
        std::set_union(heldRecords.begin(), heldRecords.end(), buyerRecords.begin(), buyerRecords.end(),
                       std::back_inserter(mergedRecords));
        dayRecords.clear();
        std::set_union(mergedRecords.begin(), mergedRecords.end(), classMates.begin(), classMates.end(),
                       std::back_inserter(dayRecords));
        return dayRecords;
    }

    // The day's held candidates, and every candidate of a rank more than one record has where
    // a candidate of it is held or buyable, in list order.
    void gatherAlways(const StockDay* row, const double* scores, int32_t k, bool marketBuys,
                      std::vector<Offer>& always) {
        collectHeld(k);
        ties.clear();
        for (const int32_t r : sharedRecords) {
            if (acts(r, row[r], scores[r], k, marketBuys)) {
                rankActs[static_cast<size_t>(symbolRank[static_cast<size_t>(r)])] = 1;
            }
        }
        for (const int32_t r : sharedRecords) {
            const auto rank = static_cast<size_t>(symbolRank[static_cast<size_t>(r)]);
            if (rankActs[rank] && table.last[static_cast<size_t>(r)] >= k) ties.push_back(offerOf(r, scores[r]));
        }
        for (const int32_t r : sharedRecords) rankActs[static_cast<size_t>(symbolRank[static_cast<size_t>(r)])] = 0;
        // Both in list order; a held record of a shared rank is in both.
        size_t t = 0;
        for (const int32_t r : heldRecords) {
            while (t < ties.size() && ties[t].candidate < r) always.push_back(ties[t++]);
            if (t < ties.size() && ties[t].candidate == r) ++t;
            always.push_back(offerOf(r, scores[r]));
        }
        always.insert(always.end(), ties.begin() + static_cast<std::ptrdiff_t>(t), ties.end());
    }

    // The buyable candidates of ranks no other record has, not held as the day started (the
    // held ones of heldRecords), in list order, from the table's bits of the stock score.
    void gatherBuyers(const StockDay* row, const double* scores, int32_t k, std::vector<Offer>& buyers) const {
        const uint64_t* above = table.aboveRow(k);
        size_t h = 0;
        for (size_t w = 0; w < table.aboveWords; ++w) {
            for (uint64_t bits = above[w]; bits != 0; bits &= bits - 1) {
                const auto r = static_cast<int32_t>(w * 64 + static_cast<size_t>(std::countr_zero(bits)));
                while (h < heldRecords.size() && heldRecords[h] < r) ++h;
                if (h < heldRecords.size() && heldRecords[h] == r) continue;
                if (rankShared[static_cast<size_t>(symbolRank[static_cast<size_t>(r)])]) continue;
                if (buyableAtAnyMarket(row[r], scores[r])) buyers.push_back(offerOf(r, scores[r]));
            }
        }
    }

    // Held or buyable, room aside; market > marketScoreMin is the day's marketBuys.
    bool acts(int32_t r, const StockDay& day, double score, int32_t k, bool marketBuys) const {
        return table.last[static_cast<size_t>(r)] >= k &&
               (held[static_cast<size_t>(symbolClass[static_cast<size_t>(r)])] ||
                (marketBuys && buyableAtAnyMarket(day, score)));
    }

    Offer offerOf(int32_t r, double score) const {
        return {score, symbolRank[static_cast<size_t>(r)], r};
    }

    OfferDraw draw; // the day's offers best first
};

BacktestSimulation::BacktestSimulation() : openPositions_(MakeRef<ObjectMap>()), closedTrades_(MakeRef<ObjectList>()) {}

BacktestSimulation::~BacktestSimulation() = default;

void BacktestSimulation::recomputeStatistics() {
    results_.winners = 0;
    results_.losers = 0;
    results_.sumOfGains = 0.0;
    results_.totalPortfolioGain = 0.0;
    auto count = [this](const BacktestTrade& trade) {
        const double g = trade.gain();
        if (g >= 0.0) {
            ++results_.winners;
        } else {
            ++results_.losers;
        }
        results_.sumOfGains += g;
        results_.totalPortfolioGain += g / maxPortfolio_;
    };
    for (int32_t i = 0; i < openPositions_->count(); ++i) {
        if (openPositions_->At(i)) count(*static_cast<const BacktestTrade*>(openPositions_->At(i)));
    }
    for (BaseObject* trade : *closedTrades_) count(*static_cast<const BacktestTrade*>(trade));
    if (results_.tradesOpened != 0) results_.averageGain = results_.sumOfGains / results_.tradesOpened;
}

void BacktestSimulation::changed() {
    if (!repaint_) return;
    recomputeStatistics();
    repaint_(results_);
}

void BacktestSimulation::run(const BacktestSettings& settings, const StockDatabase& db, const ScoringModel& model) {
    while (openPositions_->count() > 0) openPositions_->RemoveAt(openPositions_->count() - 1);
    closedTrades_->Clear();
    maxPortfolio_ = settings.maxPortfolio;
    stopped_ = false;
    Pass pass(*this, settings);

    if (progress_) {
        progress_->SetProgressRange(settings.days);
        progress_->SetProgress(0, false);
        progress_->SetProgressMode(true);
    }
    results_ = BacktestResults();
    if (repaint_) repaint_(results_);

    const int32_t steps = backtestSteps(settings);
    buildDayTable(db, model, backtestHorizon(settings), steps, threads_, pass.table, settings.stockScoreMin);
    pass.classifySymbols();

    std::vector<Offer> offers;
    offers.reserve(pass.table.stocks.size());
    TextString status;
    int32_t daysDone = 0;
    for (int32_t k = steps - 1; k >= 0; --k) {
        const int32_t elapsed = settings.longTermModel ? 3 * k : k;
        if (keepGoing_ && !keepGoing_()) {
            stopped_ = true;
            break;
        }
        if (progress_) {
            status.Clear();
            status.Append("Testing day ");
            status.AppendInt(settings.days - elapsed);
            status.Append(" of ");
            status.AppendInt(settings.days);
            progress_->SetMessage(status.data());
            progress_->SetProgress(settings.days - elapsed, false);
        }
        pass.simulateDay(k, offers);
        daysDone = settings.days - elapsed;
        if (dayEnd_) dayEnd_(k);
    }

    if (progress_) {
        progress_->SetProgressMode(false);
        if (stopped_) {
            status.Clear();
            status.Append("Backtest stopped at day ");
            status.AppendInt(daysDone);
            status.Append(" of ");
            status.AppendInt(settings.days);
            status.AppendChar('.');
            progress_->SetMessage(status.data());
        } else {
            progress_->SetMessage("Backtest complete.");
        }
    }
    recomputeStatistics();
    if (repaint_) repaint_(results_);
}

} // namespace vt
