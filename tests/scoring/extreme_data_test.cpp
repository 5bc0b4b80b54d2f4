// Sound images at the edges of what History.bin can hold, pushed through the whole engine:
// the listing and its CSV text, sorting, every indicator against the reference twin, the
// scoring pass, the screener, the back-test and the weight search. Prices of 0 and at the
// top of both units, flat and zero closes, volumes of 0 and INT32_MAX, every short length
// that a window or a table threshold turns on, awkward symbols and names, and dates that
// repeat or run backwards. Zero closes give infinities and NaN in memory; that is allowed,
// but nothing may read out of bounds, overflow or disagree with the plain computation.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "backtest/backtest_simulation.h"
#include "backtest/backtest_trade.h"
#include "backtest/day_table.h"
#include "backtest/trade_details.h"
#include "core/object_list.h"
#include "core/object_map.h"
#include "core/ref_ptr.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "database/stock_entry.h"
#include "genetic/genetic_optimizer.h"
#include "genetic/rank_tables.h"
#include "genetic/sample_table.h"
#include "scoring/indicator_list.h"
#include "scoring/indicator_table.h"
#include "scoring/score_math.h"
#include "scoring/scoring_model.h"
#include "scoring/scoring_pass.h"
#include "tests/core/recording_sink.h"
#include "tests/backtest/reference_backtest.h"
#include "tests/database/test_image.h"
#include "tests/genetic/reference_search.h"
#include "tests/scoring/reference_indicators.h"
#include "tests/scoring/test_series.h"
#include "views/listing_csv.h"
#include "views/listing_sort.h"
#include "views/screen_criteria.h"

