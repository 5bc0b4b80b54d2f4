/*
 * Lets the user set up a back-test, runs it and shows the figures. Settings live in settings_ and
 * are copied to the controls when the dialog is created and back again before a run, on closing or
 * when asked for. Start only posts a command; run then checks the input, claims the long-work slot
 * and drives simulation_, which calls repaintResults as its figures change. Painting reads the
 * copies in results_ and curve_, not the simulation itself, so these must be updated before a
 * control is invalidated.
 */
#include "backtest/backtest_panel.h"

#include <iterator>
#include <string>

#include "backtest/details_dialog.h"
#include "backtest/equity_chart_panel.h"
#include "backtest/trade_details.h"
#include "core/object_list.h"
#include "core/progress_sink.h"
#include "core/text_string.h"
#include "ui/app_context.h"
#include "ui/canvas.h"
#include "ui/font.h"
#include "ui/typed_input.h"
#include "views/panel_host.h"

namespace vt {

namespace {

// The check box or radio button that a label stands for, and whether clicking the label
// flips it (check boxes) or selects it within its group (radio buttons).
struct LabelAction {
    int32_t label;
    int32_t control;
    int32_t groupFirst; // 0 for a check box that flips
    // Inclusive. checkOneOf writes to each id from groupFirst to here, so a group needs
    // consecutive ids with no foreign control between them.
    int32_t groupLast;
};

// Clicking label 409, for example, selects the 90-day button and clears the rest of its range,
// while 411 just flips the price-above box. A label needs one row only, as the search stops at the
// first match.
constexpr LabelAction kLabelActions[] = {
    {408, kBacktestLast30Days, kBacktestLast30Days, kBacktestLast6Months},
    {409, kBacktestLast90Days, kBacktestLast30Days, kBacktestLast6Months},
    {410, kBacktestLast6Months, kBacktestLast30Days, kBacktestLast6Months},
    {411, kBacktestPriceAboveCheck, 0, 0},
    {412, kBacktestPriceBelowCheck, 0, 0},
    {413, kBacktestVolumeAboveCheck, 0, 0},
    {414, kBacktestShortTermModel, kBacktestShortTermModel, kBacktestLongTermModel},
    {415, kBacktestLongTermModel, kBacktestShortTermModel, kBacktestLongTermModel},
    {422, kBacktestSellAtGainRadio, kBacktestSellAtGainRadio, kBacktestHoldRadio},
    {423, kBacktestTrailingStopRadio, kBacktestSellAtGainRadio, kBacktestHoldRadio},
    {424, kBacktestHoldRadio, kBacktestSellAtGainRadio, kBacktestHoldRadio},
    {425, kBacktestStopLossCheck, 0, 0},
    {426, kBacktestSellMarketScoreCheck, 0, 0},
    {427, kBacktestSellStockScoreCheck, 0, 0},
    {432, kBacktestPreSortCheck, 0, 0},
};

} // namespace

BacktestPanel::BacktestPanel(Window* host, PanelHost& services, Picture* background)
    : services_(services), labelFont_(MakeRef<Font>("MS Sans Serif", 0, 8)) {
    Setup(host, "BACKTEST", nullptr);
    SetBackgroundPicture(background);
    // The callback holds a bare pointer to this panel, which works because the simulation is the
    // panel's own member.
    simulation_.setRepaint([this](const BacktestResults& r) { repaintResults(r); });
}

BacktestPanel::~BacktestPanel() = default;

// --- controls and settings ---

BacktestControlValues BacktestPanel::readControls() const {
    // A plain snapshot with the numbers still as typed text; turning them into settings is left to
    // readBacktestSettings.
    BacktestControlValues v;
    // Any value other than 1 reads as not checked.
    auto checked = [this](int32_t id) { return GetValue(id) == 1; };
    v.last30Days = checked(kBacktestLast30Days);
    v.last90Days = checked(kBacktestLast90Days);
    v.last6Months = checked(kBacktestLast6Months);
    v.priceBelow = checked(kBacktestPriceBelowCheck);
    v.priceAbove = checked(kBacktestPriceAboveCheck);
    v.volumeAbove = checked(kBacktestVolumeAboveCheck);
    v.shortTermModel = checked(kBacktestShortTermModel);
    v.longTermModel = checked(kBacktestLongTermModel);
    v.sellAtGain = checked(kBacktestSellAtGainRadio);
    v.trailingStop = checked(kBacktestTrailingStopRadio);
    v.hold = checked(kBacktestHoldRadio);
    v.stopLoss = checked(kBacktestStopLossCheck);
    v.sellMarketScore = checked(kBacktestSellMarketScoreCheck);
    v.sellStockScore = checked(kBacktestSellStockScoreCheck);
    v.preSort = checked(kBacktestPreSortCheck);
    v.priceAboveText = GetString(kBacktestPriceAboveEdit);
    v.priceBelowText = GetString(kBacktestPriceBelowEdit);
    v.volumeAboveText = GetString(kBacktestVolumeAboveEdit);
    v.maxPortfolioText = GetString(kBacktestMaxPortfolioEdit);
    v.stockScoreMinText = GetString(kBacktestStockScoreEdit);
    v.marketScoreMinText = GetString(kBacktestMarketScoreEdit);
    v.sellAtGainText = GetString(kBacktestSellAtGainEdit);
    v.trailingStopText = GetString(kBacktestTrailingStopEdit);
    v.stopLossText = GetString(kBacktestStopLossEdit);
    v.sellMarketScoreText = GetString(kBacktestSellMarketScoreEdit);
    v.sellStockScoreText = GetString(kBacktestSellStockScoreEdit);
    // The enabled states travel with the values because the exit rule changes them as well as the
    // checks.
    v.trailingStopEnabled = platform::IsWindowEnabled(ControlHandle(kBacktestTrailingStopRadio));
    v.stopLossEnabled = platform::IsWindowEnabled(ControlHandle(kBacktestStopLossCheck));
    return v;
}

// The counterpart of readControls. It writes the values as given and applies no exit rule, so a
// caller that needs the rule calls applyExitRule afterwards.
void BacktestPanel::writeControls(const BacktestControlValues& v) {
    auto check = [this](int32_t id, bool on) { SetValue(id, on ? 1 : 0); };
    check(kBacktestLast30Days, v.last30Days);
    check(kBacktestLast90Days, v.last90Days);
    check(kBacktestLast6Months, v.last6Months);
    check(kBacktestPriceBelowCheck, v.priceBelow);
    check(kBacktestPriceAboveCheck, v.priceAbove);
    check(kBacktestVolumeAboveCheck, v.volumeAbove);
    check(kBacktestShortTermModel, v.shortTermModel);
    check(kBacktestLongTermModel, v.longTermModel);
    check(kBacktestSellAtGainRadio, v.sellAtGain);
    check(kBacktestTrailingStopRadio, v.trailingStop);
    check(kBacktestHoldRadio, v.hold);
    check(kBacktestStopLossCheck, v.stopLoss);
    check(kBacktestSellMarketScoreCheck, v.sellMarketScore);
    check(kBacktestSellStockScoreCheck, v.sellStockScore);
    check(kBacktestPreSortCheck, v.preSort);
    // An edit whose option is off keeps the template's empty text.
    auto text = [this](int32_t id, const std::string& t) {
        if (!t.empty()) SetText(id, t.c_str());
    };
    text(kBacktestPriceAboveEdit, v.priceAboveText);
    text(kBacktestPriceBelowEdit, v.priceBelowText);
    text(kBacktestVolumeAboveEdit, v.volumeAboveText);
    text(kBacktestMaxPortfolioEdit, v.maxPortfolioText);
    text(kBacktestStockScoreEdit, v.stockScoreMinText);
    text(kBacktestMarketScoreEdit, v.marketScoreMinText);
    text(kBacktestSellAtGainEdit, v.sellAtGainText);
    text(kBacktestTrailingStopEdit, v.trailingStopText);
    text(kBacktestStopLossEdit, v.stopLossText);
    text(kBacktestSellMarketScoreEdit, v.sellMarketScoreText);
    text(kBacktestSellStockScoreEdit, v.sellStockScoreText);
    Enable(kBacktestTrailingStopRadio, v.trailingStopEnabled);
    Enable(kBacktestStopLossCheck, v.stopLossEnabled);
}

void BacktestPanel::showSettings() { writeControls(showBacktestSettings(settings_)); }

void BacktestPanel::readSettings() { settings_ = readBacktestSettings(readControls()); }

// While the dialog exists its controls may be newer than settings_, so they are read first;
// without one the stored settings are the answer. The reference is to the member itself, so a
// later read or restore changes what the caller sees.
const BacktestSettings& BacktestPanel::currentSettings() {
    if (platform::IsWindow(dialog())) readSettings();
    return settings_;
}

// Works without a dialog too: the settings are kept, and the created event shows them later.
void BacktestPanel::restoreSettings(const BacktestSettings& settings) {
    settings_ = settings;
    if (platform::IsWindow(dialog())) showSettings();
}

// Reads all the controls but writes back only the three checks and two enabled states listed here,
// so the edits are not rewritten after each click while the user is filling them in.
void BacktestPanel::applyExitRule() {
    BacktestControlValues v = readControls();
    applyExitControlsRule(v);
    SetValue(kBacktestTrailingStopRadio, v.trailingStop ? 1 : 0);
    SetValue(kBacktestHoldRadio, v.hold ? 1 : 0);
    SetValue(kBacktestStopLossCheck, v.stopLoss ? 1 : 0);
    Enable(kBacktestTrailingStopRadio, v.trailingStopEnabled);
    Enable(kBacktestStopLossCheck, v.stopLossEnabled);
}

// A value other than 1 counts as off and becomes 1.
void BacktestPanel::flipCheck(int32_t id) { SetValue(id, GetValue(id) == 1 ? 0 : 1); }

// Clears and sets in a single pass: with ids 5 to 7 and 6 chosen, the values written are 0, 1, 0.
void BacktestPanel::checkOneOf(int32_t chosen, int32_t first, int32_t last) {
    for (int32_t id = first; id <= last; ++id) SetValue(id, id == chosen ? 1 : 0);
}

// An id without a row in the table has no effect, so OnCommand can pass on clicks from other
// controls without sorting them first.
void BacktestPanel::labelAction(int32_t id) {
    for (const LabelAction& a : kLabelActions) {
        if (a.label != id) continue;
        if (a.groupFirst == 0) flipCheck(a.control);
        else checkOneOf(a.control, a.groupFirst, a.groupLast);
        return;
    }
}

// --- events ---

intptr_t BacktestPanel::OnCommand(int32_t command, intptr_t argument, void* source) {
    switch (command) {
        case kEventCreated:
            // The settings must reach the controls before applyExitRule, which works from what the
            // controls show.
            showSettings();
            // The simulation keeps its results while no dialog is shown, so trades from an earlier
            // run can be looked at again.
            Enable(kDetails, simulation_.results().tradesOpened > 0);
            applyExitRule();
            showDayByDay();
            return 1;
        // Keeps the user's entries: once the window is gone, currentSettings can answer only from
        // settings_.
        case kEventClosing: readSettings(); return 1;
        case kEventCommand: {
            const int32_t id = static_cast<int32_t>(argument);
            if (id == kStart) {
                // Posted, not called, so that the click is finished before the long run begins.
                // During a run the same button posts the same command, which run then takes as a
                // request to stop.
                AppContext::Get().PostCommand(this, kCommandRun);
            } else if (id == kDetails) {
                openDetails();
            } else {
                labelAction(id);
                // Applied after clicks on the buttons themselves as well as on their labels, since
                // either may change the exit choice.
                applyExitRule();
            }
            return 1;
        }
        case kCommandRun: run(); return 1;
        default:
            // The host hears nothing of the dialog's own events.
            if (IsPanelEvent(command)) return 1;
            return Panel::OnCommand(command, argument, source);
    }
}

// --- the run ---

namespace {

// A double holds this whole number exactly, so the limit is not rounded.
constexpr double kInt32Max = 2147483647.0;
// Score minimums may be negative, and so may the gain to sell at (a sale on the next day
// whatever the price); the other values count up from 0, the portfolio from 1.
const CheckedEdit kBacktestEdits[] = {
    {kBacktestPriceAboveEdit, kBacktestPriceAboveCheck, {"Price above", 0, 1e15}},
    {kBacktestPriceBelowEdit, kBacktestPriceBelowCheck, {"Price below", 0, 1e15}},
    {kBacktestVolumeAboveEdit, kBacktestVolumeAboveCheck, {"Volume above", 0, kInt32Max}},
    {kBacktestMaxPortfolioEdit, 0, {"Maximum portfolio size", 1, kInt32Max}},
    {kBacktestStockScoreEdit, 0, {"Minimum stock score", -kInt32Max, kInt32Max}},
    {kBacktestMarketScoreEdit, 0, {"Minimum market score", -kInt32Max, kInt32Max}},
    {kBacktestSellAtGainEdit, kBacktestSellAtGainRadio, {"Sell at a gain of (percent)", -kInt32Max, kInt32Max}},
    {kBacktestTrailingStopEdit, kBacktestTrailingStopRadio, {"Trailing stop (percent)", 0, kInt32Max}},
    {kBacktestStopLossEdit, kBacktestStopLossCheck, {"Stop loss (percent)", 0, kInt32Max}},
    {kBacktestSellMarketScoreEdit, kBacktestSellMarketScoreCheck, {"Sell below market score", -kInt32Max, kInt32Max}},
    {kBacktestSellStockScoreEdit, kBacktestSellStockScoreCheck, {"Sell below stock score", -kInt32Max, kInt32Max}},
};

}  // namespace

// The tests that can refuse a run come first, and claiming the long-work slot is the last of them.
// No early return can therefore leave the slot taken or the button reading "Stop".
void BacktestPanel::run() {
    // Reached when a second run command is delivered while the first call is still at work further
    // down the stack.
    if (running_) {
        // Start reads "Stop" while the run goes on.
        if (services_.requestStop) services_.requestStop();
        return;
    }
    // Null means that nothing else is in the way; otherwise the text is the reason to show.
    const char* busy = services_.busyReason ? services_.busyReason() : nullptr;
    if (busy) {
        if (services_.status) services_.status->SetMessage(busy);
        return;
    }
    if (platform::IsWindow(dialog())) {
        // Checked before the settings are read, so refused input leaves settings_ as it was.
        // Without a dialog there is nothing typed and the stored settings are used.
        if (!checkTypedEdits(*this, kBacktestEdits, std::size(kBacktestEdits))) return;
        readSettings();
    }
    StockDatabase* db = services_.database;
    ScoringModel* model = services_.scoring;
    if (!db || !model) return;
    // A hook that is not set counts as permission. From here on the end hook has to be called,
    // which the straight path below does.
    if (services_.beginLongWork && !services_.beginLongWork()) return;
    running_ = true;
    // Saved first, because the next line overwrites the caption that is put back after the run.
    const std::string label = GetString(kStart);
    SetText(kStart, kStopText);
    simulation_.setProgressSink(services_.status);
    simulation_.setStopCheck(services_.keepGoing);
    // Returns only when the run is over, whether it was completed or stopped; both cases take the
    // same path from here and show the figures reached.
    curve_ = runWithEquityCurve(simulation_, settings_, *db, *model);
    // Set before showDayByDay, which uses it to choose between showing and hiding.
    hasCurve_ = true;
    // Drops the host's check, so that it is not asked again outside a run.
    simulation_.setStopCheck({});
    SetText(kStart, label.c_str());
    // Cleared before the end hook, so the panel already counts as idle if the hook leads back to
    // it.
    running_ = false;
    if (services_.endLongWork) services_.endLongWork();
    showDayByDay();
    // Repeated once the run is over so that the final figures are on screen even if the last
    // change was not reported.
    repaintResults(simulation_.results());
    Enable(kDetails, simulation_.results().tradesOpened != 0);
}

// After every change of the figures: repaint the four results and let pending paint messages
// (and nothing else) through, so the numbers move on screen while input waits.
void BacktestPanel::repaintResults(const BacktestResults& results) {
    // Stored before the window test, so a run without a dialog still leaves its figures for a
    // later painting.
    results_ = results;
    if (!platform::IsWindow(dialog())) return;
    // The four result ids are consecutive from kWinners to kAverageGain; one placed between them
    // would be repainted as well.
    for (int32_t id = kWinners; id <= kAverageGain; ++id) InvalidateControl(id);
    // Invalidating only marks the controls, and the run holds up the message loop, so the painting
    // has to be let through here.
    AppContext::Get().PumpPaint();
}

// The chart and the four further figures stay hidden until there is a run to show.
void BacktestPanel::showDayByDay() {
    if (!platform::IsWindow(dialog())) return;
    for (int32_t id : {kEquityChart, 134, 135, 136, 137, 433, 434, 435, 436}) {
        // The same loop hides and shows, depending on hasCurve_, so calling it again at any time
        // is harmless.
        platform::ShowWindow(ControlHandle(id), hasCurve_);
        if (hasCurve_) InvalidateControl(id);
    }
}

void BacktestPanel::openDetails() {
    // Open and closed trades go into one new list, whose reference is taken over here. It stays
    // alive until the modal dialog has returned.
    const RefPtr<ObjectList> trades =
        AdoptRef(buildDetailsList(simulation_.openPositions(), simulation_.closedTrades()));
    // The share of each trade is that of the run the trades come from, so that the Total column
    // ends at the total portfolio gain shown beside the button.
    const auto details = MakeRef<BacktestDetailsDialog>(this, trades.get(), simulation_.maxPortfolio());
    // Must come before RunModal, which does not return until the dialog is closed.
    details->setExport(services_.chooseSavePath, services_.status);
    details->RunModal();
}

// --- painting ---

void BacktestPanel::DrawItem(Canvas& canvas, const DrawItemRecord& item) {
    // The first matching range wins. An item outside all of them still gets its background, so
    // nothing stale stays on screen.
    if (item.controlId >= kLabelFirst && item.controlId <= kLabelLast) drawLabel(canvas, item);
    else if (item.controlId >= kWinners && item.controlId <= kAverageGain) drawResult(canvas, item);
    else if (isDayByDayControl(item.controlId)) drawDayByDay(canvas, item, curve_, labelFont_.get());
    else canvas.fillRect(item.x, item.y, item.width, item.height);
}

void BacktestPanel::drawLabel(Canvas& canvas, const DrawItemRecord& item) {
    canvas.fillRect(item.x, item.y, item.width, item.height);
    const std::string text = GetString(item.controlId);  // the caption in the template
    if (text.empty()) return;
    canvas.setFont(labelFont_.get());
    canvas.setTextColour(0x000000);
    // Titles wrap from the top of their rectangle. Other labels are one line on a baseline 3
    // pixels above the bottom: y 40 and height 16 put it at 53.
    if (item.controlId >= kTitleTimeZone && item.controlId <= kTitleModel) {
        CanvasRect r{item.x, item.y, item.width, item.height};
        canvas.drawWrappedText(text, r, 0, 0, false);
    } else {
        DrawMnemonicText(canvas, text, item.x, item.y + item.height - 3, 0x000000);  // '&' marks the mnemonic
    }
}

void BacktestPanel::drawResult(Canvas& canvas, const DrawItemRecord& item) {
    // Erases the previous number, which could otherwise show beside a shorter new one.
    canvas.fillRect(item.x, item.y, item.width, item.height);
    TextString text;
    // DrawItem sends only ids from kWinners to kAverageGain here, so the default case stands for
    // the average gain. A result added to that range needs its own case.
    switch (item.controlId) {
        case kWinners: text.AppendInt(results_.winners); break;
        case kLosers: text.AppendInt(results_.losers); break;
        case kTotalGain: text.AppendReal(results_.totalPortfolioGain, 2); break;
        default: text.AppendReal(results_.averageGain, 2); break;
    }
    canvas.setFont(labelFont_.get());
    canvas.setTextColour(0x000000);
    canvas.drawText(text.data(), item.x, item.y + item.height - 3);
}

} // namespace vt
