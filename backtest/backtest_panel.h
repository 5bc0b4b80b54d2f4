#pragma once
// The "Back-testing" page: the settings of a run in the template's controls, the Start button
// that queues the run for the main loop, the four results repainted while it runs, and the
// Details button that lists the trades of the last run in a modal dialog.
//
// The panel object outlives its window (created when the tab is shown, destroyed when another
// tab is chosen), so it keeps the settings and the simulation: the settings are copied into
// the controls at every opening and back out at every closing and at the start of a run.
#include <cstdint>

#include "backtest/backtest_settings.h"
#include "backtest/backtest_simulation.h"
#include "backtest/equity_curve.h"
#include "core/ref_ptr.h"
#include "ui/page_panel.h"

namespace vt {

class Font;
class Picture;
struct PanelHost;

class BacktestPanel : public PagePanel {
public:
    // Posted to the panel by "Start"; the main loop runs the simulation on its next pass.
    static constexpr int32_t kCommandRun = 4202;

    // Labels, results and buttons of the BACKTEST template (the settings' controls are the
    // kBacktest... ids of backtest_settings.h).
    static constexpr int32_t kGroupTimePeriod = 401;
    static constexpr int32_t kGroupEntry = 402;
    static constexpr int32_t kGroupExit = 403;
    static constexpr int32_t kGroupResults = 404;
    static constexpr int32_t kTitleTimeZone = 405;
    static constexpr int32_t kTitleStocks = 406;
    static constexpr int32_t kTitleModel = 407;
    static constexpr int32_t kLabelFirst = 401;
    static constexpr int32_t kLabelLast = 432;
    static constexpr int32_t kWinners = 126;
    static constexpr int32_t kLosers = 127;
    static constexpr int32_t kTotalGain = 128;
    static constexpr int32_t kAverageGain = 129;
    static constexpr int32_t kStart = 130;
    static constexpr int32_t kDetails = 131;
    static constexpr const char* kStopText = "Stop";

    // host: the tab control that shows the page; services: the engine objects, read when
    // needed; background: the tile painted behind the page and its labels.
    BacktestPanel(Window* host, PanelHost& services, Picture* background);
    ~BacktestPanel() override;

    intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override;
    void DrawItem(Canvas& canvas, const DrawItemRecord& item) override;

    // The settings as last read from (or shown in) the controls.
    const BacktestSettings& settings() const { return settings_; }
    // The settings as the controls hold them now (read when the page is shown), and the
    // settings of the last run brought back.
    const BacktestSettings& currentSettings();
    void restoreSettings(const BacktestSettings& settings);
    // The figures as last repainted.
    const BacktestResults& results() const { return results_; }
    // The trades and figures of the last run.
    const BacktestSimulation& simulation() const { return simulation_; }
    // The last run day by day; empty before the first run.
    const EquityCurve& equityCurve() const { return curve_; }
    // Threads that score ahead during a run (0: one per hardware thread).
    void setThreadCount(int32_t threads) { simulation_.setThreadCount(threads); }

private:
    BacktestControlValues readControls() const;
    void writeControls(const BacktestControlValues& values);
    void showSettings();
    void readSettings();
    void applyExitRule();
    void labelAction(int32_t id);
    void flipCheck(int32_t id);
    void checkOneOf(int32_t chosen, int32_t first, int32_t last);
    void run();
    void repaintResults(const BacktestResults& results);
    void openDetails();
    void drawLabel(Canvas& canvas, const DrawItemRecord& item);
    void drawResult(Canvas& canvas, const DrawItemRecord& item);
    void showDayByDay();

    PanelHost& services_;
    NonnullRefPtr<Font> labelFont_;
    BacktestSettings settings_;
    BacktestResults results_;
    BacktestSimulation simulation_;
    bool running_ = false;
    EquityCurve curve_;
    bool hasCurve_ = false;
};

} // namespace vt
