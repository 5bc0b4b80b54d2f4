// The composite score, the market score and the scoring pass over a hand-made image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/progress_sink.h"
#include "core/ref_ptr.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "database/stock_entry.h"
#include "database/stock_screen.h"
#include "scoring/indicator_list.h"
#include "scoring/score_math.h"
#include "scoring/scoring_model.h"
#include "scoring/scoring_pass.h"
#include "scoring/trend_momentum.h"
#include "tests/core/recording_sink.h"
#include "tests/scoring/test_image.h"

namespace vt {
namespace {

using testing::ImageStock;
using testing::RecordingSink;

// A screen that drops one symbol and keeps all others. It stores only the pointer to the symbol,
// so that string must outlive the screen; the test passes a literal.
class DropSymbol : public StockScreen {
public:
    explicit DropSymbol(const char* symbol) : symbol_(symbol) {}
    bool screening() const override { return true; }
    bool keepStock(const PriceSeries& daily, int32_t) const override { return !daily.symbol().Equals(symbol_); }

private:
    const char* symbol_;
};

struct DatabaseHolder {
    NonnullRefPtr<StockDatabase> db = MakeRef<StockDatabase>();
};

// The two numbers after the bars are the short-term and long-term scores already stored in the
// image, distinct so that a test can tell an untouched field from a rewritten one. AAA has exactly
// the 50 bars needed for a score and BBB one fewer. A later test removes _SPX by its index, 2, so
// the order matters.
std::vector<ImageStock> sampleStocks() {
    return {
        {"AAA", testing::randomWalk(1, 50), 11, 12},
        {"BBB", testing::randomWalk(2, 49), 21, 22},
        {"_SPX", testing::randomWalk(3, 400, 9000), 31, 32},
        {"CCC", testing::randomWalk(4, 300), 41, 42},
    };
}

StockEntry* entryFor(StockDatabase& db, const char* symbol) {
    for (BaseObject* item : *db.entries()) {
        StockEntry* entry = static_cast<StockEntry*>(item);
        // Compares text by way of std::string, not addresses. With equal symbols the first entry
        // wins.
        if (std::string(entry->symbol) == symbol) return entry;
    }
    // Means the symbol is not in the current list, as for _SPX or a screened stock. Callers
    // dereference the result directly, so they must ask only for listed symbols.
    return nullptr;
}

// Sum of the ten values, each indicator made afresh with weight 1.
double plainSum(const PriceSeries& series, const PriceSeries* reference) {
    // Adds in table order from 0.0. A weight of 1 leaves each value unchanged, so this can be
    // compared exactly with a score under the default weights.
    double sum = 0.0;
    for (const IndicatorInfo& info : kIndicatorTable) {
        const RefPtr<Indicator> indicator = AdoptRef(createIndicator(info.id));
        indicator->setReferenceSeries(reference);
        indicator->compute(series, 0, 10);
        sum += indicator->value();
    }
    return sum;
}

TEST(StoredForm, TruncatesTowardZero) {
    struct Case {
        double value;
        int32_t stored;
    };
    // The value times 10000 with the fraction cut off: 0.12345 gives 1234.5 and stores 1234, and
    // -0.00009 gives -0.9 and stores 0. NaN becomes 0 and values too large for the type stop at
    // its limits, because converting such doubles directly to an integer is undefined in C++.
    const Case cases[] = {
        {0.12345, 1234},
        {-0.5, -5000},
        {kScorePlaceholder, 0},
        {-0.00009, 0},
        {1.99999, 19999},
        {-1.99999, -19999},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {1e300, INT32_MAX},
        {-1e300, INT32_MIN},
        {std::numeric_limits<double>::infinity(), INT32_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(scaledByTenThousand(c.value), c.stored) << c.value;
}

TEST(PercentChange, GuardsAZeroBase) {
    // A base of zero gives 0 and not an infinity, which would spoil any sum it entered.
    EXPECT_EQ(percentChange(5.0, 0.0), 0.0);
    EXPECT_EQ(percentChange(15.0, 10.0), 15.0 / 10.0 * 100.0 - 100.0);
    EXPECT_EQ(percentChange(0.0, 4.0), -100.0);
}

TEST(IndicatorList, TableOrderKeysAndFlags) {
    const RefPtr<ObjectList> list = AdoptRef(buildIndicatorList(nullptr));
    ASSERT_EQ(list->count(), kIndicatorCount);
    const char* names[] = {"Matrix", "MACD-X", "Curvature", "Relative strength", "Fractal",
                           "RSI",    "On-balance volume", "Stochastic", "Slope", "Trend"};
    const char* keys[] = {"wMAT", "wMACDX", "wCURV", "wRS", "wFRACT", "wRSI", "wOBV", "wSTOCH", "wSLOPE", "wTREND"};
    for (int32_t i = 0; i < kIndicatorCount; ++i) {
        const Indicator* indicator = indicatorAt(*list, i);
        EXPECT_STREQ(indicator->displayName().data(), names[i]);
        EXPECT_STREQ(indicator->settingsKey(), keys[i]);
        // The long-term key is the short-term key with an L appended, so the two tables must
        // change together.
        EXPECT_EQ(std::string(kIndicatorTable[i].longTermKey), std::string(keys[i]) + "L");
        // Indices 0 and 6 are Matrix and on-balance volume, the two that compositeScore leaves out
        // when asked to skip volume.
        EXPECT_EQ(indicator->usesVolume(), i == 0 || i == 6 ? 1 : 0);
        EXPECT_EQ(indicator->weight(ShortTerm), 1.0);
        EXPECT_EQ(indicator->weight(LongTerm), 1.0);
        EXPECT_EQ(indicator->referenceSeries(), nullptr);
    }
}

TEST(IndicatorList, SettingsKeyKeepsFifteenCharacters) {
    const RefPtr<Indicator> indicator = AdoptRef(createIndicator(IndicatorId::Slope));
    indicator->setSettingsKey("ABCDEFGHIJKLMNOPQRS");
    // Nineteen characters go in and the first fifteen stay; a longer key is cut without an error.
    EXPECT_STREQ(indicator->settingsKey(), "ABCDEFGHIJKLMNO");
    indicator->setSettingsKey("wX");
    EXPECT_STREQ(indicator->settingsKey(), "wX");
    // Index 5 held F from the longer key. It must read 0 now, so setting a shorter key clears the
    // old text beyond the new terminator as well.
    EXPECT_EQ(indicator->settingsKey()[5], 0);
}

TEST(CompositeScore, SkipVolumeLeavesOutMatrixAndOnBalanceVolume) {
    testing::SeriesPtr series = testing::makeSeries(testing::randomWalk(21, 120));
    const NonnullRefPtr<ScoringModel> model = MakeRef<ScoringModel>(nullptr);
    // Weights of 1000 and -1000 make any leak of a volume indicator into the skipped score plain
    // to see.
    model->indicatorAt(static_cast<int32_t>(IndicatorId::Matrix))->setWeight(ShortTerm, 1000.0);
    model->indicatorAt(static_cast<int32_t>(IndicatorId::OnBalanceVolume))->setWeight(ShortTerm, -1000.0);
    const double skipped = model->compositeScore(*series, 0, ShortTerm, true);
    model->indicatorAt(static_cast<int32_t>(IndicatorId::Matrix))->setWeight(ShortTerm, 0.0);
    model->indicatorAt(static_cast<int32_t>(IndicatorId::OnBalanceVolume))->setWeight(ShortTerm, 0.0);
    // With both weights at 0 the two indicators add only zeros, so including them must give the
    // same sum as leaving them out.
    const double zeroWeights = model->compositeScore(*series, 0, ShortTerm, false);
    EXPECT_EQ(skipped, zeroWeights);
    // Rules out that the comparison above passed merely because both scores were 0.
    EXPECT_NE(model->compositeScore(*series, 0, ShortTerm, true), 0.0);
}

TEST(CompositeScore, EmptyListScoresZero) {
    testing::SeriesPtr series = testing::makeSeries(testing::randomWalk(22, 60));
    EXPECT_EQ(compositeScore(*MakeRef<ObjectList>(), nullptr, *series, 0, ShortTerm, false), 0.0);
}

TEST(MarketScore, RelativeStrengthAgainstItselfAddsNothing) {
    testing::SeriesPtr daily = testing::makeSeries(testing::randomWalk(23, 200, 9000));
    testing::SeriesPtr merged = testing::makeSeries(testing::randomWalk(23, 200, 9000), true);
    const NonnullRefPtr<ScoringModel> model = MakeRef<ScoringModel>(nullptr);
    EXPECT_EQ(model->marketScore(0, ShortTerm), 0.0); // no reference series yet
    // The daily series serves the short-term horizon and the merged one the long-term horizon.
    // Both are passed as raw pointers and stay owned by this test.
    model->setReferenceSeries(daily.get(), merged.get());
    Indicator* rs = model->indicatorAt(static_cast<int32_t>(IndicatorId::RelativeStrength));
    for (TimeHorizon h : {ShortTerm, LongTerm}) {
        for (int32_t p : {0, 3, 20}) {
            rs->setWeight(h, 0.0);
            const double without = model->marketScore(p, h);
            // The large weight would expose even a tiny relative strength; only a value of exactly
            // 0 leaves the market score unchanged.
            rs->setWeight(h, 12345.0);
            EXPECT_EQ(model->marketScore(p, h), without) << h << " " << p;
            EXPECT_EQ(rs->value(), 0.0);
        }
    }
    // The market score is the composite score of the reference series itself without the volume
    // indicators, hence the final true.
    EXPECT_EQ(model->marketScore(0, LongTerm), model->compositeScore(*merged, 0, LongTerm, true));
}

TEST(ScoringPass, ScoresListedStocksAndStoresTruncatedScores) {
    DatabaseHolder holder;
    StockDatabase& db = *holder.db;
    ASSERT_TRUE(db.adoptImage(testing::imageBlock(sampleStocks())));
    const NonnullRefPtr<ScoringModel> model = MakeRef<ScoringModel>(nullptr);
    // Must come before the pass, which takes relative strength from the model's reference series;
    // without it that indicator adds 0.
    model->rebuildReferenceSeries(db);
    ASSERT_NE(model->referenceSeries(ShortTerm), nullptr);
    // 400 bars make 133 merged ones; the bar left over does not form a bar of its own.
    ASSERT_EQ(model->referenceSeries(LongTerm)->count(), 400 / 3);

    RecordingSink sink;
    computeAllScores(db, *model, &sink);
    // The range is 3 for four stocks because _SPX is not in the list. The first position 0 comes
    // before the progress is switched on; the second belongs to the first stock.
    const std::vector<std::string> expectedEvents = {
        "message Computing stock scores...", "range 3", "position 0", "progress on", "position 0",
        "position 1", "position 2", "progress off", "message Ready."};
    EXPECT_EQ(sink.events, expectedEvents);

    // 49 bars: the placeholders, which store as 0.
    StockEntry* bbb = entryFor(db, "BBB");
    // The entry in memory holds the placeholder in full, while the index record holds it times
    // 10000 and truncated: 0.1 becomes 0.
    EXPECT_EQ(bbb->shortTermScore, 0.00001);
    EXPECT_EQ(bbb->longTermScore, 0.00001);
    EXPECT_EQ(db.findIndexEntry("BBB").shortTermScore(), 0);
    EXPECT_EQ(db.findIndexEntry("BBB").longTermScore(), 0);

    // 50 bars and more: with all weights 1 the plain sums of the ten values.
    for (const char* symbol : {"AAA", "CCC"}) {
        SCOPED_TRACE(symbol);
        const RefPtr<PriceSeries> daily = AdoptRef(db.seriesForSymbol(symbol, false));
        const RefPtr<PriceSeries> merged = AdoptRef(db.seriesForSymbol(symbol, true));
        StockEntry* entry = entryFor(db, symbol);
        EXPECT_EQ(entry->shortTermScore, plainSum(*daily, model->referenceSeries(ShortTerm)));
        // AAA merges to only 16 bars and still gets a real long-term score, so the minimum of 50
        // counts daily bars.
        EXPECT_EQ(entry->longTermScore, plainSum(*merged, model->referenceSeries(LongTerm)));
        EXPECT_NE(entry->shortTermScore, 0.00001);
        EXPECT_EQ(db.findIndexEntry(symbol).shortTermScore(), static_cast<int32_t>(entry->shortTermScore * 10000));
        EXPECT_EQ(db.findIndexEntry(symbol).longTermScore(), static_cast<int32_t>(entry->longTermScore * 10000));
    }
    // The index is never listed, so its fields stay.
    EXPECT_EQ(db.findIndexEntry("_SPX").shortTermScore(), 31);
}

TEST(ScoringPass, OnlyTheCurrentListIsScored) {
    DatabaseHolder holder;
    StockDatabase& db = *holder.db;
    DropSymbol screen("CCC");
    // Set before the image is adopted, so that the list is built with the screen in force: of AAA,
    // BBB and CCC two remain.
    db.setScreen(&screen);
    ASSERT_TRUE(db.adoptImage(testing::imageBlock(sampleStocks())));
    ASSERT_EQ(db.entries()->count(), 2);
    const NonnullRefPtr<ScoringModel> model = MakeRef<ScoringModel>(nullptr);
    // Runs without a progress sink and without rebuilding the reference series; the pass has to
    // manage with neither.
    computeAllScores(db, *model, nullptr);
    // CCC is still in the image but not in the list, so it keeps the scores 41 and 42 it came
    // with.
    EXPECT_EQ(db.findIndexEntry("CCC").shortTermScore(), 41);
    EXPECT_EQ(db.findIndexEntry("CCC").longTermScore(), 42);
    EXPECT_NE(db.findIndexEntry("AAA").shortTermScore(), 11);
}

TEST(ScoringPass, WithoutSpxRelativeStrengthScoresZero) {
    std::vector<ImageStock> stocks = sampleStocks();
    // Index 2 is _SPX in sampleStocks.
    stocks.erase(stocks.begin() + 2);
    DatabaseHolder holder;
    StockDatabase& db = *holder.db;
    ASSERT_TRUE(db.adoptImage(testing::imageBlock(stocks)));
    const NonnullRefPtr<ScoringModel> model = MakeRef<ScoringModel>(nullptr);
    model->rebuildReferenceSeries(db);
    EXPECT_EQ(model->referenceSeries(ShortTerm), nullptr);
    EXPECT_EQ(model->referenceSeries(LongTerm), nullptr);
    computeAllScores(db, *model, nullptr);
    const RefPtr<PriceSeries> daily = AdoptRef(db.seriesForSymbol("CCC", false));
    // The other nine indicators still count: the score equals the plain sum with a null reference,
    // in which relative strength is 0.
    EXPECT_EQ(entryFor(db, "CCC")->shortTermScore, plainSum(*daily, nullptr));
    EXPECT_EQ(model->indicatorAt(static_cast<int32_t>(IndicatorId::RelativeStrength))->value(), 0.0);
}

TEST(ScoringPass, StoredScoresReadBackAfterSaving) {
    // The process id in the folder name keeps test runs going on at the same time from writing to
    // each other's file.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("scoring_pass_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "History.bin").string();
    {
        DatabaseHolder holder;
        ASSERT_TRUE(holder.db->adoptImage(testing::imageBlock(sampleStocks())));
        const NonnullRefPtr<ScoringModel> model = MakeRef<ScoringModel>(nullptr);
        model->rebuildReferenceSeries(*holder.db);
        computeAllScores(*holder.db, *model, nullptr);
        ASSERT_TRUE(holder.db->saveFile(path));
    }
    DatabaseHolder reread;
    ASSERT_TRUE(reread.db->loadFile(path));
    EXPECT_FALSE(reread.db->scoresMissing());
    // The placeholder 0.00001 was stored as 0, so after loading it is 0.0 and no longer the
    // placeholder.
    EXPECT_EQ(entryFor(*reread.db, "BBB")->shortTermScore, 0.0);
    const int32_t stored = reread.db->findIndexEntry("CCC").shortTermScore();
    // Only the truncated integer survives the file. The comparison is exact, so loading has to
    // multiply by 0.0001; dividing by 10000 can differ in the last bit.
    EXPECT_EQ(entryFor(*reread.db, "CCC")->shortTermScore, stored * 0.0001);
    std::filesystem::remove_all(folder);
}

// A Slope that reads a longer window: a class the pass does not know.
class WideSlope : public SlopeIndicator {
public:
    void compute(const PriceSeries& series, int32_t position, int32_t) override {
        // Ignores the window it is given and reads 17 bars, so a pass that treated it as a plain
        // Slope with a window of 10 would give another score.
        setValue(seriesSlope(series, 17, position));
    }
};

TEST(ScoringPass, AnyThreadCountGivesTheOneAtATimeScores) {
    // Many blocks of stocks: short and long series, placeholders, equal symbols.
    std::vector<ImageStock> stocks = {{"_SPX", testing::randomWalk(3, 400, 9000), 1, 2}};
    for (int32_t i = 0; i < 150; ++i) {
        // Every seventh stock has 30 to 69 bars, on both sides of the 50-bar limit: i = 7 gives 37
        // and a placeholder, i = 21 gives 51 and a score. The others have 60 to 359.
        const int32_t bars = i % 7 == 0 ? 30 + i % 40 : 60 + (i * 37) % 300;
        // Fourteen stocks share the symbol DUP, so looking up a record by symbol is ambiguous for
        // them, and the pass has to resolve it as the loop below does.
        const std::string symbol = i % 11 == 5 ? "DUP" : "S" + std::to_string(i);
        stocks.push_back({symbol, testing::randomWalk(100 + i, bars), i, -i});
    }
    for (const bool unknownClass : {false, true}) {
        SCOPED_TRACE(unknownClass ? "an indicator of another class" : "the ten indicators");
        const NonnullRefPtr<ScoringModel> model = MakeRef<ScoringModel>(nullptr);
        for (int32_t i = 0; i < model->indicators().count(); ++i) {
            // The weights differ by indicator and by horizon, so mixing up either changes the
            // scores.
            model->indicatorAt(i)->setWeight(ShortTerm, 0.3 + 0.41 * i);
            model->indicatorAt(i)->setWeight(LongTerm, 1.9 - 0.27 * i);
        }
        if (unknownClass) {
            // Appended after the loop above, so it keeps the weight it was created with. The list
            // must hold its own reference, as the temporary one ends with this statement.
            model->indicators().Append(MakeRef<WideSlope>().get());
        }
        // The scores one stock at a time, as scoreSeries gives them.
        DatabaseHolder literal;
        ASSERT_TRUE(literal.db->adoptImage(testing::imageBlock(stocks)));
        model->rebuildReferenceSeries(*literal.db);
        for (BaseObject* item : *literal.db->entries()) {
            StockEntry* entry = static_cast<StockEntry*>(item);
            // The record is a view into the image: the setters below write through it although the
            // variable is const, and that makes the image the expected result. Entries sharing a
            // symbol look up the same record and so receive the same scores.
            const history::IndexRecord record = literal.db->findIndexEntry(entry->symbol);
            const RefPtr<PriceSeries> series = AdoptRef(literal.db->seriesOfRecord(record, false));
            const StockScores scores = scoreSeries(*model, *series);
            entry->shortTermScore = scores.shortTerm;
            entry->longTermScore = scores.longTerm;
            record.setShortTermScore(scaledByTenThousand(scores.shortTerm));
            record.setLongTermScore(scaledByTenThousand(scores.longTerm));
        }
        const std::vector<uint8_t> expectedImage = dbtest::bytesOf(literal.db->image());
        // The same model serves each run in turn, so scores must not depend on values a previous
        // run left in its indicators.
        for (const int32_t threads : {1, 2, 7, 0}) {
            SCOPED_TRACE(threads);
            DatabaseHolder holder;
            ASSERT_TRUE(holder.db->adoptImage(testing::imageBlock(stocks)));
            RecordingSink sink;
            computeAllScores(*holder.db, *model, &sink, threads);
            ASSERT_EQ(holder.db->entries()->count(), literal.db->entries()->count());
            for (int32_t i = 0; i < holder.db->entries()->count(); ++i) {
                const StockEntry* got = holder.db->entries()->AtAs<StockEntry>(i);
                const StockEntry* want = literal.db->entries()->AtAs<StockEntry>(i);
                EXPECT_EQ(std::memcmp(&got->shortTermScore, &want->shortTermScore, sizeof(double)), 0) << i;
                EXPECT_EQ(std::memcmp(&got->longTermScore, &want->longTermScore, sizeof(double)), 0) << i;
            }
            // Compares the whole image, so besides the stored scores it also shows that no other
            // byte was changed, whichever thread wrote.
            EXPECT_EQ(dbtest::bytesOf(holder.db->image()), expectedImage);
            // Progress over the list in order, whatever the threads.
            std::vector<std::string> positions;
            for (const std::string& event : sink.events) {
                if (event.rfind("position ", 0) == 0) positions.push_back(event);
            }
            // One more than the number of entries, because the pass reports position 0 once before
            // the first stock.
            ASSERT_EQ(positions.size(), static_cast<size_t>(holder.db->entries()->count()) + 1);
            // Skips that first report; from there entry i must read i - 1, even when threads
            // finish their stocks in another order.
            for (size_t i = 1; i < positions.size(); ++i) EXPECT_EQ(positions[i], "position " + std::to_string(i - 1));
        }
    }
}

} // namespace
} // namespace vt
