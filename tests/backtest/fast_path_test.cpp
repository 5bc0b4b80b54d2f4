// The engine's shortcuts against the literal forms: the table-driven fractal against the
// scoring library's, every per-position score against compositeScore, the pre-sort against
// ObjectList::Sort, and whole runs against the literal reference run on generated markets,
// with one and with four threads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <ostream>
#include <string>
#include <vector>

#include "backtest/backtest_simulation.h"
#include "backtest/backtest_trade.h"
#include "backtest/candidate_order.h"
#include "core/object_list.h"
#include "core/object_map.h"
#include "core/ref_ptr.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "database/stock_entry.h"
#include "scoring/indicator.h"
#include "scoring/position_scorer.h"
#include "scoring/scoring_model.h"
#include "scoring/shape.h"
#include "tests/backtest/backtest_fixture.h"
#include "tests/backtest/reference_backtest.h"

namespace vt {
namespace {

using testing::randomWalk;

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Random series with the awkward cases mixed in: flat stretches, zero and huge closes,
// volumes of 0 and near the 32-bit limit.
RefPtr<PriceSeries> randomSeries(std::mt19937& rng, int32_t count) {
    std::vector<SeriesBar> bars(static_cast<size_t>(count));
    std::uniform_real_distribution<double> move(-0.05, 0.05);
    std::uniform_int_distribution<int32_t> pick(0, 99);
    double close = 1.0 + pick(rng);
    for (SeriesBar& bar : bars) {
        // One draw decides the kind of bar. From 10 up the close moves by at most 5 percent; 0, 1
        // and 2 force a close of 0, 65535 or a fresh whole number; 3 to 9 leave it where it was,
        // which makes the flat stretches.
        const int32_t kind = pick(rng);
        // The floor of 0.01 also restarts the walk after a zero close, which would otherwise stay
        // at 0 under multiplication until a new price was drawn.
        if (kind >= 10) close = std::max(0.01, close * (1.0 + move(rng)));
        if (kind == 0) close = 0.0;
        if (kind == 1) close = 65535.0;
        if (kind == 2) close = 1.0 + pick(rng);
        bar.close = std::round(close * 100.0) / 100.0;
        bar.open = kind < 5 ? bar.close : std::round(close * (1.0 + move(rng)) * 100.0) / 100.0;
        bar.high = std::max(bar.open, bar.close);
        bar.low = std::min(bar.open, bar.close);
        // 2000000000 still fits a signed 32-bit volume, but two such bars summed do not, so an
        // average that adds volumes in 32 bits would differ here.
        bar.volume = kind == 3 ? 0 : kind == 4 ? 2000000000 : 1000 + pick(rng) * 1000;
        bar.date = 1;
    }
    return AdoptRef(new PriceSeries("RND", bars.data(), count));
}

TEST(TableFractal, CurvePositionMatchesTheWalk) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<uint32_t> coordinate(0, 0xFFFFFu); // high bits must not count
    // The corners sit on either side of the 15-bit and 16-bit boundaries, along with the two
    // alternating bit patterns. All 512 triples are tried before the random ones, which draw 20
    // bits.
    const uint32_t corners[] = {0, 1, 0x7FFF, 0x8000, 0xFFFF, 0x10000, 0xAAAA, 0x5555};
    for (uint32_t a : corners) {
        for (uint32_t b : corners) {
            for (uint32_t c : corners) {
                // ASSERT stops at the first mismatch, which already names its coordinates, instead
                // of printing thousands of failures.
                ASSERT_TRUE(sameBits(tableCurvePosition(a, b, c), curvePosition(a, b, c))) << a << " " << b << " " << c;
            }
        }
    }
    for (int32_t i = 0; i < 200000; ++i) {
        const uint32_t a = coordinate(rng), b = coordinate(rng), c = coordinate(rng);
        ASSERT_TRUE(sameBits(tableCurvePosition(a, b, c), curvePosition(a, b, c))) << a << " " << b << " " << c;
    }
}

TEST(TableFractal, DimensionMatchesAtEveryPosition) {
    std::mt19937 rng(11);
    for (int32_t count : {0, 1, 2, 3, 4, 10, 11, 60, 300}) {
        RefPtr<PriceSeries> series = randomSeries(rng, count);
        // Positions run one before the first bar and past the last one, so the two forms must also
        // agree on what they return outside the series. With count 0 this tries -1, 0 and 1, with
        // no bar at all.
        for (int32_t p = -1; p <= count + 1; ++p) {
            ASSERT_TRUE(sameBits(tableFractalDimension(*series, p), fractalDimension(*series, p)))
                << "count " << count << " position " << p;
        }
    }
}

// compositeScore at each position, as the literal run asks for it.
void expectScoresMatch(const ScoringModel& model, const PriceSeries& series, TimeHorizon h, bool skipVolume) {
    // The scorer fills the scores of the whole series in one call, while compositeScore is asked
    // position by position. Both get the same indicators, reference series, horizon and volume
    // flag, so a difference can only come from how the terms are computed or added up.
    const PositionScorer scorer(model.indicators(), model.referenceSeries(h), h, skipVolume);
    // If the scorer met an indicator it did not know, its scores would not be the thing to
    // compare, so the helper leaves here. An ASSERT returns from this function only, not from the
    // calling test.
    ASSERT_TRUE(scorer.knowsEveryIndicator());
    PositionScratch scratch;
    const int32_t last = series.count() - 1;
    // An empty series has last = -1; the buffer still gets one element so that data() points at
    // real storage.
    std::vector<double> scores(static_cast<size_t>(std::max(last + 1, 1)));
    scorer.scoreSeries(series, last, scores.data(), scratch);
    for (int32_t p = 0; p <= last; ++p) {
        const double literal = model.compositeScore(series, p, h, skipVolume);
        ASSERT_TRUE(sameBits(scores[static_cast<size_t>(p)], literal))
            << series.symbol().c_str() << " position " << p << ": " << scores[static_cast<size_t>(p)] << " vs "
            << literal;
    }
}

TEST(PositionScores, MatchCompositeScoreOnGeneratedStocks) {
    RefPtr<StockDatabase> db = testing::generatedDatabase(12, 150, 3);
    ASSERT_NE(db, nullptr);
    ScoringModel model(nullptr);
    model.rebuildReferenceSeries(*db);
    // Uneven weights, so every indicator's term shows.
    for (int32_t i = 0; i < model.indicators().count(); ++i) {
        // The first indicator gets 0.5 and 2.0, the next 0.87 and 1.71, and so on. With equal
        // weights, two swapped terms or a mixed-up horizon could give the same sum; the long-term
        // weights would even turn negative from i = 7.
        model.indicatorAt(i)->setWeight(ShortTerm, 0.5 + 0.37 * i);
        model.indicatorAt(i)->setWeight(LongTerm, 2.0 - 0.29 * i);
    }
    for (int32_t cursor = 0; cursor < db->symbolCount();) {
        for (const bool merged : {false, true}) {
            // seriesAt takes the cursor by reference and may move it, so it works on a copy. Both
            // the plain and the merged series are then read from the same record, and the loop
            // advances cursor itself.
            int32_t at = cursor;
            RefPtr<PriceSeries> series = AdoptRef(db->seriesAt(at, merged));
            ASSERT_NE(series, nullptr);
            // Merged bars go with the LongTerm horizon and daily bars with ShortTerm, the same
            // pairing the reference run uses.
            expectScoresMatch(model, *series, merged ? LongTerm : ShortTerm, false);
            expectScoresMatch(model, *series, merged ? LongTerm : ShortTerm, true);
        }
        ++cursor;
    }
}

TEST(PositionScores, MatchCompositeScoreOnAwkwardSeries) {
    std::mt19937 rng(5);
    ScoringModel model(nullptr);
    RefPtr<PriceSeries> reference = randomSeries(rng, 80);
    // One series of 80 bars serves both horizons. The tested series reach 250 bars, so many of
    // their positions have no counterpart in the reference series.
    model.setReferenceSeries(reference.get(), reference.get());
    // From here on the model's own hold on the series keeps it alive.
    reference = nullptr;
    for (int32_t count : {1, 2, 3, 9, 10, 11, 19, 20, 29, 80, 250}) {
        RefPtr<PriceSeries> series = randomSeries(rng, count);
        expectScoresMatch(model, *series, ShortTerm, false);
    }
}

// The order ObjectList::Sort gives StockEntry candidates reversed by key 6.
std::vector<int32_t> sortedByList(const std::vector<std::string>& symbols, const std::vector<double>& scores) {
    RefPtr<ObjectList> list = AdoptRef(new ObjectList());
    for (size_t i = 0; i < symbols.size(); ++i) {
        RefPtr<StockEntry> entry = AdoptRef(new StockEntry(symbols[i].c_str()));
        entry->shortTermScore = scores[i];
        // The insertion index travels in meanVolume, a field this sort key does not read, so the
        // order can be read back afterwards even among entries with the same symbol and score.
        entry->meanVolume = static_cast<int32_t>(i); // tags the entry
        list->Append(entry.get());
    }
    list->Sort(kColumnShortTerm, true, list->count());
    std::vector<int32_t> order;
    for (BaseObject* item : *list) order.push_back(static_cast<const StockEntry*>(item)->meanVolume);
    return order;
}

TEST(CandidateOrder, MatchesTheListSort) {
    std::mt19937 rng(3);
    // The names hold an exact duplicate and several spellings that differ only in case, and the
    // scores hold both 0.0 and -0.0, which compare equal. With up to 40 entries drawn from so few
    // values, ties turn up in plenty.
    const char* names[] = {"AB", "ab", "Ab", "A", "B", "b", "ABC", "XY", "x", "_Z", "z", "AB"};
    const double values[] = {1.0, -1.0, 0.0, -0.0, 2.5, 35.0, 1e300, -1e300};
    for (int32_t round = 0; round < 400; ++round) {
        const int32_t n = 1 + static_cast<int32_t>(rng() % 40);
        // Every fifth round mixes in NaN scores. NaN is neither less than nor greater than another
        // value, so the comparison is no longer a consistent order and the outcome depends on the
        // steps of the sort itself; the fast form has to reproduce those too.
        const bool withNan = round % 5 == 4;
        std::vector<std::string> symbols;
        std::vector<double> scores;
        for (int32_t i = 0; i < n; ++i) {
            symbols.push_back(names[rng() % 12]);
            scores.push_back(withNan && rng() % 6 == 0 ? std::numeric_limits<double>::quiet_NaN() : values[rng() % 8]);
        }
        std::vector<const char*> texts;
        std::vector<int32_t> lengths;
        // The pointers are taken only once symbols is complete. Growing the vector could move its
        // strings, and the text of short ones with them, leaving the pointers dangling.
        for (const std::string& s : symbols) {
            texts.push_back(s.c_str());
            lengths.push_back(static_cast<int32_t>(s.size()));
        }
        // Ranks replace the symbol texts by integers, so an Offer carries just a score, a rank and
        // its insertion index. That index is the same number sortedByList stores in its tag, which
        // makes the two orders directly comparable.
        const std::vector<int32_t> ranks = symbolRanks(texts, lengths);
        std::vector<Offer> offers;
        for (int32_t i = 0; i < n; ++i) offers.push_back({scores[static_cast<size_t>(i)], ranks[static_cast<size_t>(i)], i});
        orderBestFirst(offers);
        std::vector<int32_t> order;
        for (const Offer& offer : offers) order.push_back(offer.candidate);
        ASSERT_EQ(order, sortedByList(symbols, scores)) << "round " << round;
    }
}

// The engine's trades and figures against the reference's, bit for bit.
void expectSameTrade(const BacktestTrade& t, const reference::ReferenceTrade& r) {
    EXPECT_EQ(t.symbol->c_str(), r.symbol);
    EXPECT_EQ(t.name->c_str(), r.name);
    EXPECT_TRUE(sameBits(t.buyPrice, r.buyPrice));
    EXPECT_TRUE(sameBits(t.price, r.price)) << r.symbol << " " << t.price << " vs " << r.price;
    EXPECT_TRUE(sameBits(t.stopPrice, r.stopPrice));
    EXPECT_EQ(t.buyDate, r.buyDate);
    EXPECT_EQ(t.sellDate, r.sellDate);
}

// Floating-point sums depend on the order of addition, so equal bits also mean that the gains were
// added in the same order as in the reference: open trades first, then closed ones.
void expectSameResults(const BacktestResults& a, const BacktestResults& b) {
    EXPECT_EQ(a.tradesOpened, b.tradesOpened);
    EXPECT_EQ(a.winners, b.winners);
    EXPECT_EQ(a.losers, b.losers);
    EXPECT_TRUE(sameBits(a.totalPortfolioGain, b.totalPortfolioGain));
    EXPECT_TRUE(sameBits(a.sumOfGains, b.sumOfGains));
    EXPECT_TRUE(sameBits(a.averageGain, b.averageGain));
}

// The open positions, the closed trades and the figures.
void expectSameOutcome(const BacktestSimulation& sim, const reference::ReferenceOutcome& expected) {
    // The counts are asserted before the loops because At is called with the indices of the
    // expected list. Since a failed ASSERT only leaves this helper, callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(sim.openPositions().count(), static_cast<int32_t>(expected.open.size()));
    for (size_t i = 0; i < expected.open.size(); ++i) {
        expectSameTrade(*static_cast<const BacktestTrade*>(sim.openPositions().At(static_cast<int32_t>(i))),
                        expected.open[i]);
    }
    ASSERT_EQ(sim.closedTrades().count(), static_cast<int32_t>(expected.closed.size()));
    for (size_t i = 0; i < expected.closed.size(); ++i) {
        expectSameTrade(*sim.closedTrades().AtAs<BacktestTrade>(static_cast<int32_t>(i)), expected.closed[i]);
    }
    expectSameResults(sim.results(), expected.results);
}

struct RunCase {
    const char* name;
    BacktestSettings settings;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name;
// without it a failure would show the parameter as raw bytes.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

// Starts from the default settings, so a case lists just what it changes. The parameter is a plain
// function pointer, so the lambdas passed in cannot capture.
BacktestSettings make(void (*edit)(BacktestSettings&)) {
    BacktestSettings s;
    edit(s);
    return s;
}

class AgainstReference : public ::testing::TestWithParam<RunCase> {
protected:
    // The database and model are built once and shared by the parameterised cases, so a run must
    // leave both as it found them or the next case would start from something else.
    static void SetUpTestSuite() {
        db_ = testing::generatedDatabase(200, 120, 21);
        ASSERT_NE(db_, nullptr);
        model_ = AdoptRef(new ScoringModel(nullptr));
        model_->rebuildReferenceSeries(*db_);
    }
    static void TearDownTestSuite() {
        // Releases both here, while the test program is still running, rather than during the
        // destruction of static objects.
        model_ = nullptr;
        db_ = nullptr;
    }
    static RefPtr<StockDatabase> db_;
    static RefPtr<ScoringModel> model_;
};
RefPtr<StockDatabase> AgainstReference::db_;
RefPtr<ScoringModel> AgainstReference::model_;

TEST_P(AgainstReference, SameTradesAndFiguresWhateverTheThreads) {
    const BacktestSettings& s = GetParam().settings;
    // The expected outcome is computed once and then compared with the runs on one and on four
    // threads, so the thread count must not show in trades, repaints or messages.
    const reference::ReferenceOutcome expected = reference::referenceBacktest(s, *db_, *model_);
    EXPECT_GT(expected.results.tradesOpened, 0) << "a case that trades nothing shows little";
    for (const int32_t threads : {1, 4}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        BacktestSimulation sim;
        sim.setThreadCount(threads);
        testing::RecordingSink sink;
        sim.setProgressSink(&sink);
        std::vector<BacktestResults> repaints;
        // The results are copied at each repaint, because the simulation goes on changing its
        // figures after the callback returns.
        sim.setRepaint([&](const BacktestResults& r) { repaints.push_back(r); });
        sim.run(s, *db_, *model_);

        ASSERT_EQ(sim.openPositions().count(), static_cast<int32_t>(expected.open.size()));
        ASSERT_EQ(sim.closedTrades().count(), static_cast<int32_t>(expected.closed.size()));
        for (size_t i = 0; i < expected.open.size(); ++i) {
            const auto* t = static_cast<const BacktestTrade*>(sim.openPositions().At(static_cast<int32_t>(i)));
            // Open positions are also stored under a name, which has to be the trade's symbol.
            EXPECT_STREQ(sim.openPositions().NameAt(static_cast<int32_t>(i)), t->symbol->c_str());
            expectSameTrade(*t, expected.open[i]);
        }
        for (size_t i = 0; i < expected.closed.size(); ++i) {
            const BacktestTrade& t = *sim.closedTrades().AtAs<BacktestTrade>(static_cast<int32_t>(i));
            EXPECT_GT(t.sellDate, t.buyDate) << "sold on the day of purchase";
            expectSameTrade(t, expected.closed[i]);
        }
        expectSameResults(sim.results(), expected.results);
        // The sequence of repaints must match as well, not just the last one: a missing or
        // additional repaint changes the count, and a wrong intermediate figure fails in
        // expectSameResults.
        ASSERT_EQ(repaints.size(), expected.repaints.size());
        for (size_t i = 0; i < repaints.size(); ++i) expectSameResults(repaints[i], expected.repaints[i]);
        EXPECT_EQ(sink.messages, expected.messages);

        // Nobody watching: the figures are only counted at the end, to the same bits.
        BacktestSimulation quiet;
        // This run has no sink and no callback, so it takes the path on which intermediate figures
        // are not needed.
        quiet.setThreadCount(threads);
        quiet.run(s, *db_, *model_);
        expectSameResults(quiet.results(), expected.results);
        ASSERT_EQ(quiet.closedTrades().count(), sim.closedTrades().count());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Combinations, AgainstReference,
    ::testing::Values(
        RunCase{"ThirtyDaysTrailingStop", make([](BacktestSettings& s) { s.stockScoreMin = 3; s.marketScoreMin = -100; })},
        RunCase{"NinetyDaysStopLossUnsorted", make([](BacktestSettings& s) {
                    // The reference turns the stop of 3 percent into a gain limit of -3. Without
                    // the pre-sort, candidates are taken in database order, so the seven places go
                    // to the first that qualify.
                    s.days = 75;
                    s.preSort = 0;
                    s.trailingStopOn = 0;
                    s.stopLossOn = 1;
                    s.stopLossPercent = 3;
                    s.stockScoreMin = 2;
                    s.marketScoreMin = -100;
                    s.sellMarketScoreOn = 1;
                    s.sellMarketScoreMin = -1;
                    s.maxPortfolio = 7;
                })},
        RunCase{"LongTermSellAtGainAndFilters", make([](BacktestSettings& s) {
                    // Long-term runs step through merged bars, one for three days, so 75 days make
                    // 25 steps. The price, volume and score filters and the sale at a gain are
                    // tried together here.
                    s.days = 75;
                    s.longTermModel = 1;
                    s.trailingStopOn = 0;
                    s.sellAtGainOn = 1;
                    s.sellAtGainPercent = 3;
                    s.sellStockScoreOn = 1;
                    s.sellStockScoreMin = 1;
                    s.stockScoreMin = 0;
                    s.marketScoreMin = -100;
                    s.priceAboveOn = 1;
                    s.priceAbove = 5;
                    s.priceBelowOn = 1;
                    s.priceBelow = 200;
                    s.volumeAboveOn = 1;
                    s.volumeAbove = 50000;
                    s.maxPortfolio = 4;
                })},
        RunCase{"SixMonthsTightTrailingStop", make([](BacktestSettings& s) {
                    s.days = 150;
                    // A stop 1.5 percent below the close, 98.50 for a close of 100, is hit often,
                    // so places free up and are filled again many times.
                    s.trailingStopPercent = 1.5;
                    s.stockScoreMin = 1;
                    s.marketScoreMin = -100;
                    s.maxPortfolio = 25;
                })},
        RunCase{"HoldEverythingAtOnce", make([](BacktestSettings& s) {
                    // With 1000 places for a database generated with 200 stocks, capacity does not
                    // limit the buying, and the low minimums let the scores pass. This puts the
                    // weight on a long list of open positions.
                    s.days = 27;
                    s.trailingStopOn = 0;
                    s.stockScoreMin = -1000;
                    s.marketScoreMin = -1000;
                    s.maxPortfolio = 1000;
                })}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// Records sharing a symbol exactly or but for case, equal scores, and a stock whose zero
// closes make its score NaN on some days: the pre-sort's ties and its insertion order.
TEST(AgainstReferenceWithTies, DuplicateSymbolsEqualScoresAndNaN) {
    // The four spellings of AAA share the same bars and so the same scores. The reference looks up
    // holdings by exact text: the second AAA record meets the position opened by the first, while
    // aaa and Aaa can open their own.
    const std::vector<testing::DayBar> same = randomWalk(1, 60);
    RefPtr<StockDatabase> db = testing::databaseOf({
        testing::handMadeStock("AAA", 20, same), testing::handMadeStock("BBB", 20, randomWalk(2, 60)),
        testing::handMadeStock("aaa", 20, same), testing::handMadeStock("ZRO", 20, randomWalk(3, 60, 30)),
        testing::handMadeStock("AAA", 20, same), testing::handMadeStock("Aaa", 20, same),
        testing::handMadeStock("CCC", 20, randomWalk(4, 60)), testing::handMadeStock("_SPX", 20, randomWalk(5, 60)),
    });
    ASSERT_NE(db, nullptr);
    ScoringModel model(nullptr);
    model.rebuildReferenceSeries(*db);
    // The zero closes do reach the scores.
    RefPtr<PriceSeries> zro = AdoptRef(db->seriesForSymbol("ZRO", false));
    ASSERT_NE(zro, nullptr);
    bool nan = false;
    // Looks at the 27 positions that the run below visits. Without a NaN among them the test would
    // pass without trying the case it is named for.
    for (int32_t k = 0; k < 27; ++k) nan = nan || std::isnan(model.compositeScore(*zro, k, ShortTerm, false));
    EXPECT_TRUE(nan);

    // A NaN score fails the comparison with each of these minimums, so such a candidate is not
    // bought, yet it still takes part in the sort and can shift the others.
    for (const double stockMin : {-1e300, 0.0, 2.0}) {
        for (const int32_t maxPortfolio : {2, 4}) {
            SCOPED_TRACE("stockScoreMin " + std::to_string(stockMin) + " maxPortfolio " + std::to_string(maxPortfolio));
            BacktestSettings s;
            s.days = 27;
            s.stockScoreMin = stockMin;
            s.marketScoreMin = -1e300;
            // There are fewer places than tradable records, so the order of tied candidates
            // decides which are bought. The tight stop of 1 percent then frees places and puts the
            // question again on later days.
            s.maxPortfolio = maxPortfolio;
            s.trailingStopPercent = 1;
            const reference::ReferenceOutcome expected = reference::referenceBacktest(s, *db, model);
            EXPECT_GT(expected.results.tradesOpened, 0);
            BacktestSimulation sim;
            sim.setThreadCount(3);
            sim.run(s, *db, model);
            ASSERT_NO_FATAL_FAILURE(expectSameOutcome(sim, expected));
        }
    }
}

TEST(AgainstReferenceWithTies, OnlySomeOfATieAreBuyable) {
    // All weights 0: every score is 0, so the four spellings of AAA tie; the one at 10.00
    // can never be bought, yet it decides where the others come.
    RefPtr<StockDatabase> db = testing::databaseOf({
        testing::handMadeStock("AAA", 20, randomWalk(6, 30)), testing::handMadeStock("aaa", 20, randomWalk(7, 30)),
        testing::handMadeStock("AAA", 20, randomWalk(8, 30)), testing::handMadeStock("Aaa", 20, randomWalk(9, 30)),
    });
    ASSERT_NE(db, nullptr);
    ScoringModel model(nullptr);
    for (int32_t i = 0; i < model.indicators().count(); ++i) model.indicatorAt(i)->setWeight(ShortTerm, 0.0);
    BacktestSettings s;
    // Scores of 0 must exceed the minimums strictly, hence -1 and not 0.
    s.stockScoreMin = -1;
    s.marketScoreMin = -1;
    s.priceAboveOn = 1;
    // The reference sorts the candidates first and checks the price only afterwards. As the
    // threshold rises, fewer of the tied stocks qualify, but those that do must keep the places
    // they had in the sort of the full list.
    for (const double above : {15.0, 19.0, 21.0}) {
        for (const int32_t maxPortfolio : {1, 2}) {
            s.priceAbove = above;
            s.maxPortfolio = maxPortfolio;
            const reference::ReferenceOutcome expected = reference::referenceBacktest(s, *db, model);
            BacktestSimulation sim;
            sim.run(s, *db, model);
            ASSERT_NO_FATAL_FAILURE(expectSameOutcome(sim, expected));
        }
    }
}

// An indicator the scorer does not know: the scores must then come from the list itself.
class PositionIndicator : public Indicator {
public:
    // The value depends on the close and on the position: a close of 20 at position 4 gives 0.2 -
    // 1 = -0.8. A score taken from the wrong position would therefore show. The result is stored
    // in the indicator object, so one instance cannot serve two threads at once.
    void compute(const PriceSeries& series, int32_t position, int32_t) override {
        setValue(series.bar(position).close * 0.01 - position * 0.25);
    }
};

TEST(AgainstReferenceWithAForeignIndicator, FallsBackToTheListItself) {
    RefPtr<StockDatabase> db = testing::generatedDatabase(40, 80, 4);
    ASSERT_NE(db, nullptr);
    ScoringModel model(nullptr);
    model.rebuildReferenceSeries(*db);
    RefPtr<PositionIndicator> extra = AdoptRef(new PositionIndicator());
    extra->setWeight(ShortTerm, 3.0);
    model.indicators().Append(extra.get());
    // The model's list now holds the indicator.
    extra = nullptr;
    BacktestSettings s;
    s.stockScoreMin = 0;
    s.marketScoreMin = -100;
    const reference::ReferenceOutcome expected = reference::referenceBacktest(s, *db, model);
    EXPECT_GT(expected.results.tradesOpened, 0);
    BacktestSimulation sim;
    // Four threads are asked for although the fallback goes through indicators that keep their
    // value in themselves; the result must still be that of the sequential reference.
    sim.setThreadCount(4);
    sim.run(s, *db, model);
    ASSERT_EQ(sim.closedTrades().count(), static_cast<int32_t>(expected.closed.size()));
    for (size_t i = 0; i < expected.closed.size(); ++i) {
        expectSameTrade(*sim.closedTrades().AtAs<BacktestTrade>(static_cast<int32_t>(i)), expected.closed[i]);
    }
    expectSameResults(sim.results(), expected.results);
}

} // namespace
} // namespace vt
