/*
 * Checks how packed 16-byte daily bars become a PriceSeries and what the series then answers about
 * ranges, averages and windows. packedSeries encodes its bars and so goes through the conversion,
 * while closeSeries and volumeSeries hand over ready ones. Bars run newest first: position 0 is
 * the latest, and a window of n bars from p reaches back in time. Prices are compared exactly,
 * without a tolerance, so an expected value has to be worked out in a way that rounds as the
 * series does.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/ref_ptr.h"
#include "database/history_format.h"
#include "database/price_series.h"
#include "tests/database/test_image.h"

namespace vt {
namespace {

using dbtest::makeBar;
using history::packDate;

// A series over packed bars, as the database builds them.
RefPtr<PriceSeries> packedSeries(const std::vector<history::DailyBar>& bars, bool merge = false) {
    // The bytes live only as long as this function, so the series has to convert them while it is
    // built.
    std::vector<uint8_t> bytes(bars.size() * history::kDailyBarSize);
    for (size_t i = 0; i < bars.size(); ++i) history::encodeBar(bars[i], bytes.data() + i * history::kDailyBarSize);
    return AdoptRef(new PriceSeries("TEST", 4, bytes.data(), static_cast<int32_t>(bars.size()), merge));
}

// A series whose bars carry only closes and volumes, newest first.
RefPtr<PriceSeries> closeSeries(const std::vector<double>& closes, const std::vector<int32_t>& volumes = {}) {
    std::vector<SeriesBar> bars(closes.size());
    for (size_t i = 0; i < closes.size(); ++i) {
        bars[i].date = packDate(2008, 1, 1);
        bars[i].open = bars[i].high = bars[i].low = bars[i].close = closes[i];
        bars[i].volume = i < volumes.size() ? volumes[i] : 0;
    }
    return AdoptRef(new PriceSeries("TEST", bars.data(), static_cast<int32_t>(bars.size())));
}

RefPtr<PriceSeries> volumeSeries(const std::vector<int32_t>& volumes) {
    return closeSeries(std::vector<double>(volumes.size(), 1.0), volumes);
}

// The top bit of the year word says that prices are in whole units; the other 15 bits are the
// year. 0x87D8 is 0x8000 + 2008, so 250 reads as 250.0, while under 0x07D8 it is cents and reads
// as 2.50.
TEST(PriceSeriesConversion, YearWordAndPriceUnits) {
    struct Case {
        uint16_t yearWord;
        uint16_t closeWord;
        int32_t year;
        double close;
    };
    const Case cases[] = {
        {0x87D8, 250, 2008, 250.0}, // wholeUnits flag with year 2008
        {0x07D8, 250, 2008, 2.50},
        {0x87D8, 65535, 2008, 65535.0},
        {0x07D8, 65535, 2008, 655.35},
        {0xFFFF, 1, 0x7FFF, 1.0},
    };
    for (const Case& c : cases) {
        history::DailyBar raw = makeBar(packDate(2000, 10, 24), c.closeWord, c.closeWord, c.closeWord, c.closeWord, -7);
        // Overwrites the 2000 that makeBar took from the date, so year and flag come from the
        // case.
        raw.yearWord = c.yearWord;
        uint8_t packed[16];
        history::encodeBar(raw, packed);
        EXPECT_EQ(raw.wholeUnits(), (c.yearWord & 0x8000) != 0);
        const SeriesBar bar = convertDailyBar(packed);
        EXPECT_EQ(bar.date, (c.year << 16) | (10 << 8) | 24) << std::hex << c.yearWord;
        EXPECT_EQ(bar.close, c.close) << std::hex << c.yearWord;
        EXPECT_EQ(bar.open, c.close);
        EXPECT_EQ(bar.high, c.close);
        EXPECT_EQ(bar.low, c.close);
        EXPECT_EQ(bar.volume, -7);
    }
}

TEST(PriceSeriesConversion, FieldsComeFromTheirOwnWords) {
    const history::DailyBar raw = makeBar(packDate(2008, 12, 31), 101, 202, 50, 150, INT32_MIN);
    uint8_t packed[16];
    history::encodeBar(raw, packed);
    // The layout, byte by byte: day, month, year word, open, high, low, close, volume.
    const uint8_t expected[16] = {31, 12, 0xD8, 0x07, 101, 0, 202, 0, 50, 0, 150, 0, 0, 0, 0, 0x80};
    // The words are little-endian: 2008 is 0x07D8 and stands as D8 07, and INT32_MIN ends in 80.
    EXPECT_EQ(0, std::memcmp(packed, expected, 16));
    const SeriesBar bar = convertDailyBar(packed);
    EXPECT_EQ(bar.open, 1.01);
    EXPECT_EQ(bar.high, 2.02);
    EXPECT_EQ(bar.low, 0.50);
    EXPECT_EQ(bar.close, 1.50);
    EXPECT_EQ(bar.volume, INT32_MIN);
}

// Groups of three from the newest end: the merged bar takes date and close from its newest bar,
// open from its oldest, the extremes from all three and the sum of the volumes. Bars 0 to 2 give
// close 150, open 120, high 250, low 80 and volume 6000. The seventh bar has no full group and is
// dropped.
TEST(PriceSeries, SevenBarsMergeIntoTwo) {
    std::vector<history::DailyBar> bars;
    // Newest first; highs and lows placed so each extreme comes from a different bar.
    const uint16_t open[7] = {100, 110, 120, 130, 140, 150, 160};
    const uint16_t high[7] = {200, 250, 210, 300, 290, 280, 999};
    const uint16_t low[7] = {90, 95, 80, 70, 60, 65, 1};
    const uint16_t close[7] = {150, 151, 152, 153, 154, 155, 156};
    for (int i = 0; i < 7; ++i) bars.push_back(makeBar(packDate(2008, 10, 20 - i), open[i], high[i], low[i], close[i], 1000 * (i + 1)));
    RefPtr<PriceSeries> series = packedSeries(bars, true);
    ASSERT_EQ(series->count(), 2);
    const SeriesBar& first = series->bar(0);
    EXPECT_EQ(first.date, packDate(2008, 10, 20));
    EXPECT_EQ(first.close, 1.50);
    EXPECT_EQ(first.open, 1.20);
    EXPECT_EQ(first.high, 2.50);
    EXPECT_EQ(first.low, 0.80);
    EXPECT_EQ(first.volume, 6000);
    const SeriesBar& second = series->bar(1);
    EXPECT_EQ(second.date, packDate(2008, 10, 17));
    EXPECT_EQ(second.close, 1.53);
    EXPECT_EQ(second.open, 1.50);
    EXPECT_EQ(second.high, 3.00);
    EXPECT_EQ(second.low, 0.60);
    EXPECT_EQ(second.volume, 4000 + 5000 + 6000);
    // The dropped seventh bar leaves no trace in the range either.
    EXPECT_EQ(series->highestPrice(), 3.00);
    EXPECT_EQ(series->lowestPrice(), 0.60);
}

// Merging a series that already exists leaves its price range as the daily bars set it, so the
// 50.0 of the dropped fourth bar still counts, unlike with merging at construction. Three volumes
// of 2,000,000,000 add up to 6,000,000,000, which stops at INT32_MAX.
TEST(PriceSeries, MergeLaterKeepsDailyRangeAndSaturatesVolume) {
    std::vector<SeriesBar> bars(4);
    for (int i = 0; i < 4; ++i) {
        bars[i].open = bars[i].close = 10.0;
        bars[i].high = 11.0;
        bars[i].low = 9.0;
        bars[i].volume = 2000000000;
    }
    bars[3].high = 50.0; // only in the dropped trailing bar
    RefPtr<PriceSeries> series = AdoptRef(new PriceSeries("_SPX", bars.data(), 4));
    series->mergeThreeBars();
    ASSERT_EQ(series->count(), 1);
    EXPECT_EQ(series->bar(0).volume, INT32_MAX);
    EXPECT_EQ(series->highestPrice(), 50.0);
}

// Positions outside the series are pulled to the nearest end: 8 gives the oldest bar, -1 the
// newest. An empty series answers with zeros.
TEST(PriceSeries, BarPositionsOutsideTheSeries) {
    RefPtr<PriceSeries> series = closeSeries({3.0, 2.0, 1.0});
    EXPECT_EQ(series->bar(series->count() + 5).close, 1.0);
    EXPECT_EQ(series->bar(series->count() - 1).close, 1.0);
    EXPECT_EQ(series->bar(-1).close, 3.0);
    EXPECT_EQ(series->bars()[1].close, 2.0);

    RefPtr<PriceSeries> empty = closeSeries({});
    EXPECT_EQ(empty->count(), 0);
    EXPECT_EQ(empty->bar(0).close, 0.0);
    EXPECT_EQ(empty->highestPrice(), 0.0);
    EXPECT_EQ(empty->lowestPrice(), 0.0);
    EXPECT_EQ(empty->highestVolume(), 0);
    EXPECT_EQ(empty->averageVolume(10, 0), 0);
    EXPECT_EQ(empty->averageClose(10, 0), 0.0);
    EXPECT_EQ(empty->emaAt(10, 0), 0.0);
    EXPECT_EQ(empty->highestClose(10, 0), 0.0);
    EXPECT_EQ(empty->lowestClose(10, 0), 0.0);
    EXPECT_FALSE(empty->hasWindow(0, 0));
}

TEST(PriceSeries, RangeStartsFromTheNewestOpen) {
    std::vector<SeriesBar> bars(3);
    bars[0] = {0, 100.0, 20.0, 10.0, 15.0, 5};   // open far above every high
    bars[1] = {0, 12.0, 25.0, 11.0, 14.0, 9};
    bars[2] = {0, 12.0, 6.0, 8.0, 7.0, 7};       // a high below the low: it still lowers the range
    RefPtr<PriceSeries> series = AdoptRef(new PriceSeries("X", bars.data(), 3));
    // Bar 0's open of 100; the highest high is only 25.
    EXPECT_EQ(series->highestPrice(), 100.0);
    EXPECT_EQ(series->lowestPrice(), 6.0);
    EXPECT_EQ(series->highestVolume(), 9);
}

// Above twenty million the volumes are summed in tenths with the remainders cut: 20000001, 1 and 2
// become 2000000, 0 and 0, their average is 666666 and times ten that is 6666660. At exactly
// twenty million the plain sum 20000003 / 3 gives 6666667. A window reaching past the oldest bar
// averages the bars it has.
TEST(PriceSeries, AverageVolume) {
    struct Case {
        std::vector<int32_t> volumes;
        int32_t n, p, expected;
    };
    const Case cases[] = {
        {{30000000, 40000001, 50000002}, 3, 0, 40000000}, // divided down: tenths, scaled back
        {{10, 11, 12}, 3, 0, 11},
        {{20000000, 1, 2}, 3, 0, 6666667},                 // exactly twenty million: not divided
        {{20000001, 1, 2}, 3, 0, 6666660},
        {{10, 20, 30}, 5, 1, 25},                          // stops at the oldest bar
        {{10, 20, 30}, 1, 2, 30},
        {{10, 20, 30}, 3, 3, 0},                           // p at count
        {{10, 20, 30}, 0, 0, 0},                           // no bars taken
        {{20000000, 2000000000, 2000000000}, 3, 0, 1340000000}, // the sum passes 32 bits
    };
    for (const Case& c : cases) {
        RefPtr<PriceSeries> series = volumeSeries(c.volumes);
        EXPECT_EQ(series->averageVolume(c.n, c.p), c.expected) << "n " << c.n << " p " << c.p << " first " << c.volumes[0];
    }
}

TEST(PriceSeries, AverageCloseAndExtremes) {
    RefPtr<PriceSeries> series = closeSeries({4.0, 8.0, 6.0, 2.0});
    EXPECT_EQ(series->averageClose(10, 4), 2.0); // p = count: the oldest close
    EXPECT_EQ(series->averageClose(10, 9), 2.0);
    EXPECT_EQ(series->averageClose(2, 0), 6.0);
    // Bars 1 to 3 are all that is left: (8 + 6 + 2) / 3.
    EXPECT_EQ(series->averageClose(10, 1), 16.0 / 3);
    EXPECT_EQ(series->highestClose(2, 0), 8.0);
    EXPECT_EQ(series->highestClose(10, 2), 6.0);
    EXPECT_EQ(series->lowestClose(2, 0), 4.0);
    EXPECT_EQ(series->lowestClose(10, 1), 2.0);
    // At p = count the extremes give 0, whereas averageClose falls back to the oldest close.
    EXPECT_EQ(series->highestClose(3, 4), 0.0);
    EXPECT_EQ(series->lowestClose(3, 4), 0.0);

    RefPtr<PriceSeries> high = closeSeries({1000000.0, 999999.0, 2000000.0});
    EXPECT_EQ(high->lowestClose(3, 0), 999999.0);
}

TEST(PriceSeries, ExponentialAverage) {
    RefPtr<PriceSeries> flat = closeSeries(std::vector<double>(40, 5.0));
    EXPECT_EQ(flat->emaAt(32, 0), 5.0);

    // Closes newest first 3, 2, 1; period 2 (factor 2/3), seeded with the oldest close.
    RefPtr<PriceSeries> series = closeSeries({3.0, 2.0, 1.0});
    // About 1.667, then about 2.556 for the newest bar: each step moves the average two thirds of
    // the way to the next close.
    const double atOne = 1.0 + (2.0 - 1.0) * 2.0 / 3;
    const double atZero = atOne + (3.0 - atOne) * 2.0 / 3;
    EXPECT_EQ(series->emaAt(2, 2), 1.0);
    EXPECT_EQ(series->emaAt(2, 7), 1.0); // beyond the end only the oldest bar is processed
    EXPECT_EQ(series->emaAt(2, 1), atOne);
    EXPECT_EQ(series->emaAt(2, 0), atZero);
    EXPECT_EQ(series->emaStep(2, 0, 0.0), 1.5 + (3.0 - 1.5) * 2.0 / 3); // seeded from bars 1 and 2
    // Position 3 is past the last bar, so the previous average comes back unchanged.
    EXPECT_EQ(series->emaStep(2, 3, 7.0), 7.0);
}

// True when p is at least length and p + length is below count. With 30 bars and length 10, p = 19
// passes as 29 < 30 and p = 20 fails as 30 is not below 30.
TEST(PriceSeries, HasWindow) {
    struct Case {
        int32_t count, p, length;
        bool expected;
    };
    const Case cases[] = {
        {21, 10, 10, true}, {20, 10, 10, false}, {100, 9, 10, false}, {100, 10, 10, true}, {30, 19, 10, true},
        {30, 20, 10, false},
    };
    for (const Case& c : cases) {
        RefPtr<PriceSeries> series = closeSeries(std::vector<double>(static_cast<size_t>(c.count), 1.0));
        EXPECT_EQ(series->hasWindow(c.p, c.length), c.expected) << c.count << " " << c.p << " " << c.length;
    }
}

} // namespace
} // namespace vt
