// views_panels_chart_screenshots OUT [CSVFOLDER [SCALE]]: the Stocks page's chart driven as a
// user would on the headless backend (range buttons, the wheel, a drag, the pointer resting on
// a bar, the key cursor), with the stocks and indices of a folder of daily CSV files, or of a
// generated market when none is given ("" for none), drawn at a display scale (1 unless
// given). Writes one PNG per view into OUT. For looking at, not a test.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/status_bar.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/gdi/font.h"
#include "platform/gdi/png_codec.h"
#include "platform/window/window.h"
#include "tests/ui/main_loop.h"
#include "tests/views_panels/panel_shell.h"
#include "tools/veltrasco-feed/csv_feed.h"
#include "ui/canvas.h"
#include "ui/app_context.h"
#include "views/stock_chart_panel.h"
#include "views/stocks_panel.h"

using namespace vt;
using namespace vt::platform;

namespace {

uint64_t clockMs = 1000000;

void settle() {
    vt::testing::runUntilIdle();
    FlushPresents();
}

struct Driver {
    HeadlessBackend& backend;
    testing::ShellWindow& shell;
    std::string folder;
    int failures = 0;

    SurfaceId surface() const { return GetWindowSurface(shell.handle()); }
    // A point of the chart area in the main window.
    Point at(double x, double y) const {
        const WindowHandle area = shell.stocks()->ControlHandle(StocksPanel::kChartArea);
        return MapWindowPoint(area, shell.handle(), {static_cast<int>(x), static_cast<int>(y)});
    }
    void shot(const std::string& name) {
        settle();
        const Bitmap* pixels = GetWindowBitmap(shell.handle());
        const std::string path = folder + "/" + name + ".png";
        if (!pixels || !writePng(*pixels, path)) {
            ++failures;
            return;
        }
        std::printf("wrote %s\n", path.c_str());
    }
    void click(Point p) {
        backend.injectMouseMove(surface(), p);
        backend.injectClick(surface(), p);
        clockMs += 1000;
        settle();
    }
    void range(ChartRange r) {
        const ChartBox b = shell.stocks()->chart()->rangeButton(r);
        click(at(b.x + b.width / 2, b.y + b.height / 2));
    }
    void legend(ChartAverage a) {
        const ChartBox b = shell.stocks()->chart()->legendEntry(a);
        click(at(b.x + b.width / 2, b.y + b.height / 2));
    }
    void wheel(double x, double y, int notches) {
        backend.injectMouseMove(surface(), at(x, y));
        backend.injectWheel(surface(), at(x, y), notches * 120);
        settle();
    }
    void hover(double x, double y) {
        backend.injectMouseMove(surface(), at(x, y));
        settle();
    }
    void drag(double x0, double x1, double y) {
        backend.injectMouseMove(surface(), at(x0, y));
        backend.injectMouseDown(surface(), at(x0, y));
        backend.injectMouseMove(surface(), at((x0 + x1) / 2, y), 1);
        backend.injectMouseMove(surface(), at(x1, y), 1);
        backend.injectMouseUp(surface(), at(x1, y));
        settle();
    }
    void chart(const char* symbol) {
        RefPtr<PriceSeries> s = AdoptRef(shell.stocks()->database()->seriesForSymbol(symbol, false));
        if (!s) {
            std::printf("no %s\n", symbol);
            ++failures;
            return;
        }
        shell.stocks()->chart()->setSeries(s.get());
        s = nullptr;
        settle();
    }
};

// Writes the chart of series painted alone at the display's scale: by default, with the 1Y
// range and the read-out on either side, with the key cursor, and with both averages.
// Answers the number of pictures it could not write.
int chartAlone(const std::string& folder, PriceSeries& series, const std::string& symbol, double scale) {
    const int w = static_cast<int>(std::lround(640 * scale)), h = static_cast<int>(std::lround(400 * scale));
    MemoryDc memory(w, h);
    Canvas canvas;
    canvas.attach({}, &memory.dc(), nullptr, kColourWhite, kColourBlack, 0, 0);
    StockChart chart(&series);
    chart.layOut(w, h);
    int failures = 0;
    auto shot = [&](const char* name) {
        chart.Paint(canvas, 0, 0, w, h);
        const std::string path = folder + "/alone_" + symbol + "_" + name + ".png";
        if (!writePng(memory.bitmap(), path)) {
            ++failures;
            return;
        }
        std::printf("wrote %s\n", path.c_str());
    };
    shot("default");
    chart.chooseRange(ChartRange::Year1);
    const ChartBox plot = chart.layout().priceArea;
    chart.pointerMove(plot.x + plot.width * 0.3, plot.y + plot.height * 0.6, false);
    shot("1y_readout_left");
    chart.pointerMove(plot.x + plot.width * 0.95, plot.y + plot.height * 0.2, false);
    shot("1y_readout_right");
    chart.pointerLeft();
    for (int i = 0; i < 6; ++i) chart.key(CanvasKey::Left, true);
    shot("1y_key_cursor");
    chart.pointerLeft();
    chart.setAverageShown(ChartAverage::Short, true);
    chart.setAverageShown(ChartAverage::Long, true);
    chart.chooseRange(ChartRange::All);
    shot("all_averages");
    canvas.detach();
    return failures;
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : ".";
    const std::string csv = argc > 2 ? argv[2] : "";
    const double scale = argc > 3 ? std::clamp(std::atof(argv[3]), 0.5, 4.0) : 1.0;
    auto px = [scale](double v) { return v * scale; };
    auto sized = [scale](int w, int h) {
        return Size{static_cast<int>(std::lround(w * scale)), static_cast<int>(std::lround(h * scale))};
    };
    HeadlessBackend backend(sized(1280, 800));
    WindowingOptions options;
    options.clock = [] { return clockMs; };
    if (!InitializeWindowing(backend, options)) return 1;
    setLogicalPixelsPerInch(static_cast<int>(std::lround(96 * scale)));
    AppContext& app = AppContext::Get();
    if (!app.Initialize()) return 1;
    app.SetClock([] { return static_cast<int64_t>(clockMs / 1000); });
    app.SetSleep([](int ms) { clockMs += static_cast<uint64_t>(ms); });

    int status = 0;
    testing::ShellServices services;
    {
        RefPtr<testing::ShellWindow> shell = AdoptRef(new testing::ShellWindow(services));
        app.SetMainWindow(shell.get());
        if (!shell->open()) return 1;
        settle();
        StockDatabase& db = *services.host.database;
        if (!csv.empty()) {
            feed::CsvFolderOptions csvOptions;
            csvOptions.volumeDivisors["_SPX.csv"] = 1000;
            const feed::CsvFolderResult read = feed::readCsvFolder(csv, csvOptions);
            for (const std::string& p : read.problems) std::printf("%s\n", p.c_str());
            std::string error;
            if (!read.ok() || !testing::adoptRecords(db, read.records, &error)) {
                std::printf("cannot load %s: %s\n", csv.c_str(), error.c_str());
                return 1;
            }
        } else if (!testing::adoptGeneratedMarket(db, 20, 1500, 7)) {
            return 1;
        }
        services.host.refreshAfterDataLoad(true);
        shell->statusBar()->SetMessage("Ready.");
        Driver d{backend, *shell, folder};
        StockChart* chart = shell->stocks()->chart();
        const ChartBox plot = chart->layout().priceArea;
        const double midY = plot.y + plot.height / 2;
        if (scale != 1.0) {
            // The shell's page is designed for 96 dpi: at another scale the chart is painted
            // alone, 640 x 400 pixels at 96 dpi and as much larger.
            for (const char* symbol : {"_SPX", "GOOG", "_DJI", "S00"}) {
                RefPtr<PriceSeries> series = AdoptRef(db.seriesForSymbol(symbol, false));
                if (!series) continue;
                d.failures += chartAlone(folder, *series, symbol, scale);
            }
        } else if (!csv.empty()) {
            d.chart("_SPX");
            d.shot("spx_default");
            d.range(ChartRange::All);
            d.shot("spx_all");
            d.range(ChartRange::Month3);
            d.shot("spx_3m");
            d.legend(ChartAverage::Short);
            d.legend(ChartAverage::Long);
            d.range(ChartRange::Year2);
            d.hover(plot.x + plot.width * 0.3, midY);
            d.shot("spx_2y_averages_readout");
            d.legend(ChartAverage::Short);
            d.legend(ChartAverage::Long);
            d.chart("GOOG");
            d.shot("goog_keeps_the_2y_range");
            d.wheel(plot.x + plot.width * 0.6, midY, 4);
            d.drag(plot.x + plot.width * 0.6, plot.x + plot.width * 0.8, midY);
            d.hover(plot.x + plot.width * 0.7, midY - px(20));
            d.shot("goog_zoomed_readout");
            d.chart("MSFT");
            d.shot("msft_default");
            // A larger window: the page grows and the chart with it.
            backend.injectResize(d.surface(), sized(1280, 900));
            settle();
            d.range(ChartRange::All);
            d.chart("_SPX");
            d.hover(plot.x + px(500), midY + px(80));
            d.shot("spx_all_large_window");
            backend.injectResize(d.surface(), sized(830, 658));
            settle();
            // The narrowest the page gives the chart: a third of its first width.
            StocksPanel* stocks = shell->stocks();
            Bounds r;
            if (stocks->ControlRect(StocksPanel::kChartArea, r)) {
                stocks->MoveControl(StocksPanel::kChartArea, Bounds{r.x, r.y, r.width / 3, r.height});
                chart->layOut(r.width / 3, r.height);
                d.range(ChartRange::Year1);
                d.hover(plot.x + px(60), midY);
                d.shot("msft_narrowest_1y_readout");
            }
        } else {
            d.chart("_DJI");
            d.shot("dow_default");
            d.range(ChartRange::Year1);
            d.hover(plot.x + plot.width * 0.8, midY);
            d.shot("dow_1y_readout");
            d.range(ChartRange::All);
            d.shot("dow_all");
            // The key cursor, once the chart has the focus, three bars back from the newest.
            d.click(d.at(plot.x + plot.width * 0.5, midY));
            for (int i = 0; i < 4; ++i) chart->key(CanvasKey::Left, true);
            d.shot("dow_all_key_cursor");
        }
        status = d.failures > 0;
        shell->CanClose();
    }
    app.Shutdown();
    ShutdownWindowing();
    return status;
}