namespace vt {
namespace {

using dbtest::TestRecord;
using history::DailyBar;

// Builds images in memory from hand-made records and holds the engine's answers against a second
// source: the plain reference functions, a value computed again on its own, or a fixed text. The
// record builders feed universe(), which adds one shape of the _SPX record; ExtremeUniverse adopts
// the bytes and rebuilds the reference series before each test. Doubles that may be NaN are
// compared through sameValue. Threaded stages run with one and with three threads against the same
// twin. Calls whose results are dropped are there only to run the code over the data.
constexpr uint16_t kTopWord = 65535;

// The packed date of position i: one a day backwards from 28 December 2008, 28-day months.
int32_t dateAt(int32_t i) {
    const int32_t month = 12 - (i / 28) % 12;
    const int32_t year = 2008 - i / 336;
    return history::packDate(year, month, 28 - i % 28);
}

// A bar of one price word for all four prices.
DailyBar flatBar(int32_t i, uint16_t price, int32_t volume, bool whole = false) {
    return dbtest::makeBar(dateAt(i), price, price, price, price, volume, whole);
}

// count bars from fn(i), newest first.
std::vector<DailyBar> barsOf(int32_t count, const std::function<DailyBar(int32_t)>& fn) {
    std::vector<DailyBar> bars;
    for (int32_t i = 0; i < count; ++i) bars.push_back(fn(i));
    return bars;
}

// A walk in cents between 1 and 65535 that also touches both ends.
DailyBar walkBar(int32_t i, uint32_t seed, int32_t volume) {
    uint32_t state = seed * 2654435761u + static_cast<uint32_t>(i) * 40503u + 17u;
    state = state * 1664525u + 1013904223u;
    // The remainder runs from 0 to 65534, so adding 1 gives 1 to 65535 and a price of 0 never
    // comes from here; the stocks that need a zero set it themselves.
    const auto open = static_cast<uint16_t>(1 + (state >> 8) % 65535);
    state = state * 1664525u + 1013904223u;
    const auto close = static_cast<uint16_t>(1 + (state >> 8) % 65535);
    const uint16_t high = open > close ? open : close;
    const uint16_t low = open > close ? close : open;
    return dbtest::makeBar(dateAt(i), open, high, low, close, volume);
}

// Builds the index record from the newest bar, copying the raw price word without regard to its
// unit. Callers that want index fields at odds with the bars overwrite them afterwards.
TestRecord recordOf(const std::string& symbol, std::vector<DailyBar> bars, const std::string& name = "N") {
    TestRecord record;
    record.symbol = symbol;
    record.name = name;
    record.bars = std::move(bars);
    // A record without bars keeps the field values TestRecord starts with; reading bars[0] of an
    // empty vector would be undefined.
    if (!record.bars.empty()) {
        record.close = record.bars[0].close;
        record.volume = record.bars[0].volume;
        record.averageVolume = record.bars[0].volume;
    }
    return record;
}

// Every kind of extreme stock, each record a stock of its own.
std::vector<TestRecord> extremeStocks() {
    std::vector<TestRecord> stocks;
    // With every price 0, a change from one close to the next is 0 divided by 0.
    stocks.push_back(recordOf("ZERO", barsOf(60, [](int32_t i) { return flatBar(i, 0, 0); })));
    stocks.push_back(recordOf("TOPC", barsOf(60, [](int32_t i) { return flatBar(i, kTopWord, INT32_MAX); })));
    stocks.push_back(recordOf("TOPW", barsOf(60, [](int32_t i) { return flatBar(i, kTopWord, INT32_MAX, true); })));
    // Whole units near the top, rising and falling by a unit, volumes at the top.
    stocks.push_back(recordOf("NEARW", barsOf(70, [](int32_t i) {
        const auto c = static_cast<uint16_t>(kTopWord - (i % 7));
        const auto o = static_cast<uint16_t>(kTopWord - ((i + 3) % 7));
        return dbtest::makeBar(dateAt(i), o, kTopWord, static_cast<uint16_t>(kTopWord - 6), c, INT32_MAX, true);
    })));
    // Cents and whole units mixed bar by bar: a jump of a hundredfold every other day.
    stocks.push_back(recordOf("MIXED", barsOf(66, [](int32_t i) { return flatBar(i, 60000, 1000, i % 2 == 0); })));
    stocks.push_back(recordOf("FLAT", barsOf(60, [](int32_t i) { return flatBar(i, 1234, 5000); })));
    // A long history at the top of both units with volumes at the top, for the loops that
    // run from the oldest bar.
    stocks.push_back(recordOf("LONG", barsOf(1500, [](int32_t i) {
        DailyBar b = walkBar(i, 19, INT32_MAX - i % 3);
        if (i % 5 == 0) b.yearWord |= history::kWholeUnitsFlag;
        return b;
    })));
    stocks.push_back(recordOf("FLATV0", barsOf(60, [](int32_t i) { return flatBar(i, 1234, 0); })));
    // A close of 0 in the middle, at position 0 and at the oldest bar of a walk.
    stocks.push_back(recordOf("GAP0", barsOf(80, [](int32_t i) {
        DailyBar b = walkBar(i, 3, 100000 + i);
        if (i == 25 || i == 26 || i == 40) b.close = 0;
        if (i == 30) b.open = b.high = b.low = b.close = 0;
        return b;
    })));
    // The zero is at the newest bar, so recordOf carries it into the index record's close as well.
    stocks.push_back(recordOf("HEAD0", barsOf(80, [](int32_t i) {
        DailyBar b = walkBar(i, 4, 200000);
        if (i == 0) b.close = 0;
        return b;
    })));
    // Position 51 is the oldest of the 52 bars. Its high is kept, so the bar still has a range,
    // unlike a flat bar of zeros.
    stocks.push_back(recordOf("TAIL0", barsOf(52, [](int32_t i) {
        DailyBar b = walkBar(i, 5, 300000);
        if (i == 51) b.open = b.close = b.low = 0;
        return b;
    })));
    stocks.push_back(recordOf("VOLMAX", barsOf(90, [](int32_t i) { return walkBar(i, 6, INT32_MAX); })));
    stocks.push_back(recordOf("VOL0", barsOf(90, [](int32_t i) { return walkBar(i, 7, 0); })));
    // Volumes of INT32_MAX and 0 alternating, so that windows start small and end large.
    stocks.push_back(recordOf("VOLALT", barsOf(90, [](int32_t i) { return walkBar(i, 8, i % 2 ? INT32_MAX : 0); })));
    // Every length that a window or a threshold turns on.
    for (int32_t n : {1, 2, 3, 16, 17, 18, 27, 28, 29, 49, 50, 51, 84, 85}) {
        // n is captured by value and also shifts the seed, so the stocks differ in their prices
        // and not only in where they end: L16 is not the first part of L17.
        stocks.push_back(recordOf("L" + std::to_string(n), barsOf(n, [n](int32_t i) { return walkBar(i, 100 + n, 5000 + i); })));
    }
    // A record without bars between two with bars.
    stocks.push_back(recordOf("NOBARS", {}));
    // Awkward texts: eight characters without a NUL, a 32-character name without one, a
    // name with quotes and commas, bytes above 127.
    stocks.push_back(recordOf("ABCDEFGH", barsOf(60, [](int32_t i) { return walkBar(i, 9, 7000); }),
                              std::string(32, 'Z')));
    // The name ends in a line break, which the listing test has to count: it adds one CR LF pair
    // to the CSV text beyond those that end rows.
    stocks.push_back(recordOf("Q\"T,", barsOf(60, [](int32_t i) { return walkBar(i, 10, 7000); }), "\"Quoted\", Inc\r\n"));
    stocks.push_back(recordOf("\xE9\xFF", barsOf(60, [](int32_t i) { return walkBar(i, 11, 7000); }), "\xC3\xA9t\xE9"));
    // Case twins and exact duplicates: look-ups take the first of a symbol.
    stocks.push_back(recordOf("DUP", barsOf(60, [](int32_t i) { return walkBar(i, 12, 8000); })));
    stocks.push_back(recordOf("dup", barsOf(60, [](int32_t i) { return walkBar(i, 13, 8000); })));
    stocks.push_back(recordOf("DUP", barsOf(70, [](int32_t i) { return walkBar(i, 14, 8000); })));
    // Dates that repeat, and dates that run forwards (oldest first).
    stocks.push_back(recordOf("SAMEDAY", barsOf(60, [](int32_t i) {
        DailyBar b = walkBar(i, 15, 9000);
        b.day = 1;
        b.month = 1;
        b.yearWord = 2008;
        return b;
    })));
    // Position 0, which the engine takes as the newest bar, carries 25 October 2008 and position
    // 59 carries 28 December 2008. Bars and dates are both mirrored, so this is the usual walk
    // read from the wrong end.
    stocks.push_back(recordOf("BACKDAY", barsOf(60, [](int32_t i) {
        DailyBar b = walkBar(59 - i, 16, 9000);
        const int32_t date = dateAt(59 - i);
        b.day = static_cast<uint8_t>(history::dateDay(date));
        b.month = static_cast<uint8_t>(history::dateMonth(date));
        b.yearWord = static_cast<uint16_t>(history::dateYear(date));
        return b;
    })));
    // Index-record fields at both ends of 32 bits.
    TestRecord edges = recordOf("EDGES", barsOf(55, [](int32_t i) { return walkBar(i, 17, 1000); }));
    edges.close = INT32_MAX;
    edges.change = INT32_MIN;
    edges.volume = INT32_MAX;
    edges.averageVolume = INT32_MIN;
    edges.shortTerm = INT32_MIN;
    edges.longTerm = INT32_MAX;
    stocks.push_back(edges);
    TestRecord edges2 = recordOf("EDGES2", barsOf(55, [](int32_t i) { return walkBar(i, 18, 1000); }));
    edges2.close = INT32_MIN;
    edges2.change = INT32_MAX;
    edges2.volume = INT32_MIN;
    edges2.averageVolume = INT32_MAX;
    // The smallest stored scores on either side of zero, standing for -0.0001 and 0.0001.
    edges2.shortTerm = -1;
    edges2.longTerm = 1;
    stocks.push_back(edges2);
    return stocks;
}

// The market reference in every shape it can take; "missing" leaves it out.
struct SpxVariant {
    const char* name;
    std::function<std::vector<DailyBar>()> bars;
};

std::vector<SpxVariant> spxVariants() {
    return {
        {"walk", [] { return barsOf(200, [](int32_t i) { return walkBar(i, 77, 500000000); }); }},
        {"zero closes", [] { return barsOf(200, [](int32_t i) { return flatBar(i, 0, 0); }); }},
        {"some zero closes", [] {
             // Zeroes the close at positions 3, 10, 17 and so on, so that a window of seven or
             // more bars meets at least one.
             return barsOf(200, [](int32_t i) {
                 DailyBar b = walkBar(i, 78, INT32_MAX);
                 if (i % 7 == 3) b.close = 0;
                 return b;
             });
         }},
        {"one bar", [] { return barsOf(1, [](int32_t i) { return walkBar(i, 79, 1000); }); }},
        {"two bars", [] { return barsOf(2, [](int32_t i) { return walkBar(i, 80, 1000); }); }},
        {"no bars", [] { return std::vector<DailyBar>(); }},
        {"top whole units", [] { return barsOf(200, [](int32_t i) { return flatBar(i, kTopWord, INT32_MAX, true); }); }},
        {"missing", nullptr},
    };
}

// Packs the stocks around one _SPX shape. Index records are present even in the missing variant,
// because _DJI is appended in any case, with three bars of zero prices.
std::vector<uint8_t> universe(const SpxVariant& spx) {
    std::vector<TestRecord> records = extremeStocks();
    if (spx.bars) {
        // Among the stocks, so that indices and stocks interleave; a second _SPX after it
        // must never be the one found.
        records.insert(records.begin() + 5, recordOf("_SPX", spx.bars(), "S&P"));
        records.push_back(recordOf("_SPX", barsOf(300, [](int32_t i) { return walkBar(i, 99, 1); }), "second"));
    }
    records.push_back(recordOf("_DJI", barsOf(3, [](int32_t i) { return flatBar(i, 0, 0); })));
    return dbtest::packImage(records);
}

struct Holder {
    NonnullRefPtr<StockDatabase> db = MakeRef<StockDatabase>();
    NonnullRefPtr<ScoringModel> model = MakeRef<ScoringModel>(nullptr);
    Holder() = default;
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    // Tests hand the database the address of a local CriteriaScreen, which does not live as long
    // as the holder; it is detached before the references are dropped.
    ~Holder() { db->setScreen(nullptr); }
};

// Any NaN equals any other, whatever its sign or payload, as only the fact that there is no number
// counts. All other values must match bit for bit: infinities need the same sign, and 0.0 differs
// from -0.0, which == would let through.
bool sameValue(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

using testing::SeriesPtr;

// seriesAt takes the cursor by reference and moves it on, which is why the loop has no step of its
// own. Index records are included, so the result has more members than the listing. A null series
// is passed on for the caller to assert on.
std::vector<SeriesPtr> everySeries(const StockDatabase& db, bool merged) {
    std::vector<SeriesPtr> all;
    for (int32_t cursor = 0; cursor < db.symbolCount();) {
        all.push_back(AdoptRef(db.seriesAt(cursor, merged)));
    }
    return all;
}

// Keeps the list ascending by taking a candidate only when it is above the last one kept, which
// also drops negatives and repeats. For 50 bars the result is 0, 1, 2, 9, 10, 11, 20, 39, 40, 48,
// 49, 50, 53: the last two lie past the oldest bar, at 49, and must be survived too.
std::vector<int32_t> probePositions(int32_t count) {
    std::vector<int32_t> positions;
    for (int32_t p : {0, 1, 2, 9, 10, 11, 20, count - 11, count - 10, count - 2, count - 1, count, count + 3}) {
        if (p >= 0 && (positions.empty() || p > positions.back())) positions.push_back(p);
    }
    return positions;
}

// Only relative strength uses ref, which is null when there is no reference series. The 10 given
// to curvature is the window the test passes to compute, so the two have to change together.
double twinValue(IndicatorId id, const reference::Bars& bars, const reference::Bars* ref, int p) {
    switch (id) {
    case IndicatorId::Matrix: return reference::matrix(bars, p);
    case IndicatorId::MacdX: return reference::macdX(bars, p);
    case IndicatorId::Curvature: return reference::curvature(bars, 10, p);
    case IndicatorId::RelativeStrength: return reference::relativeStrength(bars, ref, p);
    case IndicatorId::Fractal: return reference::fractal(bars, p);
    case IndicatorId::Rsi: return reference::rsi(bars, p);
    case IndicatorId::OnBalanceVolume: return reference::onBalanceVolume(bars, p);
    case IndicatorId::Stochastic: return reference::stochastic(bars, p);
    case IndicatorId::Slope: return reference::slope(bars, p);
    case IndicatorId::Trend: return reference::trend(bars, p);
    }
    // Reached only by an id without a case above. A new indicator therefore compares against 0.0
    // and fails until its twin is added.
    return 0.0;
}

// Uses the stored length rather than looking for a NUL, because an eight-character symbol fills
// its field in the image without one.
std::string symbolOf(const PriceSeries& series) {
    return std::string(series.symbol().data(), static_cast<size_t>(series.symbol().length()));
}

std::string symbolOf(const StockEntry& entry) { return std::string(entry.symbol, static_cast<size_t>(entry.symbolLength)); }

// Runs each of its tests once for each _SPX shape, with a new database and model every time, so
// that a test may score, sort or screen without affecting the next.
class ExtremeUniverse : public ::testing::TestWithParam<SpxVariant> {
protected:
    void SetUp() override {
        const std::vector<uint8_t> bytes = universe(GetParam());
        ASSERT_TRUE(testing::adoptImageBytes(*h_.db, bytes)) << h_.db->lastError();
        // Has to follow the adoption, since the reference series are taken from the image's _SPX
        // record. The scoring and back-test stages read them through the model.
        h_.model->rebuildReferenceSeries(*h_.db);
    }
    Holder h_;
};

TEST_P(ExtremeUniverse, ListingCellsCsvAndEverySort) {
    StockDatabase& db = *h_.db;
    ObjectList& entries = *db.entries();
    int32_t stocks = 0;
    for (const TestRecord& r : extremeStocks()) stocks += r.symbol[0] != '_';
    ASSERT_EQ(entries.count(), stocks);
    // The record fields as they were packed, whatever their size.
    for (BaseObject* item : entries) {
        auto* entry = static_cast<StockEntry*>(item);
        for (int32_t c = 0; c < kColumnCount; ++c) {
            const TextString& text = entry->formatCell(c);
            EXPECT_FALSE(text.isEmpty() && c != kColumnName) << symbolOf(*entry) << " column " << c;
            // The answer is dropped: the call is made to run the sign test over all columns of all
            // records, and one known answer is checked below.
            entry->cellIsNegative(c);
        }
        if (symbolOf(*entry) == "EDGES") {
            // The close is held in hundredths: 2147483647 becomes 21474836.47. A change of
            // INT32_MIN likewise shows as -21474836.48%.
            EXPECT_STREQ(entry->formatCell(kColumnClose).c_str(), "21474836.47");
            EXPECT_STREQ(entry->formatCell(kColumnChange).c_str(), "-21474836.48%");
            EXPECT_STREQ(entry->formatCell(kColumnAverageVolume).c_str(), "-2147483648");
            EXPECT_TRUE(entry->cellIsNegative(kColumnShortTerm));
        }
        if (symbolOf(*entry) == "ABCDEFGH") {
            EXPECT_EQ(entry->name->length(), 32);
            EXPECT_STREQ(entry->formatCell(kColumnSymbol).c_str(), "ABCDEFGH");
        }
    }
    // The year word 0x87D8: 2008 with whole units.
    const SeriesPtr top = AdoptRef(db.seriesForSymbol("TOPW", false));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->bar(0).close, 65535.0);
    // The flag shares the year word with the year, so the date must come out as plain 2008 with
    // the flag taken off.
    EXPECT_EQ(top->bar(0).date, history::packDate(2008, 12, 28));
    const SeriesPtr mixed = AdoptRef(db.seriesForSymbol("MIXED", false));
    ASSERT_NE(mixed, nullptr);
    EXPECT_EQ(mixed->bar(0).close, 60000.0);
    EXPECT_EQ(mixed->bar(1).close, 600.0);
    EXPECT_EQ(mixed->highestVolume(), 1000);

    TextString csv;
    appendListingCsv(csv, entries);
    int32_t lines = 0;
    for (int32_t i = 0; i + 1 < csv.length(); ++i) lines += csv.At(i) == '\r' && csv.At(i + 1) == '\n';
    // The quoted name carries a line break of its own.
    EXPECT_EQ(lines, stocks + 1 + 1);
    EXPECT_NE(std::string(csv.data(), static_cast<size_t>(csv.length())).find("\"\"\"Quoted\"\", Inc\r\n\""),
              std::string::npos);

    for (int32_t column = 0; column < kColumnCount; ++column) {
        for (bool descending : {false, true}) {
            sortListing(entries, column, descending);
            ASSERT_EQ(entries.count(), stocks);
            for (int32_t i = 0; i + 1 < entries.count(); ++i) {
                // Ties are allowed, so only a pair in the wrong order fails. No scoring pass has
                // run in this test; the one that does run it, where scores may be NaN, checks only
                // that no row is lost.
                const int32_t r = entries.At(i)->Compare(entries.At(i + 1), column);
                EXPECT_TRUE(descending ? r >= 0 : r <= 0) << "column " << column << " at " << i;
            }
        }
    }
}

TEST_P(ExtremeUniverse, EveryIndicatorAgreesWithTheTwinDailyAndMerged) {
    for (bool merged : {false, true}) {
        const PriceSeries* reference = h_.model->referenceSeries(merged ? LongTerm : ShortTerm);
        const reference::Bars refBars = reference ? testing::referenceBars(*reference) : reference::Bars();
        for (const SeriesPtr& series : everySeries(*h_.db, merged)) {
            ASSERT_NE(series, nullptr);
            const reference::Bars bars = testing::referenceBars(*series);
            for (const IndicatorInfo& info : kIndicatorTable) {
                // A new indicator for each series, so that nothing kept from an earlier stock can
                // make a value right or wrong.
                const RefPtr<Indicator> indicator = AdoptRef(createIndicator(info.id));
                indicator->setReferenceSeries(reference);
                for (int32_t p : probePositions(series->count())) {
                    // Called before the cases without a twin value are skipped, so that empty
                    // series and positions past the end still go through the engine.
                    indicator->compute(*series, p, 10);
                    // The twin has no answer for an empty series or a matrix window without a pair.
                    if (series->count() == 0) continue;
                    const int32_t n = series->count() + p <= 10 ? series->count() - p : 10;
                    // A series of three bars at position 2 leaves n at 1, which gives no pair and
                    // is skipped; at position 1 n is 2 and the values are compared.
                    if (info.id == IndicatorId::Matrix && n < 2) continue;
                    const double twin = twinValue(info.id, bars, reference ? &refBars : nullptr, p);
                    EXPECT_TRUE(sameValue(indicator->value(), twin))
                        << info.displayName << " of " << symbolOf(*series) << (merged ? " merged" : "") << " at " << p
                        << ": " << indicator->value() << " against " << twin;
                }
            }
            for (int32_t p : probePositions(series->count())) {
                // Both horizons are scored on daily and on merged bars alike, including the
                // pairing the program's own passes do not use here; the values are not compared,
                // only computed.
                for (TimeHorizon horizon : {ShortTerm, LongTerm}) {
                    h_.model->compositeScore(*series, p, horizon, false);
                    h_.model->compositeScore(*series, p, horizon, true);
                }
            }
        }
        // The longest reference shapes have 200 daily bars, so 199 is the oldest one, 200 the
        // first position past the end and 1000 far beyond it.
        for (int32_t p : {0, 1, 5, 150, 199, 200, 1000}) h_.model->marketScore(p, merged ? LongTerm : ShortTerm);
    }
}

TEST_P(ExtremeUniverse, ScoringPassStoresWhatItShows) {
    StockDatabase& db = *h_.db;
    testing::RecordingSink sink;
    computeAllScores(db, *h_.model, &sink);
    EXPECT_EQ(sink.messages.back(), "Ready.");
    std::map<std::string, bool> seen;
    for (BaseObject* item : *db.entries()) {
        const auto* entry = static_cast<const StockEntry*>(item);
        const std::string symbol = symbolOf(*entry);
        // Finds the first record with the symbol, and the series look-up below does the same. For
        // the second DUP row the expected scores are therefore those of the first record.
        const history::IndexRecord record = db.findIndexEntry(entry->symbol);
        ASSERT_TRUE(record) << symbol;
        const SeriesPtr series = AdoptRef(db.seriesForSymbol(entry->symbol, false));
        ASSERT_NE(series, nullptr);
        // Too short to be scored: the entry shows the placeholder, while the stored field stays at
        // the 0 it was packed with.
        if (series->count() < kMinimumScoredBars) {
            EXPECT_EQ(entry->shortTermScore, kScorePlaceholder) << symbol;
            EXPECT_EQ(record.shortTermScore(), 0) << symbol;
            continue;
        }
        // Duplicates take the first record's scores, so the stored fields are the first's.
        const StockScores scores = scoreSeries(*h_.model, *series);
        EXPECT_TRUE(sameValue(entry->shortTermScore, scores.shortTerm)) << symbol;
        EXPECT_TRUE(sameValue(entry->longTermScore, scores.longTerm)) << symbol;
        EXPECT_EQ(record.shortTermScore(), scaledByTenThousand(scores.shortTerm)) << symbol;
        EXPECT_EQ(record.longTermScore(), scaledByTenThousand(scores.longTerm)) << symbol;
        seen[symbol] = true;
    }
    // Makes sure the duplicate really went through the comparison; a symbol that was skipped reads
    // as false here.
    EXPECT_TRUE(seen["DUP"]);
    // The list built again from the scored image reads each record's own stored forms
    // back; a later duplicate was never written and keeps its fields.
    db.buildList(false);
    int32_t row = 0;
    // Walks records and listing rows side by side: k counts all records, while row moves only on
    // stocks, because indices are not listed.
    for (int32_t k = 0; k < db.symbolCount(); ++k) {
        const history::IndexRecord record = db.indexRecordAt(k);
        if (record.isIndex()) continue;
        const auto* entry = db.entries()->AtAs<StockEntry>(row++);
        // After a rebuild the entry holds the stored ten-thousandths again, not the full score
        // that the pass left in memory.
        EXPECT_EQ(entry->shortTermScore, record.shortTermScore() * 0.0001) << symbolOf(*entry);
        EXPECT_EQ(entry->longTermScore, record.longTermScore() * 0.0001) << symbolOf(*entry);
        // Bytes other than those found by the symbol mean a later record of the same symbol, which
        // the pass never wrote to.
        if (record.bytes() != db.findIndexEntry(entry->symbol).bytes()) {
            EXPECT_EQ(record.shortTermScore(), 0) << symbolOf(*entry);
        }
    }
    EXPECT_EQ(row, db.entries()->count());

    // Scores with NaN among them still sort into a reordering of the same rows.
    computeAllScores(db, *h_.model, nullptr);
    // A multiset, because DUP is listed twice: a plain set would not notice one of the two being
    // lost or doubled.
    std::multiset<std::string> before;
    for (BaseObject* item : *db.entries()) before.insert(symbolOf(*static_cast<const StockEntry*>(item)));
    for (int32_t column = 0; column < kColumnCount; ++column) {
        for (bool descending : {false, true}) {
            // Each sort starts from the order the previous one left, so the input varies as well
            // as the column.
            sortListing(*db.entries(), column, descending);
            std::multiset<std::string> after;
            for (BaseObject* item : *db.entries()) after.insert(symbolOf(*static_cast<const StockEntry*>(item)));
            EXPECT_EQ(after, before) << "column " << column;
        }
    }

    // The scored image survives the disk unchanged.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("extreme_history_" + std::to_string(::getpid()) + ".bin"))
                                 .string();
    ASSERT_TRUE(db.saveFile(path)) << db.lastError();
    Holder reloaded;
    ASSERT_TRUE(reloaded.db->loadFile(path)) << reloaded.db->lastError();
    // The comparisons below work on the two images, so the file is not needed past this point.
    std::filesystem::remove(path);
    EXPECT_EQ(dbtest::bytesOf(reloaded.db->image()), dbtest::bytesOf(db.image()));
    EXPECT_EQ(reloaded.db->entries()->count(), db.entries()->count());
    EXPECT_EQ(reloaded.db->scoresMissing(), db.scoresMissing());
}

struct ScreenCase {
    const char* name;
    ScreenCriteria criteria;
};

// Starts from default criteria, applies the change and derives active from the result, so that no
// case has to set the switch by hand.
ScreenCriteria criteria(const std::function<void(ScreenCriteria&)>& set) {
    ScreenCriteria c;
    set(c);
    c.active = anyCriterionOn(c) ? 1 : 0;
    return c;
}

// Holds only the settings: the stocks each case should keep are worked out in the test with
// passesScreen. The cases put limits at or past the ends of the data, and the reversed price range
// has its low end above its high end.
std::vector<ScreenCase> screenCases() {
    return {
        {"volume 0", criteria([](ScreenCriteria& c) { c.volumeOn = 1; })},
        {"volume INT32_MAX K", criteria([](ScreenCriteria& c) { c.volumeOn = 1; c.minVolumeK = INT32_MAX; })},
        {"volume INT32_MIN K", criteria([](ScreenCriteria& c) { c.volumeOn = 1; c.minVolumeK = INT32_MIN; })},
        {"price 0 to 0", criteria([](ScreenCriteria& c) { c.priceOn = 1; })},
        {"price top", criteria([](ScreenCriteria& c) { c.priceOn = 1; c.priceLow = 655.35; c.priceHigh = 65535; })},
        {"price reversed", criteria([](ScreenCriteria& c) { c.priceOn = 1; c.priceLow = 100; c.priceHigh = 1; })},
        {"above average", criteria([](ScreenCriteria& c) { c.aboveAverageOn = 1; })},
        {"overbought", criteria([](ScreenCriteria& c) { c.topBottom = 1; })},
        {"oversold", criteria([](ScreenCriteria& c) { c.topBottom = 2; })},
        {"breakouts", criteria([](ScreenCriteria& c) { c.tradingRange = 1; })},
        {"breakdowns", criteria([](ScreenCriteria& c) { c.tradingRange = 2; })},
        {"everything", criteria([](ScreenCriteria& c) {
             c.volumeOn = c.priceOn = c.aboveAverageOn = 1;
             c.priceHigh = 1e9;
             c.topBottom = 2;
             c.tradingRange = 2;
         })},
    };
}

TEST_P(ExtremeUniverse, EveryScreenKeepsExactlyThePassingStocks) {
    StockDatabase& db = *h_.db;
    for (const ScreenCase& sc : screenCases()) {
        SCOPED_TRACE(sc.name);
        EXPECT_FALSE(AdoptRef(screenSummary(sc.criteria))->isEmpty());
        // The stocks the predicate keeps, asked record by record.
        std::vector<std::string> expected;
        for (int32_t cursor = 0; cursor < db.symbolCount();) {
            // Read before seriesAt, which moves the cursor on to another record.
            const history::IndexRecord record = db.indexRecordAt(cursor);
            const SeriesPtr series = AdoptRef(db.seriesAt(cursor, false));
            ASSERT_NE(series, nullptr);
            // Index records may be skipped only after their series was fetched, as the fetch is
            // what moves the cursor; skipping earlier would never end the loop.
            if (record.isIndex()) continue;
            if (passesScreen(sc.criteria, *series, record.averageVolume())) expected.push_back(symbolOf(*series));
        }
        CriteriaScreen screen(&sc.criteria);
        db.setScreen(&screen);
        db.rebuild();
        std::vector<std::string> kept;
        for (BaseObject* item : *db.entries()) kept.push_back(symbolOf(*static_cast<const StockEntry*>(item)));
        // Compared as lists, so the rebuilt listing must also keep the stocks in the order of the
        // image.
        EXPECT_EQ(kept, expected);
        // The screen is destroyed at the end of this round, so the database must let go of its
        // address first.
        db.setScreen(nullptr);
    }
    db.buildList(false);
}

// set changes only the fields a case is about; everything else keeps the defaults of
// BacktestSettings.
struct BacktestCase {
    const char* name;
    std::function<void(BacktestSettings&)> set;
};

std::vector<BacktestCase> backtestCases() {
    return {
        {"defaults", [](BacktestSettings&) {}},
        {"buy anything, hold", [](BacktestSettings& s) {
             // Any finite score is above -1e300, so buying is limited by other rules alone. A
             // comparison with NaN is false either way round, so a NaN score tests how the
             // condition is written, and the twin has to agree.
             s.stockScoreMin = -1e300;
             s.marketScoreMin = -1e300;
             s.trailingStopOn = 0;
             // Far more slots than the 39 stocks of the universe, so the portfolio size does not
             // hold a purchase back. The stop loss case goes the other way with a single slot.
             s.maxPortfolio = 1000;
         }},
        {"buy anything, every exit", [](BacktestSettings& s) {
             s.stockScoreMin = -1e300;
             s.marketScoreMin = -1e300;
             s.days = 150;
             s.sellAtGainOn = 1;
             // With the gain and the trailing stop both at 0 percent, the exits sit right at the
             // buying price and the peak, where equal and barely different prices are told apart.
             s.sellAtGainPercent = 0.0;
             s.sellMarketScoreOn = 1;
             s.sellStockScoreOn = 1;
             s.sellStockScoreMin = 0.0;
             s.trailingStopPercent = 0.0;
         }},
        {"stop loss, no pre-sort, one slot", [](BacktestSettings& s) {
             s.stockScoreMin = -1e300;
             s.marketScoreMin = -1e300;
             s.trailingStopOn = 0;
             s.stopLossOn = 1;
             s.stopLossPercent = -5.0;
             s.preSort = 0;
             s.maxPortfolio = 1;
             s.days = 75;
         }},
        {"long term, price and volume filters", [](BacktestSettings& s) {
             s.longTermModel = 1;
             s.days = 150;
             s.stockScoreMin = -1e300;
             s.marketScoreMin = -1e300;
             s.priceAboveOn = 1;
             // The filters are switched on with limits at the ends of what the data can hold, 0,
             // 65535 and INT32_MIN, so whether an edge value itself passes matters.
             s.priceAbove = 0.0;
             s.priceBelowOn = 1;
             s.priceBelow = 65535.0;
             s.volumeAboveOn = 1;
             s.volumeAbove = INT32_MIN;
             s.trailingStopPercent = 100.0;
         }},
        {"long term, 27 days", [](BacktestSettings& s) {
             s.longTermModel = 1;
             s.stockScoreMin = -1e300;
             s.marketScoreMin = -1e300;
         }},
    };
}

// One trade as text: symbol, dates, prices (their bits), so that runs compare as lists.
std::string tradeText(const std::string& symbol, int32_t buyDate, int32_t sellDate, double buyPrice, double price) {
    // std::to_string on a double prints six decimals and would hide small differences, so the bits
    // are printed as an integer. NaN becomes one word, in line with sameValue.
    auto bits = [](double v) {
        if (std::isnan(v)) return std::string("nan");
        uint64_t b = 0;
        std::memcpy(&b, &v, sizeof b);
        return std::to_string(b);
    };
    return symbol + " " + std::to_string(buyDate) + " " + std::to_string(sellDate) + " " + bits(buyPrice) + " " +
           bits(price);
}

// The common form for the engine's run and the twin's. Trades are kept as text, so the figures
// outlive the simulation they came from.
struct RunFigures {
    std::vector<std::string> open;
    std::vector<std::string> closed;
    BacktestResults results;
};

// Runs one simulation, checks what should hold for any run and returns its figures for comparison
// with the twin. The progress text must end on completion, the repaint callback must come at least
// twice, and the details view must cope with the same trades.
RunFigures runBacktest(const BacktestSettings& settings, const StockDatabase& db, const ScoringModel& model,
                       int32_t threads) {
    BacktestSimulation sim;
    sim.setThreadCount(threads);
    testing::RecordingSink sink;
    sim.setProgressSink(&sink);
    int32_t repaints = 0;
    sim.setRepaint([&repaints](const BacktestResults&) { ++repaints; });
    sim.run(settings, db, model);
    RunFigures figures;
    auto text = [](const BacktestTrade& t) {
        return tradeText(t.symbol->c_str(), t.buyDate, t.sellDate, t.buyPrice, t.price);
    };
    for (int32_t i = 0; i < sim.openPositions().count(); ++i) {
        figures.open.push_back(text(*static_cast<const BacktestTrade*>(sim.openPositions().At(i))));
    }
    for (BaseObject* item : sim.closedTrades()) figures.closed.push_back(text(*static_cast<const BacktestTrade*>(item)));
    figures.results = sim.results();
    EXPECT_EQ(sink.messages.back(), "Backtest complete.");
    EXPECT_GE(repaints, 2);
    // The details dialog's rows and running totals over the same trades.
    const RefPtr<ObjectList> details = AdoptRef(buildDetailsList(sim.openPositions(), sim.closedTrades()));
    const std::vector<double> totals = detailsTotals(*details, sim.maxPortfolio());
    // One running total for each row; the loop below indexes totals by row and depends on it.
    EXPECT_EQ(totals.size(), static_cast<size_t>(details->count()));
    TextString cell;
    for (int32_t i = 0; i < details->count(); ++i) {
        for (int32_t c = 0; c < kDetailsColumnCount; ++c) {
            formatDetailsCell(cell, *details->AtAs<BacktestTrade>(i), c, totals[static_cast<size_t>(i)]);
            EXPECT_FALSE(cell.isEmpty());
        }
    }
    return figures;
}

RunFigures twinFigures(const reference::ReferenceOutcome& outcome) {
    RunFigures figures;
    for (const reference::ReferenceTrade& t : outcome.open) {
        figures.open.push_back(tradeText(t.symbol, t.buyDate, t.sellDate, t.buyPrice, t.price));
    }
    for (const reference::ReferenceTrade& t : outcome.closed) {
        figures.closed.push_back(tradeText(t.symbol, t.buyDate, t.sellDate, t.buyPrice, t.price));
    }
    figures.results = outcome.results;
    return figures;
}

// Lists are compared in order, so trades must open and close in the same sequence. Gains go
// through sameValue because zero prices can make them NaN, which EXPECT_EQ would report as a
// difference.
void expectSameRun(const RunFigures& a, const RunFigures& b) {
    EXPECT_EQ(a.open, b.open);
    EXPECT_EQ(a.closed, b.closed);
    EXPECT_EQ(a.results.tradesOpened, b.results.tradesOpened);
    EXPECT_EQ(a.results.winners, b.results.winners);
    EXPECT_EQ(a.results.losers, b.results.losers);
    EXPECT_TRUE(sameValue(a.results.totalPortfolioGain, b.results.totalPortfolioGain));
    EXPECT_TRUE(sameValue(a.results.sumOfGains, b.results.sumOfGains));
    EXPECT_TRUE(sameValue(a.results.averageGain, b.results.averageGain));
}

// Works in two steps: the day table's scores are first checked against compositeScore one by one,
// then whole back-tests against the twin. A failure in the first step points to the table, one
// only in the second to the trading rules.
TEST_P(ExtremeUniverse, BacktestAgreesWithTheScoresAndTheTwin) {
    const StockDatabase& db = *h_.db;
    for (TimeHorizon horizon : {ShortTerm, LongTerm}) {
        DayTable table;
        buildDayTable(db, *h_.model, horizon, 50, 3, table);
        ASSERT_EQ(table.recordCount(), db.symbolCount());
        for (int32_t r = 0; r < table.recordCount(); ++r) {
            // A negative last marks a record with no usable day in the table, so there is nothing
            // to compare.
            if (table.last[static_cast<size_t>(r)] < 0) continue;
            // seriesAt changes its argument, so it gets a copy and r stays the column of the
            // table.
            int32_t cursor = r;
            const SeriesPtr series = AdoptRef(db.seriesAt(cursor, horizon == LongTerm));
            ASSERT_NE(series, nullptr);
            for (int32_t p = 0; p <= table.last[static_cast<size_t>(r)]; ++p) {
                const StockDay& day = table.row(p)[r];
                const double tableScore = table.scoreRow(p)[r];
                const double score = h_.model->compositeScore(*series, p, horizon, false);
                ASSERT_TRUE(sameValue(tableScore, score))
                    << symbolOf(*series) << " at " << p << ": " << tableScore << " against " << score;
                EXPECT_EQ(day.meanVolume, series->averageVolume(kCandidateVolumeBars, p));
            }
        }
    }
    for (const BacktestCase& bc : backtestCases()) {
        SCOPED_TRACE(bc.name);
        BacktestSettings settings;
        bc.set(settings);
        // Computed once for each case and used for both thread counts, so the engine must give the
        // same trades however the work is split.
        const RunFigures twin = twinFigures(reference::referenceBacktest(settings, db, *h_.model));
        for (int32_t threads : {1, 3}) {
            SCOPED_TRACE(threads);
            const RunFigures run = runBacktest(settings, db, *h_.model, threads);
            expectSameRun(run, twin);
            EXPECT_EQ(run.open.size() + run.closed.size(), static_cast<size_t>(run.results.tradesOpened));
            // Every opened trade counts as a winner or a loser, even one whose gain is NaN or
            // exactly 0.
            EXPECT_EQ(run.results.winners + run.results.losers, run.results.tradesOpened);
        }
    }
}

// The search writes its result into the list it is given, so each run takes a list of its own.
struct SearchList {
    RefPtr<ObjectList> list = AdoptRef(buildIndicatorList(nullptr));
};

std::vector<double> weightsOf(const ObjectList& list, TimeHorizon horizon) {
    std::vector<double> weights;
    for (BaseObject* item : list) weights.push_back(static_cast<const Indicator*>(item)->weight(horizon));
    return weights;
}

// Checks the tables cell by cell before the search that reads them, then the search's weights
// against the twin's. Since the twin is the common yardstick, runs with one and three threads are
// also shown to agree with each other.
TEST_P(ExtremeUniverse, WeightSearchTablesAndResultOnAnyThreads) {
    const StockDatabase& db = *h_.db;
    for (TimeHorizon horizon : {ShortTerm, LongTerm}) {
        SCOPED_TRACE(horizon == ShortTerm ? "short term" : "long term");
        const PriceSeries* reference = h_.model->referenceSeries(horizon);
        // Each row is the quantized value of every indicator computed on its own.
        SearchList tableList;
        const std::vector<SampleTable> tables = buildSampleTables(db, reference, *tableList.list, horizon, nullptr, 3);
        ASSERT_FALSE(tables.empty());
        for (const SampleTable& table : tables) {
            int32_t row = 0;
            for (const SeriesPtr& series : everySeries(db, horizon == LongTerm)) {
                // Rows exist only for the series that qualify, in the order of the image, so row
                // moves on only past this line.
                if (!qualifiesForTable(*series, horizon, table.offset)) continue;
                // Stops the test before a read past the table's last row; the check after the loop
                // catches a table with too many rows.
                ASSERT_LT(row, table.rowCount);
                for (int32_t j = 0; j < kWeightCount; ++j) {
                    const RefPtr<Indicator> indicator = AdoptRef(createIndicator(kIndicatorTable[j].id));
                    indicator->setReferenceSeries(reference);
                    indicator->compute(*series, table.offset, kGainBars);
                    EXPECT_TRUE(sameValue(table.value(row, j), quantize(indicator->value())))
                        << symbolOf(*series) << " " << kIndicatorTable[j].displayName << " at " << table.offset;
                    // The raw indicator may be infinite or NaN on zero closes, but the quantized
                    // cell must be a number, because the search computes with it.
                    EXPECT_TRUE(std::isfinite(table.value(row, j)));
                }
                EXPECT_TRUE(sameValue(table.gain[static_cast<size_t>(row)], sampleGain(*series, table.offset)));
                ++row;
            }
            EXPECT_EQ(row, table.rowCount);
        }

        SearchList twinList;
        // Takes the same final argument, 3, as runSearch below; with different values the two
        // searches could not be compared.
        const reference::Outcome twin = reference::runSearch(db, reference, *twinList.list, horizon, 3);
        ASSERT_TRUE(twin.computed);
        ASSERT_EQ(twin.tables.size(), tables.size());
        for (size_t t = 0; t < tables.size(); ++t) {
            EXPECT_EQ(twin.tables[t].rows.size(), static_cast<size_t>(tables[t].rowCount));
        }
        const std::vector<double> first(twin.best.begin(), twin.best.end());
        for (int32_t threads : {1, 3}) {
            SearchList search;
            const NonnullRefPtr<GeneticOptimizer> optimizer = MakeRef<GeneticOptimizer>();
            optimizer->setThreadCount(threads);
            testing::RecordingSink sink;
            optimizer->setProgressSink(&sink);
            ASSERT_TRUE(optimizer->runSearch(db, reference, *search.list, horizon, 3));
            const std::vector<double> weights = weightsOf(*search.list, horizon);
            for (double w : weights) {
                EXPECT_TRUE(std::isfinite(w));
                EXPECT_LE(std::fabs(w), 1.0);
            }
            EXPECT_TRUE(std::isfinite(optimizer->lastResult().bestFitness));
            // Exact equality of doubles is meant: the same weights to the last bit, in list order.
            EXPECT_EQ(weights, first) << threads << " threads";
            EXPECT_TRUE(sameValue(optimizer->lastResult().bestFitness, twin.fitness)) << threads << " threads";
        }
    }
}

// The name of each shape becomes part of the test name, where only letters, digits and underscores
// may stand, so spaces are dropped: "zero closes" becomes zerocloses. The shapes must still differ
// after that. The cast is needed because isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(SpxShapes, ExtremeUniverse, ::testing::ValuesIn(spxVariants()),
                         [](const ::testing::TestParamInfo<SpxVariant>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             }
                             return name;
                         });

