// views_panels_screenshots FOLDER: writes stocks.png and screening.png, the Stocks page with a
// generated market loaded and scored and the Screening page with a few criteria set, as the
// main window shows them on the headless backend. For looking at, not a test.
#include <cstdio>
#include <string>

#include "app/status_bar.h"
#include "database/stock_database.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/gdi/png_codec.h"
#include "platform/window/window.h"
#include "scoring/scoring_model.h"
#include "scoring/scoring_pass.h"
#include "tests/ui/main_loop.h"
#include "tests/views_panels/panel_shell.h"
#include "ui/app_context.h"
#include "ui/tab_control.h"
#include "views/screening_panel.h"
#include "views/stocks_panel.h"

using namespace vt;
using namespace vt::platform;

namespace {

// Simulated time in milliseconds, read by both the windowing layer and the application context. It
// moves only when a click or a sleep advances it, so nothing here waits for real time.
uint64_t clockMs = 1000000;

// Pending work runs first, so that what it paints is included in the presents flushed after it.
void settle() {
    vt::testing::runUntilIdle();
    FlushPresents();
}

// False when the window has no bitmap or the file cannot be written; main then carries on with the
// remaining pictures and exits with 1.
bool shot(testing::ShellWindow& shell, const std::string& path) {
    settle();
    const Bitmap* pixels = GetWindowBitmap(shell.handle());
    if (!pixels || !writePng(*pixels, path)) return false;
    std::printf("wrote %s\n", path.c_str());
    return true;
}

void click(HeadlessBackend& backend, testing::ShellWindow& shell, Point p) {
    const SurfaceId s = GetWindowSurface(shell.handle());
    backend.injectMouseMove(s, p);
    backend.injectClick(s, p);
    // Puts successive clicks a full second apart on the simulated clock.
    clockMs += 1000;
    settle();
}

void clickControl(HeadlessBackend& backend, testing::ShellWindow& shell, WindowHandle control) {
    const Rect r = MapWindowRect(control, shell.handle(), GetClientRect(control));
    click(backend, shell, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : ".";
    HeadlessBackend backend;
    WindowingOptions options;
    options.clock = [] { return clockMs; };
    if (!InitializeWindowing(backend, options)) return 1;
    AppContext& app = AppContext::Get();
    if (!app.Initialize()) return 1;
    // The context takes whole seconds, so the starting value of 1000000 ms reads as 1000.
    app.SetClock([] { return static_cast<int64_t>(clockMs / 1000); });
    // A sleep returns at once and moves the clock on by the time asked for.
    app.SetSleep([](int ms) { clockMs += static_cast<uint64_t>(ms); });

    int status = 0;
    // Outlives the window, which the context keeps until it shuts down.
    testing::ShellServices services;
    {
        RefPtr<testing::ShellWindow> shell = AdoptRef(new testing::ShellWindow(services));
        app.SetMainWindow(shell.get());
        if (!shell->open()) return 1;
        settle();

        StockDatabase& db = *services.host.database;
        // 120 stocks of 260 bars from a fixed seed, so each run asks for the same market.
        if (!testing::adoptGeneratedMarket(db, 120, 260, 11)) return 1;
        // The reference series is rebuilt from the newly adopted market before the same model
        // scores it, and the refresh comes last so that the panels are told once the scores exist.
        services.scoring->rebuildReferenceSeries(db);
        computeAllScores(db, *services.scoring, shell->statusBar());
        services.host.refreshAfterDataLoad(true);
        shell->statusBar()->SetMessage("Ready.");
        StocksPanel* stocks = shell->stocks();
        // A stock picked from the list, as a user would.
        const WindowHandle list = stocks->ControlHandle(StocksPanel::kStockList);
        const Rect lr = MapWindowRect(list, shell->handle(), GetClientRect(list));
        // Rows are 15 pixels high, so 15 * 3 + 7 = 52 pixels down lands inside the fourth visible
        // row, with or without the list's 2-pixel border.
        click(backend, *shell, {lr.left + 40, lr.top + 15 * 3 + 7});
        if (!shot(*shell, folder + "/stocks.png")) status = 1;

        // The shell's layout puts the tab control at (0, 0), so header coordinates serve as window
        // coordinates without an offset.
        click(backend, *shell, {shell->tabs()->HeaderRect(1).x + 10, shell->tabs()->HeaderRect(1).y + 10});
        ScreeningPanel* screening = shell->screening();
        clickControl(backend, *shell, screening->ControlHandle(305));
        screening->SetText(101, "500");
        clickControl(backend, *shell, screening->ControlHandle(311));
        // Taken before Apply is clicked, so the picture shows the criteria as entered; the Stocks
        // page is pictured again after the click.
        if (!shot(*shell, folder + "/screening.png")) status = 1;
        clickControl(backend, *shell, screening->ControlHandle(ScreeningPanel::kApplyButton));

        click(backend, *shell, {shell->tabs()->HeaderRect(0).x + 10, shell->tabs()->HeaderRect(0).y + 10});
        if (!shot(*shell, folder + "/stocks_screened.png")) status = 1;

        // Releases the panels and detaches the status bar from the database while services still
        // exists. The block then drops this function's reference to the window before the context
        // shuts down, and windowing goes last.
        shell->CanClose();
    }
    app.Shutdown();
    ShutdownWindowing();
    return status;
}
