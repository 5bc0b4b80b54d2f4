// views_panels_chart_probe [--backend sdl|headless]: the Stocks page with one long stock
// charted, in a real window for driving from outside (xdotool). Prints "plot X Y W H" (the
// plot in the main window's client coordinates) and "probe ready", then a line for every
// change of the chart's view ("view FIRST COUNT") and crosshair ("crosshair BAR"), until
// the window closes or Escape is pressed twice.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/window/window.h"
#include "tests/views_panels/panel_shell.h"
#include "ui/app_context.h"
#include "views/stock_chart_panel.h"
#include "views/stocks_panel.h"

using namespace vt;
using namespace vt::platform;

namespace {

void say(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    std::string backendName = "sdl";
    if (argc == 3 && std::string(argv[1]) == "--backend") backendName = argv[2];
    const std::optional<BackendKind> kind = parseBackendKind(backendName);
    if (!kind) return 2;
    std::unique_ptr<Backend> backend = createBackend(*kind);
    if (!backend || !InitializeWindowing(*backend)) {
        std::fprintf(stderr, "chart probe: the %s backend cannot start\n", backendName.c_str());
        return 1;
    }
    AppContext& app = AppContext::Get();
    if (!app.Initialize()) return 1;
    int status = 0;
    testing::ShellServices services;
    {
        RefPtr<testing::ShellWindow> shell = AdoptRef(new testing::ShellWindow(services));
        app.SetMainWindow(shell.get());
        if (!shell->open()) return 1;
        std::vector<double> closes;
        for (int32_t d = 0; d < 950; ++d) closes.push_back(30 + 10 * ((d * 37) % 101) / 101.0 + d * 0.01);
        if (!testing::adoptRecords(*services.host.database, {testing::stockRecord("LONG", "Long", closes)})) return 1;
        services.host.refreshAfterDataLoad(true);
        for (int i = 0; i < 50; ++i) app.RunPass();  // the first frame painted
        StocksPanel* stocks = shell->stocks();
        StockChart* chart = stocks->chart();
        const WindowHandle area = stocks->ControlHandle(StocksPanel::kChartArea);
        const ChartBox plot = chart->layout().priceArea;
        const Point origin = MapWindowPoint(area, shell->handle(), {0, 0});
        say("plot " + std::to_string(origin.x + static_cast<int>(plot.x)) + " " +
            std::to_string(origin.y + static_cast<int>(plot.y)) + " " + std::to_string(static_cast<int>(plot.width)) +
            " " + std::to_string(static_cast<int>(plot.height)));
        say("view " + std::to_string(chart->view().first()) + " " + std::to_string(chart->view().count()));
        say("probe ready");
        int32_t first = chart->view().first(), count = chart->view().count(), crosshair = chart->crosshairBar();
        if (*kind == BackendKind::Sdl) {
            while (app.RunPass()) {
                if (chart->view().first() != first || chart->view().count() != count) {
                    first = chart->view().first();
                    count = chart->view().count();
                    say("view " + std::to_string(first) + " " + std::to_string(count));
                }
                if (chart->crosshairBar() != crosshair) {
                    crosshair = chart->crosshairBar();
                    say("crosshair " + std::to_string(crosshair));
                }
            }
        }
    }
    app.Shutdown();
    ShutdownWindowing();
    return status;
}
