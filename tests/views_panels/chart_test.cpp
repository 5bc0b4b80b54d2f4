#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "database/history_format.h"
#include "core/ref_ptr.h"
#include "database/price_series.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"
#include "ui/canvas.h"
#include "ui/font.h"
#include "views/chart_header_panel.h"
#include "views/chart_layout.h"
#include "views/stock_chart_panel.h"

namespace vt {
namespace {

using platform::Bitmap;
using platform::Color;
using platform::MemoryDc;
using platform::Rect;

constexpr Color kPaper = 0x123456;
// Where the chart area stands on the test bitmap.
constexpr int kAreaX = 20, kAreaY = 30, kAreaW = 640, kAreaH = 400;

// --- layout and texts ---

TEST(ChartLayout, AreasAndSpacingFollowTheAreaSize) {
    struct Case {
        double w, h;
        int32_t bars;
        ChartBox price, volume;
        double spacing;
        int32_t shown;
    };
    const Case cases[] = {
        {640, 400, 125, {6, 0, 586, 288}, {6, 288, 586, 96}, 4.688, 125},
        {640, 400, 5, {6, 0, 586, 288}, {6, 288, 586, 96}, 72, 5},
        {300, 216, 1000, {6, 0, 246, 150}, {6, 150, 246, 50}, 246.0 / 800, 800},
        {640, 400, 0, {6, 0, 586, 288}, {6, 288, 586, 96}, 0, 0},
        {100, 101, 50, {6, 0, 46, 64}, {6, 64, 46, 21}, 46.0 / 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " " << c.bars);
        const ChartLayout l = layOutChart(c.w, c.h, c.bars);
        EXPECT_DOUBLE_EQ(l.priceArea.x, c.price.x);
        EXPECT_DOUBLE_EQ(l.priceArea.width, c.price.width);
        EXPECT_DOUBLE_EQ(l.priceArea.height, c.price.height);
        EXPECT_DOUBLE_EQ(l.volumeArea.y, c.volume.y);
        EXPECT_DOUBLE_EQ(l.volumeArea.height, c.volume.height);
        EXPECT_DOUBLE_EQ(l.dateStrip.y, c.h - 16);
        EXPECT_DOUBLE_EQ(l.labelColumn.x, c.w - 42);
        EXPECT_NEAR(l.spacing, c.spacing, 1e-9);
        EXPECT_EQ(l.shownBars, c.shown);
    }
    // Spacing below 5 gives bodies of 3 pixels: max(4.688, 5) - 2.
    EXPECT_DOUBLE_EQ(std::max(layOutChart(640, 400, 125).spacing, 5.0) - 2, 3.0);
}

TEST(ChartLayout, PriceStepByRange) {
    const std::pair<double, double> cases[] = {
        {500, 100}, {400, 100}, {399.99, 50}, {200, 50}, {150, 10}, {40.01, 10}, {40, 5},  {20.01, 5},
        {20, 2.5},  {10.01, 2.5}, {10, 1},   {4.01, 1}, {4, 0.5},  {3, 0.5},    {2, 0.25}, {1.01, 0.25},
        {1, 0.1},   {0, 0.1},
    };
    for (const auto& [range, step] : cases) EXPECT_DOUBLE_EQ(chartPriceStep(range), step) << range;
}

TEST(ChartLayout, PricesMapSixPixelsInsideThePriceArea) {
    const PriceScale scale(10, 20, 288);
    EXPECT_EQ(scale.rowOf(10), 282);
    EXPECT_EQ(scale.rowOf(20), 6);
    EXPECT_EQ(scale.rowOf(15), 282 - 138);
    EXPECT_DOUBLE_EQ(scale.labelBaseline(10), 288);
    // A flat series keeps a finite scale with its price in the middle.
    const PriceScale flat(50, 50, 288);
    EXPECT_TRUE(std::isfinite(flat.pixelsPerUnit));
    EXPECT_EQ(flat.rowOf(50), 282 - 138);
}

TEST(ChartLayout, Texts) {
    const std::pair<int32_t, const char*> months[] = {
        {history::packDate(2008, 10, 24), "10/8"}, {history::packDate(2000, 1, 3), "1/0"},
        {history::packDate(2010, 12, 31), "12/10"}};
    for (const auto& [date, text] : months) {
        TextString t;
        appendMonthLabel(t, date);
        EXPECT_STREQ(t.data(), text);
    }
    const std::pair<int32_t, const char*> volumes[] = {
        {1000000, "1.00M"}, {999999, "999.99K"}, {0, "0.00K"}, {21770000, "21.77M"}, {2147483647, "2147.48M"}};
    for (const auto& [volume, text] : volumes) {
        TextString t;
        appendVolumeLabel(t, volume);
        EXPECT_STREQ(t.data(), text);
    }
    const std::tuple<const char*, const char*, bool> titles[] = {
        {"_DJI", "Dow", false}, {"_SPX", "S&P", false}, {"_IXIC", "NASDAQ", false}, {"_", "NASDAQ", false},
        {"IBM", "IBM", true}};
    for (const auto& [symbol, title, volume] : titles) {
        TextString t;
        appendChartTitle(t, TextString(symbol));
        EXPECT_STREQ(t.data(), title);
        EXPECT_EQ(chartShowsVolume(TextString(symbol)), volume) << symbol;
    }
    EXPECT_FALSE(monthChanges(history::packDate(2008, 9, 1), history::packDate(2008, 9, 30)));
    EXPECT_TRUE(monthChanges(history::packDate(2008, 9, 30), history::packDate(2008, 10, 1)));
    EXPECT_TRUE(monthChanges(history::packDate(2007, 10, 30), history::packDate(2008, 10, 1)));
}

// --- painting ---

struct Day {
    double open, close, high, low;
    int32_t volume;
    int32_t date;
};

// Bars given oldest first.
RefPtr<PriceSeries> seriesOf(const char* symbol, const std::vector<Day>& days) {
    std::vector<SeriesBar> bars;
    for (auto it = days.rbegin(); it != days.rend(); ++it)
        bars.push_back(SeriesBar{it->date, it->open, it->high, it->low, it->close, it->volume});
    return AdoptRef(new PriceSeries(symbol, bars.data(), static_cast<int32_t>(bars.size())));
}

std::vector<Day> wave(int32_t count) {
    std::vector<Day> days;
    for (int32_t i = 0; i < count; ++i) {
        const double open = 50 + 10 * std::sin(i * 0.3), close = open + ((i % 3) - 1) * 1.5;
        days.push_back({open, close, std::max(open, close) + 1, std::min(open, close) - 1, 1000 + 37 * (i % 11),
                        history::packDate(2008, 1 + (i / 21) % 12, 1 + i % 21)});
    }
    return days;
}

struct ChartSurface {
    ChartSurface() : memory(kAreaX * 2 + kAreaW, kAreaY * 2 + kAreaH, kPaper) {
        canvas.attach({}, &memory.dc(), nullptr, kColourWhite, kColourBlack, 0, 0);
    }
    ~ChartSurface() { canvas.detach(); }
    void paint(const StockChart& chart) { chart.Paint(canvas, kAreaX, kAreaY, kAreaW, kAreaH); }
    const Bitmap& bitmap() const { return memory.bitmap(); }
    // A rectangle of the chart area in bitmap coordinates.
    static Rect area(int x, int y, int w, int h) { return Rect::fromSize(kAreaX + x, kAreaY + y, w, h); }
    int count(Color c, const Rect& r) const { return bitmap().countColor(c, r); }