// Index-record fields at the edges of their stored forms, as the listing shows them: cut,
// not rounded, to two decimals.
struct FieldCase {
    const char* symbol;
    int32_t close, change, volume, averageVolume, shortTerm, longTerm;
    const char* cells[kColumnCount - 2]; // columns 2 to 7
};

TEST(ExtremeIndexFields, CellTextsAtTheEdges) {
    // Scores are stored in ten-thousandths and shown with two decimals: 99 is 0.0099 and reads
    // 0.00, -100 reads -0.01, and 123456789 is 12345.6789 and reads 12345.67. Rounding would give
    // 0.01 and 12345.68.
    const std::vector<FieldCase> cases = {
        {"TOP", 65535, 1, INT32_MAX, INT32_MAX, 99, 10000,
         {"655.35", "0.01%", "2147483647", "2147483647", "0.00", "1.00"}},
        // A score that cuts to zero reads 0.00, though it is coloured as negative.
        {"LOW", 1, -1, 0, 0, -1, -100, {"0.01", "-0.01%", "0", "0", "0.00", "-0.01"}},
        {"ZERO", 0, 0, INT32_MIN, INT32_MIN, 0, 0, {"0.00", "0.00%", "-2147483648", "-2147483648", "0.00", "0.00"}},
        {"BIG", INT32_MIN, INT32_MAX, -1, 1, INT32_MAX, INT32_MIN,
         {"-21474836.48", "21474836.47%", "-1", "1", "214748.36", "-214748.36"}},
        {"CUT", 123456789, -123456789, 5, 5, 123456789, -123456789,
         {"1234567.89", "-1234567.89%", "5", "5", "12345.67", "-12345.67"}},
    };
    std::vector<TestRecord> records;
    for (const FieldCase& c : cases) {
        // The bars are the same for every case; the cells come from the index fields set below,
        // which replace those taken from the bars.
        TestRecord r = recordOf(c.symbol, barsOf(3, [](int32_t i) { return flatBar(i, 100, 1); }));
        r.close = c.close;
        r.change = c.change;
        r.volume = c.volume;
        r.averageVolume = c.averageVolume;
        r.shortTerm = c.shortTerm;
        r.longTerm = c.longTerm;
        records.push_back(r);
    }
    Holder h;
    ASSERT_TRUE(testing::adoptImageBytes(*h.db, dbtest::packImage(records)));
    ASSERT_EQ(h.db->entries()->count(), static_cast<int32_t>(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        auto* entry = h.db->entries()->AtAs<StockEntry>(static_cast<int32_t>(i));
        // The texts start at the close column, number 2, hence c - 2; symbol and name have no
        // entry in cells.
        for (int32_t c = kColumnClose; c < kColumnCount; ++c) {
            EXPECT_STREQ(entry->formatCell(c).c_str(), cases[i].cells[c - 2]) << cases[i].symbol << " column " << c;
        }
    }
}

// Images with almost nothing in them: every stage must simply find nothing to do.
struct TinyCase {
    const char* name;
    std::vector<TestRecord> records;
    bool searchable = false; // a stock long enough for the short-term tables
};

// The _SPX record has 100 bars but is an index, so it gives the search nothing to work on. Only
// the last case, with a stock of 60 bars, is searchable.
std::vector<TinyCase> tinyCases() {
    return {
        {"no records", {}},
        {"only _SPX", {recordOf("_SPX", barsOf(100, [](int32_t i) { return walkBar(i, 1, 1000); }))}},
        {"one stock of one bar", {recordOf("A", barsOf(1, [](int32_t i) { return flatBar(i, 0, INT32_MAX); }))}},
        {"one stock without bars", {recordOf("A", {})}},
        {"stock of zero prices and _SPX of one bar",
         {recordOf("A", barsOf(60, [](int32_t i) { return flatBar(i, 0, 0); })),
          recordOf("_SPX", barsOf(1, [](int32_t i) { return flatBar(i, 0, 0); }))},
         true},
    };
}

// Runs the stages in the order a user could, on one database for each case: listing, scoring,
// screens, back-tests, search. Apart from the trade count and the search result nothing is
// compared; getting through is the point.
TEST(ExtremeTinyImages, EveryStageTakesThemWithoutFault) {
    for (const TinyCase& tc : tinyCases()) {
        SCOPED_TRACE(tc.name);
        Holder h;
        ASSERT_TRUE(testing::adoptImageBytes(*h.db, dbtest::packImage(tc.records))) << h.db->lastError();
        h.model->rebuildReferenceSeries(*h.db);
        TextString csv;
        appendListingCsv(csv, *h.db->entries());
        for (int32_t column = 0; column < kColumnCount; ++column) sortListing(*h.db->entries(), column, true);
        computeAllScores(*h.db, *h.model, nullptr);
        for (const ScreenCase& sc : screenCases()) {
            CriteriaScreen screen(&sc.criteria);
            h.db->setScreen(&screen);
            h.db->rebuild();
            // Detached in the same round, before the local screen goes out of scope.
            h.db->setScreen(nullptr);
        }
        for (const BacktestCase& bc : backtestCases()) {
            BacktestSettings settings;
            bc.set(settings);
            BacktestSimulation sim;
            sim.run(settings, *h.db, *h.model);
            EXPECT_EQ(sim.openPositions().count() + sim.closedTrades().count(), sim.results().tradesOpened) << bc.name;
        }
        for (TimeHorizon horizon : {ShortTerm, LongTerm}) {
            SearchList search;
            const NonnullRefPtr<GeneticOptimizer> optimizer = MakeRef<GeneticOptimizer>();
            const bool computed = optimizer->runSearch(*h.db, h.model->referenceSeries(horizon), *search.list, horizon, 2);
            // The search reports whether it had tables to work on. The 60-bar stock is enough for
            // the short term, but merged for the long term it is too short.
            EXPECT_EQ(computed, tc.searchable && horizon == ShortTerm);
        }
    }
}

} // namespace
} // namespace vt
