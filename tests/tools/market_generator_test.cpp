/*
 * Checks the calendar helpers, the generator of artificial markets and the builder that lays feed
 * records out as a binary history image. An image starts with index records of 76 bytes, followed
 * by daily bars of 16 bytes, newest first within each symbol. A record stores only where its bars
 * start, so its bar count is the next record's start minus its own, and a closing record ends the
 * last range. The generator tests decode images through this layout, and dailyMoves turns the bars
 * around into oldest-first series for the statistics.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "database/history_format.h"
#include "database/image_check.h"
#include "tools/veltrasco-feed/feed_calendar.h"
#include "tools/veltrasco-feed/history_builder.h"
#include "tools/veltrasco-feed/market_generator.h"

namespace vt::feed {
namespace {

using history::packDate;

// A failure is recorded with EXPECT because gtest's ASSERT macros cannot be used in a function
// that returns a value; the image is returned either way.
std::vector<uint8_t> generate(int32_t stocks, int32_t bars, uint64_t seed, int32_t end = packDate(2008, 10, 24)) {
    MarketOptions options;
    options.stocks = stocks;
    options.bars = bars;
    options.seed = seed;
    options.endDate = end;
    std::vector<uint8_t> image;
    std::string error;
    EXPECT_TRUE(generateMarketImage(options, image, error)) << error;
    return image;
}

TEST(FeedCalendar, DatesAndWeekdays) {
    // Weekdays count from Monday as 0, so values below 5 are working days.
    EXPECT_EQ(weekday(packDate(2008, 10, 24)), 4); // a Friday
    EXPECT_EQ(weekday(packDate(1970, 1, 1)), 3);
    EXPECT_EQ(weekday(packDate(2000, 2, 29)), 1);
    // The round trip covers the day after February in 1900, which was no leap year, a leap day,
    // and the last day of a leap year.
    for (int32_t date : {packDate(1900, 3, 1), packDate(2000, 2, 29), packDate(2008, 12, 31), packDate(2038, 1, 19)}) {
        EXPECT_EQ(civilFromDays(daysFromCivil(history::dateYear(date), history::dateMonth(date), history::dateDay(date))),
                  date);
    }
    struct Case {
        const char* text;
        int32_t date;
    };
    // Both separators must be the same or both absent, and month and day need two digits. Anything
    // else, including a day the month does not have, gives -1.
    const Case cases[] = {
        {"2008-10-24", packDate(2008, 10, 24)}, {"20081024", packDate(2008, 10, 24)},
        {"2008/10/24", packDate(2008, 10, 24)}, {"2000-02-29", packDate(2000, 2, 29)},
        {"1900-02-29", -1}, {"2008-02-30", -1}, {"2008-13-01", -1}, {"2008-1-01", -1}, {"2008-10-24x", -1},
        {"2008-10/24", -1}, {"", -1}, {"24-Oct-08", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(parseDate(c.text), c.date) << c.text;
    EXPECT_EQ(dateDigits(packDate(2008, 3, 7)), "20080307");
    // A Sunday end: the newest trading day is the Friday before; five weekdays back.
    EXPECT_EQ(tradingDays(packDate(2008, 10, 26), 6),
              (std::vector<int32_t>{packDate(2008, 10, 17), packDate(2008, 10, 20), packDate(2008, 10, 21),
                                    packDate(2008, 10, 22), packDate(2008, 10, 23), packDate(2008, 10, 24)}));
}

TEST(MarketGenerator, SameSeedSameBytes) {
    EXPECT_EQ(generate(40, 60, 3), generate(40, 60, 3));
    EXPECT_NE(generate(40, 60, 3), generate(40, 60, 4));
}

// Reads a generated image back record by record and checks what a real feed would hold.
TEST(MarketGenerator, ImageHoldsAPlausibleMarket) {
    const int32_t stocks = 300, bars = 120;
    const std::vector<uint8_t> image = generate(stocks, bars, 11, packDate(2008, 10, 26));
    const ImageCheck check = checkHistoryImage(image.data(), static_cast<int64_t>(image.size()));
    ASSERT_TRUE(check.ok()) << check.reason;
    // Three indices and the closing record come on top of the stocks: 300 gives 304.
    ASSERT_EQ(check.indexRecordCount, stocks + 4);
    const uint8_t* daily = image.data() + check.indexRecordCount * 76;

    std::set<std::string> symbols;
    int young = 0, wholeBars = 0;
    std::string previousSymbol;
    std::vector<std::string> indices;
    // Stops one short, since the closing record has no bars and serves only as the end of the last
    // range.
    for (int32_t k = 0; k + 1 < check.indexRecordCount; ++k) {
        const history::IndexRecord record(const_cast<uint8_t*>(image.data()) + k * 76);
        const history::IndexRecord next(const_cast<uint8_t*>(image.data()) + (k + 1) * 76);
        const std::string symbol(record.symbolField(), static_cast<size_t>(record.symbolLength()));
        const std::string name(record.nameField(), static_cast<size_t>(record.nameLength()));
        EXPECT_TRUE(symbols.insert(symbol).second) << symbol;
        // Symbols must rise strictly in byte order, which puts the indices last because '_' sorts
        // after 'Z'.
        EXPECT_LT(previousSymbol, symbol);
        previousSymbol = symbol;
        EXPECT_FALSE(name.empty());
        EXPECT_LE(name.size(), 31u);
        EXPECT_EQ(record.shortTermScore(), 0);
        EXPECT_EQ(record.longTermScore(), 0);
        if (record.isIndex()) {
            indices.push_back(symbol);
        } else {
            EXPECT_GE(symbol.size(), 1u);
            EXPECT_LE(symbol.size(), 5u);
            for (char ch : symbol) EXPECT_TRUE(ch >= 'A' && ch <= 'Z') << symbol;
        }
        const int32_t count = next.firstBar() - record.firstBar();
        // Must stop the test when it fails, as the newest bar is decoded further down without
        // another check.
        ASSERT_GT(count, 0) << symbol;
        if (count < 50) ++young;
        // A stock has either the full history or a short one of 10 to 49 bars.
        EXPECT_TRUE(count == bars || (count >= 10 && count < 50)) << symbol << " " << count;
        int32_t previousDate = INT32_MAX;
        for (int32_t i = 0; i < count; ++i) {
            const history::DailyBar bar = history::decodeBar(daily + (record.firstBar() + i) * 16);
            const int32_t date = bar.date();
            if (i == 0) {
                // The requested end is a Sunday, so the newest bar falls on the Friday before.
                EXPECT_EQ(date, packDate(2008, 10, 24)) << symbol;
            }
            EXPECT_LT(date, previousDate);
            EXPECT_LT(weekday(date), 5);
            previousDate = date;
            EXPECT_LE(bar.low, std::min(bar.open, bar.close)) << symbol << " bar " << i;
            EXPECT_GE(bar.high, std::max(bar.open, bar.close)) << symbol << " bar " << i;
            EXPECT_GT(bar.low, 0);
            EXPECT_GT(bar.volume, 0) << symbol;
            if (bar.wholeUnits()) {
                ++wholeBars;
                // Cents fit up to 65535, so the high of such a bar is at least 65536 cents, which
                // is cut to 655.
                EXPECT_GE(bar.high, 655) << symbol; // whole units only where cents would not fit
            }
        }
        if (!record.isIndex() && !history::decodeBar(daily + record.firstBar() * 16).wholeUnits()) {
            // The record's close is its newest bar's close.
            EXPECT_EQ(record.close(), history::decodeBar(daily + record.firstBar() * 16).close) << symbol;
        }
    }
    EXPECT_EQ(indices, (std::vector<std::string>{"_DJI", "_IXIC", "_SPX"}));
    // Without at least one short history and one whole-unit bar, the checks above for those cases
    // would pass untested.
    EXPECT_GE(young, 1);
    EXPECT_LT(young, stocks / 5);
    EXPECT_GT(wholeBars, 0);
}

// Log returns and volumes of every stock that has the full history.
struct Daily {
    std::vector<std::vector<double>> returns; // oldest first, per stock
    // Entry i is the volume of the day on which return i ends.
    std::vector<std::vector<double>> volumes;
    std::vector<double> index;                // _SPX returns, oldest first
};

Daily dailyMoves(const std::vector<uint8_t>& image, int32_t bars) {
    Daily d;
    const ImageCheck check = checkHistoryImage(image.data(), static_cast<int64_t>(image.size()));
    const uint8_t* daily = image.data() + check.indexRecordCount * 76;
    for (int32_t k = 0; k + 1 < check.indexRecordCount; ++k) {
        const history::IndexRecord record(const_cast<uint8_t*>(image.data()) + k * 76);
        const history::IndexRecord next(const_cast<uint8_t*>(image.data()) + (k + 1) * 76);
        // Short histories are skipped so that all series have the same length and the same
        // position means the same day in stock and index.
        if (next.firstBar() - record.firstBar() != bars) continue;
        std::vector<double> closes, volumes;
        for (int32_t i = bars - 1; i >= 0; --i) {
            const history::DailyBar bar = history::decodeBar(daily + (record.firstBar() + i) * 16);
            // Whole units are brought back to cents; otherwise a step from 655 units to 65100
            // cents would look like a hundredfold move.
            closes.push_back(bar.wholeUnits() ? bar.close * 100.0 : bar.close);
            volumes.push_back(bar.volume);
        }
        std::vector<double> returns;
        for (size_t i = 1; i < closes.size(); ++i) returns.push_back(std::log(closes[i] / closes[i - 1]));
        // The oldest day has no return, so its volume goes: 400 bars leave 399 of each.
        volumes.erase(volumes.begin());
        // Has to come before the skip below, which drops every index from the stock series.
        if (std::string(record.symbolField(), static_cast<size_t>(record.symbolLength())) == "_SPX") d.index = returns;
        if (record.isIndex()) continue;
        d.returns.push_back(returns);
        d.volumes.push_back(volumes);
    }
    return d;
}

TEST(MarketGenerator, VolumesRiseWithLargeMovesAndVolatilityClusters) {
    const int32_t bars = 400;
    const Daily d = dailyMoves(generate(80, bars, 21), bars);
    ASSERT_FALSE(d.returns.empty());
    // Per stock: mean volume on its largest-move days against its quiet days.
    int louder = 0;
    for (size_t s = 0; s < d.returns.size(); ++s) {
        std::vector<double> sorted;
        for (double r : d.returns[s]) sorted.push_back(std::fabs(r));
        std::sort(sorted.begin(), sorted.end());
        // With 399 returns these are sorted[359] and sorted[199], the start of the top tenth and
        // the median. Both are values from the series itself, so each group below has at least one
        // day and the divisions are defined.
        const double big = sorted[sorted.size() * 9 / 10], small = sorted[sorted.size() / 2];
        double bigVolume = 0, smallVolume = 0;
        int nBig = 0, nSmall = 0;
        for (size_t i = 0; i < d.returns[s].size(); ++i) {
            const double a = std::fabs(d.returns[s][i]);
            if (a >= big) bigVolume += d.volumes[s][i], ++nBig;
            if (a <= small) smallVolume += d.volumes[s][i], ++nSmall;
        }
        if (bigVolume / nBig > 1.3 * (smallVolume / nSmall)) ++louder;
    }
    EXPECT_GT(louder, static_cast<int>(d.returns.size() * 9 / 10));

    // Squared index returns are correlated from one day to the next (GARCH clustering), and
    // the stocks move with the market.
    const std::vector<double>& r = d.index;
    // Computes the lag-one autocorrelation of the squared returns. The last day has no successor,
    // so it adds to den but not to num.
    double mean = 0;
    for (double x : r) mean += x * x;
    mean /= static_cast<double>(r.size());
    double num = 0, den = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        const double a = r[i] * r[i] - mean;
        den += a * a;
        if (i + 1 < r.size()) num += a * (r[i + 1] * r[i + 1] - mean);
    }
    EXPECT_GT(num / den, 0.05);
    int together = 0;
    for (const auto& stock : d.returns) {
        // This is a correlation taken around zero: the means are not subtracted.
        double sxy = 0, sxx = 0, syy = 0;
        for (size_t i = 0; i < r.size(); ++i) {
            sxy += stock[i] * r[i];
            sxx += r[i] * r[i];
            syy += stock[i] * stock[i];
        }
        if (sxy / std::sqrt(sxx * syy) > 0.1) ++together;
    }
    EXPECT_GT(together, static_cast<int>(d.returns.size() * 8 / 10));
}

TEST(HistoryBuilder, PricesAbove65535CentsUseWholeUnitsForTheWholeBar) {
    FeedRecord record;
    record.symbol = "GOOG";
    record.name = "Goog";
    record.bars.push_back({packDate(2007, 11, 5), 70100, 74000, 69900, 72500, 1000});
    // The low of 65535 would fit in cents by itself, but the high does not, so all four prices
    // switch and the low is cut to 655.
    record.bars.push_back({packDate(2007, 11, 6), 73300, 74179, 65535, 74179, 2000}); // close 741.79
    record.bars.push_back({packDate(2007, 11, 7), 65000, 65535, 64000, 65100, 3000});
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(buildHistoryImage({record}, image, error)) << error;
    // One record and the closing record take 152 bytes and three bars take 48, 200 in all. Bars
    // are pushed oldest first, so the one at offset 152 is the last one pushed.
    ASSERT_EQ(image.size(), 2u * 76 + 3 * 16);
    const history::DailyBar newest = history::decodeBar(image.data() + 152);
    EXPECT_FALSE(newest.wholeUnits());
    EXPECT_EQ(newest.close, 65100);
    const history::DailyBar middle = history::decodeBar(image.data() + 152 + 16);
    EXPECT_TRUE(middle.wholeUnits());
    EXPECT_EQ(middle.year(), 2007);
    // The top bit marks whole units and the rest is the year: 0x8000 plus 0x07D7, which is 2007.
    EXPECT_EQ(middle.yearWord, 0x87D7);
    EXPECT_EQ(middle.close, 741);
    EXPECT_EQ(middle.low, 655);
    const history::IndexRecord r(image.data());
    EXPECT_EQ(r.close(), 65100);
    // The change is in hundredths of a percent and uses the exact 74179 cents, giving -1223. The
    // stored 741 units would give -1214.
    EXPECT_EQ(r.change(), (65100 - 74179) * 10000 / 74179);
    EXPECT_EQ(r.volume(), 3000);
    EXPECT_EQ(r.averageVolume(), 2000);
    EXPECT_EQ(r.firstBar(), 0);
    // The closing record points just past the last bar, at the total of 3.
    EXPECT_EQ(history::IndexRecord(image.data() + 76).firstBar(), 3);
}

TEST(HistoryBuilder, RecordsThatCannotBeStored) {
    struct Case {
        FeedRecord record;
        const char* reason;
    };
    // 6553501 cents is 65535.01 units and is refused, although cutting it to whole units would
    // give a storable 65535. The first three records have no bars, so their symbol or name alone
    // must cause the error.
    const Case cases[] = {
        {{"", "x", {}}, "1 to 7 characters"},
        {{"ABCDEFGH", "x", {}}, "1 to 7 characters"},
        {{"A", std::string(32, 'n'), {}}, "longer than 31"},
        {{"A", "x", {{packDate(2008, 1, 1), 1, 6553501, 1, 1, 0}}}, "cannot be stored"},
        {{"A", "x", {{packDate(2008, 13, 1), 1, 1, 1, 1, 0}}}, "does not pack"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image;
        std::string error;
        EXPECT_FALSE(buildHistoryImage({c.record}, image, error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

} // namespace
} // namespace vt::feed