    MemoryDc memory;
    Canvas canvas;
};

// Text pixels: dark whatever the smoothing of the glyphs' edges.
int darkPixels(const Bitmap& b, const Rect& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const Color c = b.pixel(x, y);
            n += platform::redOf(c) < 100 && platform::greenOf(c) < 100 && platform::blueOf(c) < 100;
        }
    return n;
}

::testing::AssertionResult nothingOutsideTheArea(const Bitmap& b, int width = kAreaW, int height = kAreaH) {
    const Rect area = Rect::fromSize(kAreaX, kAreaY, width, height);
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (!area.contains({x, y}) && b.pixel(x, y) != kPaper)
                return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") painted";
    return ::testing::AssertionSuccess();
}

// The smallest rectangle around the pixels of r that pass `keep`.
template <class Keep>
Rect boundsOf(const Bitmap& b, const Rect& r, Keep keep) {
    Rect out{r.right, r.bottom, r.left, r.top};
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (keep(b.pixel(x, y))) {
                out.left = std::min(out.left, x);
                out.top = std::min(out.top, y);
                out.right = std::max(out.right, x + 1);
                out.bottom = std::max(out.bottom, y + 1);
            }
    return out;
}

bool dark(Color c) { return platform::redOf(c) < 100 && platform::greenOf(c) < 100 && platform::blueOf(c) < 100; }

Rect deviceRect(const ChartBox& b) {
    return Rect::fromSize(static_cast<int>(b.x), static_cast<int>(b.y), static_cast<int>(b.width),
                          static_cast<int>(b.height));
}

// The header painted alone at a display resolution, in the chart's font at that resolution.
struct HeaderAt {
    explicit HeaderAt(int dpi) {
        platform::setLogicalPixelsPerInch(dpi);
        font = MakeRef<Font>("Arial", 0, 8);
        ChartMeasure m;
        m.width = [this](std::string_view t) { return static_cast<double>(font->textWidth(t)); };
        m.ascent = font->ascent();
        m.descent = font->descent();
        m.scale = dpi / 96.0;
        buildChartFrame(frame, nullptr, ChartView{}, 640 * m.scale, 400 * m.scale, m);
        state.title = "IBM";
        state.chosenRange = static_cast<int32_t>(ChartRange::Year1);
        for (bool& e : state.rangeEnabled) e = true;
        state.shortShown = true;
        surface.canvas.setFont(font.get());
        paintChartHeader(surface.canvas, frame, state);
    }
    ~HeaderAt() {
        surface.canvas.setFont(nullptr);
        platform::setLogicalPixelsPerInch(96);
    }
    const Bitmap& bitmap() const { return surface.bitmap(); }

    RefPtr<Font> font;
    ChartFrame frame;
    ChartHeaderState state;
    ChartSurface surface;
};

TEST(StockChartHeader, RangeButtonsAndTheirLabelsGrowWithTheDisplayScale) {
    struct Ink {
        Rect button, label;
    };
    std::vector<Ink> at96;
    for (const int dpi : {96, 144, 192}) {
        SCOPED_TRACE(dpi);
        const HeaderAt h(dpi);
        const double scale = dpi / 96.0;
        std::vector<Ink> inks;
        for (int32_t r = 0; r < kChartRangeCount; ++r) {
            SCOPED_TRACE(chartRangeLabel(static_cast<ChartRange>(r)));
            const Rect box = deviceRect(h.frame.ranges[r]);
            const char* text = chartRangeLabel(static_cast<ChartRange>(r));
            // 14 pixels high at 96 dpi, and 8 wider than the label.
            EXPECT_EQ(box.height(), std::lround(14 * scale));
            EXPECT_EQ(box.width(), h.font->textWidth(text) + std::lround(8 * scale));
            // The button fills its box, down the middle from its top to its bottom.
            const int mid = box.left + box.width() / 2;
            const Rect column = boundsOf(h.bitmap(), Rect{mid, box.top - 3, mid + 1, box.bottom + 6},
                                         [](Color c) { return c != kPaper; });
            EXPECT_EQ(column.top, box.top);
            // The frame's lower line lies on the box's last row and under it, a pen wide.
            EXPECT_EQ(column.bottom, box.bottom + DevicePenWidth(1));
            // The label's ink stands inside the button, clear of its frame.
            const Rect ink = boundsOf(h.bitmap(), box.inflatedBy(-1, -1), dark);
            ASSERT_FALSE(ink.isEmpty());
            EXPECT_GT(ink.top, box.top + 1);
            EXPECT_LT(ink.bottom, box.bottom - 1);
            EXPECT_GT(ink.left, box.left + 1);
            EXPECT_LT(ink.right, box.right - 1);
            inks.push_back({box, ink});
        }
        if (dpi == 96) {
            at96 = inks;
            continue;
        }
        // The letters as much larger as the scale, give or take the rounding of the font's
        // size to whole pixels; the row of buttons starts as much further in.
        for (size_t i = 0; i < inks.size(); ++i)
            EXPECT_NEAR(inks[i].label.height(), at96[i].label.height() * scale, 1 + scale);
        // Each gap is rounded to whole pixels on its own.
        EXPECT_NEAR(inks[0].button.left, at96[0].button.left * scale, 2);
    }
}

TEST(StockChartHeader, TheLegendSwatchIsDrawnAtTheScaledPlaceAndPen) {
    for (const int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        const HeaderAt h(dpi);
        const int unit = dpi / 96;
        const Rect entry = deviceRect(h.frame.legend[0]);
        const Rect swatch = boundsOf(h.bitmap(), entry, [](Color c) { return c == kChartShortAverageColour; });
        // From 1 to 12 pixels in at 96 dpi on row 7, two pixels thick; the pen is centred on
        // the line, so it may reach half its width further out.
        EXPECT_GE(swatch.left, entry.left);
        EXPECT_LE(swatch.left, entry.left + unit);
        EXPECT_GE(swatch.right, entry.left + 12 * unit);
        EXPECT_LE(swatch.right, entry.left + 12 * unit + 2 * unit);
        EXPECT_EQ(swatch.height(), DevicePenWidth(2));
        EXPECT_GE(swatch.top, entry.top + 6 * unit);
        EXPECT_LE(swatch.bottom, entry.top + 9 * unit);
        // The label follows the swatch and its gap (the legend lies on the paper, dark too).
        const Rect label = boundsOf(h.bitmap(), Rect{swatch.right, entry.top, entry.right, entry.bottom},
                                    [](Color c) { return c != kPaper && dark(c); });
        ASSERT_FALSE(label.isEmpty());
        EXPECT_GE(label.left, entry.left + 14 * unit);
        EXPECT_LE(label.right, entry.right);
        EXPECT_GT(label.top, entry.top);
        EXPECT_LT(label.bottom, entry.bottom);
    }
}

TEST(StockChartPaint, WithoutSeriesOnlyTheBackground) {
    ChartSurface s;
    StockChart chart;
    s.paint(chart);
    EXPECT_EQ(s.count(kChartBackColour, ChartSurface::area(0, 0, kAreaW, kAreaH)), kAreaW * kAreaH);
    EXPECT_TRUE(nothingOutsideTheArea(s.bitmap()));
}

TEST(StockChartPaint, EverythingStaysInsideTheArea) {
    struct Case {
        const char* symbol;
        int32_t bars;
        bool volume;
    };
    const Case cases[] = {{"IBM", 125, true}, {"IBM", 5, true}, {"IBM", 1000, true}, {"_SPX", 125, false},
                          {"ONE", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.symbol << " " << c.bars);
        ChartSurface s;
        RefPtr<PriceSeries> series = seriesOf(c.symbol, wave(c.bars));
        StockChart chart(series.get());
        series = nullptr;
        s.paint(chart);
        EXPECT_TRUE(nothingOutsideTheArea(s.bitmap()));
        // Below the header, P = 273 and V = 91 for this area (an index's price area takes the
        // volume strip's place): the volume bars stand between the black line at the volume
        // area's top and the date strip.
        const ChartLayout& l = chart.layout();
        EXPECT_DOUBLE_EQ(l.priceArea.y, kChartHeader);
        EXPECT_DOUBLE_EQ(l.priceArea.height, c.volume ? 273 : 364);
        EXPECT_DOUBLE_EQ(l.volumeArea.height, c.volume ? 91 : 0);
        const int bottom = static_cast<int>(l.volumeArea.y);
        const Rect price = ChartSurface::area(6, 20, 586, bottom - 20);
        const Rect volume = ChartSurface::area(6, bottom + 1, 586, 384 - bottom - 1);
        const Rect strip = ChartSurface::area(0, 384, kAreaW, 16);
        const int upInPrice = s.count(kChartUpColour, price), downInPrice = s.count(kChartDownColour, price);
        EXPECT_GT(upInPrice + downInPrice, 0);
        const int inVolume = s.count(kChartUpColour, volume) + s.count(kChartDownColour, volume);
        EXPECT_EQ(inVolume > 0, c.volume);
        EXPECT_EQ(s.count(kChartUpColour, strip) + s.count(kChartDownColour, strip), 0);
        // Nothing of the bars in the header, where the title box stands.
        const Rect header = ChartSurface::area(0, 0, kAreaW, 20);
        EXPECT_EQ(s.count(kChartUpColour, header) + s.count(kChartDownColour, header), 0);
        // The black line across the whole width at the volume area's top.
        EXPECT_EQ(s.count(0x000000, ChartSurface::area(0, bottom, kAreaW, 1)), kAreaW);
        // The title box, sunken, at (3, 3).
        EXPECT_GT(s.count(kChartTitleColour, ChartSurface::area(4, 4, 58, 12)), 300);
    }
}

TEST(StockChartPaint, HollowUpCandlesSolidDownCandles) {
    // Five bars: spacing 72, bodies 70 wide from x = 7 + 72 i.
    const std::vector<Day> days = {
        {10, 20, 22, 8, 1000, history::packDate(2008, 9, 1)},
        {20, 12, 21, 11, 3000, history::packDate(2008, 9, 2)},
        {12, 16, 17, 11, 500, history::packDate(2008, 10, 1)},
        {16, 14, 18, 13, 2000, history::packDate(2008, 10, 2)},
        {14, 15, 16, 13, 1500, history::packDate(2008, 10, 3)},
    };
    ChartSurface s;
    RefPtr<PriceSeries> series = seriesOf("XYZ", days);
    StockChart chart(series.get());
    series = nullptr;
    s.paint(chart);
    // All five bars are in view, so the scale spans the series; the price area is 273 high
    // below the 20-pixel header.
    const PriceScale scale(8, 22, 273, kChartHeader);
    const Bitmap& b = s.bitmap();
    auto px = [&](int x, int y) { return b.pixel(kAreaX + x, kAreaY + y); };
    // A row of the body away from the horizontal grid lines (which run from x = 0).
    auto bodyRow = [&](double a, double c) {
        int row = (scale.rowOf(a) + scale.rowOf(c)) / 2;
        while (px(2, row) == kChartGridColour) ++row;
        return row;
    };
    {
        SCOPED_TRACE("up day 0");
        const int row = bodyRow(10, 20);
        EXPECT_EQ(px(7, row), kChartUpColour);
        EXPECT_EQ(px(7 + 69, row), kChartUpColour);
        for (int x = 8; x < 7 + 69; ++x) ASSERT_EQ(px(x, row), kChartBackColour) << x;
        // The wick above the body, at x + 35, drawn over the grid.
        const int top = scale.rowOf(22), bottom = scale.rowOf(20);
        EXPECT_GE(s.count(kChartUpColour, ChartSurface::area(7 + 35, top, 1, bottom - top)), bottom - top - 2);
    }
    {
        SCOPED_TRACE("down day 1");
        const int row = bodyRow(20, 12);
        for (int x = 79; x < 79 + 70; ++x) ASSERT_EQ(px(x, row), kChartDownColour) << x;
        // Bar 1 starts a day: its date grid line stands in the gap at 6 + 72.
        EXPECT_EQ(px(78, row), kChartGridColour);
        EXPECT_EQ(px(149, row), kChartBackColour);
    }
    // The month changes at bar 2: a grid line at x = 6 + 2 * 72 down to H - 18 and its label
    // "Oct" below; the oldest bar gets neither.
    EXPECT_GT(s.count(kChartGridColour, ChartSurface::area(150, 21, 1, 362)), 300);
    EXPECT_LT(s.count(kChartGridColour, ChartSurface::area(6, 21, 1, 362)), 20);
    EXPECT_GT(darkPixels(b, ChartSurface::area(130, 384, 40, 16)), 10);
    EXPECT_EQ(darkPixels(b, ChartSurface::area(0, 384, 40, 16)), 0);
    // Volume bars: the highest (3000, bar 1) stands V - 3 = 88 pixels above the area's bottom,
    // under the wick at 6 + 72 + 36.
    const int x1 = 6 + 72 + 36;
    EXPECT_EQ(s.count(kChartDownColour, ChartSurface::area(x1, 294, 1, 90)), 88);
    EXPECT_EQ(s.count(kChartUpColour, ChartSurface::area(6 + 36, 294, 1, 90)), 30);
}

// A chart of 640 x 400 pixels at 96 dpi painted at a display resolution, the area as much
// larger, in the chart's font at that resolution.
struct ScaledChart {
    ScaledChart(int dpi, PriceSeries* series)
        : scale(dpi / 96.0),
          width(static_cast<int>(640 * scale)),
          height(static_cast<int>(400 * scale)),
          memory((platform::setLogicalPixelsPerInch(dpi), width + 2 * kAreaX), height + 2 * kAreaY, kPaper),
          chart(series) {
        canvas.attach({}, &memory.dc(), nullptr, kColourWhite, kColourBlack, 0, 0);
    }
    ~ScaledChart() {
        canvas.detach();
        platform::setLogicalPixelsPerInch(96);
    }
    void paint() { chart.Paint(canvas, kAreaX, kAreaY, width, height); }
    const Bitmap& bitmap() const { return memory.bitmap(); }
    // A box of the chart in bitmap coordinates.
    static Rect area(double x, double y, double w, double h) {
        return Rect::fromSize(kAreaX + static_cast<int>(x), kAreaY + static_cast<int>(y), static_cast<int>(w),
                              static_cast<int>(h));
    }
    // The run of colour c on row y of the chart that holds column x: [left, right).
    std::pair<int, int> run(Color c, int x, int y) const {
        const Bitmap& b = bitmap();
        int left = kAreaX + x, right = kAreaX + x;
        if (b.pixel(left, kAreaY + y) != c) return {0, 0};
        while (left > 0 && b.pixel(left - 1, kAreaY + y) == c) --left;
        while (right < b.width() && b.pixel(right, kAreaY + y) == c) ++right;
        return {left - kAreaX, right - kAreaX};
    }

    double scale;
    int width, height;
    MemoryDc memory;
    Canvas canvas;
    StockChart chart;
};

TEST(StockChartAtScale, LabelsKeepToTheDateStripAndTheVolumeAreasCornerAndBarsToThePlot) {
    for (const int dpi : {96, 144, 192}) {
        SCOPED_TRACE(dpi);
        RefPtr<PriceSeries> series = seriesOf("IBM", wave(240));
        ScaledChart c(dpi, series.get());
        series = nullptr;
        c.paint();
        const Bitmap& b = c.bitmap();
        const ChartLayout& l = c.chart.layout();
        const int pen = DevicePenWidth(1);
        // Nothing of the bars in the date strip.
        const Rect strip = ScaledChart::area(0, l.dateStrip.y, c.width, l.dateStrip.height);
        EXPECT_EQ(c.bitmap().countColor(kChartUpColour, strip) + c.bitmap().countColor(kChartDownColour, strip), 0);
        // The month labels in it, as high as the letters of the chart's font.
        const Rect labels = boundsOf(b, strip, dark);
        ASSERT_FALSE(labels.isEmpty());
        EXPECT_GT(labels.height(), 5 * c.scale);
        // Below the black line at the volume area's top the only text is the volume label,
        // at the right, clear of the line and of the price labels' column above it.
        const ChartLabel& volume = c.chart.volumeLabel();
        ASSERT_FALSE(volume.text.empty());
        const Rect below = ScaledChart::area(0, l.volumeArea.y + pen, c.width, l.volumeArea.height - pen);
        const Rect ink = boundsOf(b, below, dark);
        ASSERT_FALSE(ink.isEmpty());
        const Rect box = ScaledChart::area(volume.box.x, volume.box.y, volume.box.width, volume.box.height);
        EXPECT_GE(ink.left, box.left);
        EXPECT_LE(ink.right, box.right);
        EXPECT_GT(ink.top, kAreaY + static_cast<int>(l.volumeArea.y) + pen);
        EXPECT_LE(ink.bottom, box.bottom);
        EXPECT_LT(ink.bottom, kAreaY + static_cast<int>(l.volumeArea.y + l.volumeArea.height));
        EXPECT_LE(ink.right, kAreaX + c.width - static_cast<int>(3 * c.scale));
        // Six pixels at 96 dpi from the right edge, ten below the line: as much further at a scale.
        EXPECT_DOUBLE_EQ(volume.box.x + volume.box.width, c.width - std::round(6 * c.scale));
        EXPECT_DOUBLE_EQ(volume.baseline, l.volumeArea.y + std::round(10 * c.scale));
    }
}

TEST(StockChartAtScale, WicksVolumeBarsAndTheKeyCursorStandOnTheMiddleOfTheirBodies) {
    // Five bars at the widest spacing: bodies 70 pixels wide at 96 dpi.
    const std::vector<Day> days = {
        {10, 20, 22, 8, 1000, history::packDate(2008, 9, 1)},
        {20, 12, 21, 11, 3000, history::packDate(2008, 9, 2)},
        {12, 16, 17, 11, 500, history::packDate(2008, 10, 1)},
        {16, 14, 18, 13, 2000, history::packDate(2008, 10, 2)},
        {14, 15, 16, 10, 1500, history::packDate(2008, 10, 3)},
    };
    for (const int dpi : {96, 144, 192, 288}) {
        SCOPED_TRACE(dpi);
        RefPtr<PriceSeries> series = seriesOf("XYZ", days);
        ScaledChart c(dpi, series.get());
        series = nullptr;
        c.chart.layOut(c.width, c.height);
        c.paint();
        const int pen = DevicePenWidth(1);
        const ChartLayout& l = c.chart.layout();
        const ChartBox& price = l.priceArea;
        EXPECT_DOUBLE_EQ(l.spacing, std::round(72 * c.scale));
        const PriceScale scale(c.chart.scaleLow(), c.chart.scaleHigh(), price.height, price.y, std::round(6 * c.scale));
        const int wick = static_cast<int>(c.chart.wickOf(1));
        // The body, solid, and the wick above it a pen wide in its middle.
        const auto [left, right] = c.run(kChartDownColour, wick - 10, (scale.rowOf(20) + scale.rowOf(12)) / 2);
        const auto [wickLeft, wickRight] = c.run(kChartDownColour, wick, (scale.rowOf(21) + scale.rowOf(20)) / 2);
        EXPECT_EQ(right - left, static_cast<int>(std::round(72 * c.scale) - 2 * std::round(c.scale)));
        EXPECT_EQ(wickRight - wickLeft, pen);
        EXPECT_LE(std::abs((wickLeft - left) - (right - wickRight)), 1) << left << " " << wickLeft;
        // The volume bar under the wick, ending where the date strip starts.
        const double bottom = l.volumeArea.y + l.volumeArea.height;
        EXPECT_EQ(c.run(kChartDownColour, wick, static_cast<int>(bottom) - 1), std::make_pair(wickLeft, wickRight));
        EXPECT_EQ(c.run(kChartDownColour, wick, static_cast<int>(bottom)), std::make_pair(0, 0));

        // The key cursor walks from the newest bar back to the down day 1.
        for (int i = 0; i < 4; ++i) c.chart.key(CanvasKey::Left, true);
        ASSERT_EQ(c.chart.crosshairBar(), 1);
        c.paint();
        // The cursor's line on the wick, from the top of the plot to its bottom and no further.
        EXPECT_EQ(c.run(kChartCrosshairColour, wick, static_cast<int>(price.y)), std::make_pair(wickLeft, wickRight));
        EXPECT_EQ(c.run(kChartCrosshairColour, wick, static_cast<int>(bottom) - 1),
                  std::make_pair(wickLeft, wickRight));
        const Rect under = ScaledChart::area(wickLeft, l.dateStrip.y, pen, l.dateStrip.height);
        EXPECT_EQ(c.bitmap().countColor(kChartCrosshairColour, under), 0);
        // Its row through the plot up to the label column, where the price tag stands, a pen
        // inside its outline and its text inside it.
        const int row = static_cast<int>(c.chart.crosshairRow());
        EXPECT_EQ(row, scale.rowOf(12));
        EXPECT_EQ(c.run(kChartCrosshairColour, 0, row), std::make_pair(0, static_cast<int>(l.labelColumn.x)));
        EXPECT_TRUE(nothingOutsideTheArea(c.bitmap(), c.width, c.height));
        const Rect column = ScaledChart::area(l.labelColumn.x, price.y, l.labelColumn.width, price.height);
        const Rect tag = boundsOf(c.bitmap(), column, [](Color p) { return p == kChartReadoutColour; });
        ASSERT_FALSE(tag.isEmpty());
        EXPECT_EQ(tag.left, column.left + pen);
        EXPECT_LT(tag.top, kAreaY + row);
        EXPECT_GT(tag.bottom, kAreaY + row + pen);
        const Rect tagText = boundsOf(c.bitmap(), tag, dark);
        ASSERT_FALSE(tagText.isEmpty());
        EXPECT_GT(tagText.height(), 5 * c.scale);
        // The price grid stops short of the label column too.
        EXPECT_EQ(c.bitmap().countColor(kChartGridColour, ScaledChart::area(l.labelColumn.x, 0, 1, c.height)), 0);
        // The read-out: filled inside its outline, two 96-dpi pixels from the price area's
        // top and right, its text four in from its left.
        const ChartBox r = c.chart.readoutBox();
        EXPECT_DOUBLE_EQ(r.y, price.y + std::round(2 * c.scale));
        EXPECT_DOUBLE_EQ(r.x + r.width, price.x + price.width - std::round(2 * c.scale));
        const Rect box = ScaledChart::area(r.x, r.y, r.width, r.height);
        const Rect fill = boundsOf(c.bitmap(), box, [](Color p) { return p == kChartReadoutColour; });
        EXPECT_EQ(fill, box.inflatedBy(-pen, -pen));
        const Rect text = boundsOf(c.bitmap(), fill, dark);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_GE(text.left, box.left + static_cast<int>(std::round(4 * c.scale)) - 1);
        EXPECT_LE(text.left, box.left + static_cast<int>(std::round(5 * c.scale)));
        EXPECT_GT(text.top, fill.top);
        EXPECT_LT(text.bottom, fill.bottom);
    }
}

TEST(StockChartPaint, PriceLabelsStayInThePriceArea) {
    // Prices from 0.60 to 1.80: no label may stand below the price area, in the date strip.
    std::vector<Day> days;
    for (int i = 0; i < 40; ++i) {
        const double p = 0.6 + 1.2 * i / 39;
        days.push_back({p, p, p, p, 1000, history::packDate(2008, 10, 1 + i % 28)});
    }
    ChartSurface s;
    RefPtr<PriceSeries> series = seriesOf("_SPX", days);
    StockChart chart(series.get());
    series = nullptr;
    s.paint(chart);
    const ChartLayout& l = chart.layout();
    const int bottom = static_cast<int>(l.priceArea.y + l.priceArea.height);
    const Rect labels = ChartSurface::area(kAreaW - 42, 20, 42, bottom - 20);
    const Rect below = ChartSurface::area(kAreaW - 42, bottom + 1, 42, kAreaH - bottom - 1);
    EXPECT_GT(darkPixels(s.bitmap(), labels), 50);
    EXPECT_EQ(darkPixels(s.bitmap(), below), 0);
}

// The rows of the label column that hold text, as bands of consecutive rows.
std::vector<std::pair<int, int>> labelBands(const Bitmap& b) {
    std::vector<std::pair<int, int>> bands;
    bool inside = false;
    for (int y = 20; y < kAreaH - 16; ++y) {
        const bool dark = darkPixels(b, ChartSurface::area(kAreaW - 40, y, 40, 1)) > 0;
        if (dark && !inside) bands.push_back({y, y});
        if (dark) bands.back().second = y;
        inside = dark;
    }
    return bands;
}

// The label bands of an index chart whose 60 closes climb evenly from low to high.
std::vector<std::pair<int, int>> labelBandsOfRange(double low, double high) {
    std::vector<Day> days;
    for (int i = 0; i < 60; ++i) {
        const double p = low + (high - low) * i / 59;
        days.push_back({p, p, p, p, 1000, history::packDate(2008, 1 + i / 28, 1 + i % 28)});
    }
    ChartSurface s;
    RefPtr<PriceSeries> series = seriesOf("_DJI", days);
    StockChart chart(series.get());
    series = nullptr;
    s.paint(chart);
    return labelBands(s.bitmap());
}

TEST(StockChartPaint, AWideRangeThinsItsLabelsSoThatNoneOverlap) {
    // An index from 9000 to 15000: steps of 100 would put 60 labels about 5 pixels apart.
    const auto bands = labelBandsOfRange(9000, 15000);
    EXPECT_GE(bands.size(), 10u);
    EXPECT_LE(bands.size(), 30u);
    for (const auto& [top, bottom] : bands) EXPECT_LE(bottom - top, 12) << "a label band from " << top;
    // A narrow range keeps every label: steps of 1, 41.00 to 48.00, for prices from 40.2 to 48.3.
    EXPECT_EQ(labelBandsOfRange(40.2, 48.3).size(), 8u);
}

TEST(StockChartPaint, SettingTheSameSeriesAgainKeepsIt) {
    RefPtr<PriceSeries> series = seriesOf("IBM", wave(10));
    StockChart chart;
    chart.setSeries(series.get());
    chart.setSeries(series.get());
    series = nullptr;
    ASSERT_NE(chart.series(), nullptr);
    EXPECT_EQ(chart.series()->count(), 10);
    chart.setSeries(nullptr);
    EXPECT_EQ(chart.series(), nullptr);
}

} // namespace
} // namespace vt
