#pragma once
// "Back-testing Details": a modal dialog listing the trades of the last back-test, one row
// per trade in the order it is given, with the running Total of the portfolio's gain. It only
// shows what it was opened with; its Close button (the default button) and Escape end it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ref_ptr.h"
#include "ui/panel.h"

namespace vt {

class Font;
class ObjectList;
class ProgressSink;

class BacktestDetailsDialog : public Panel {
public:
    static constexpr int32_t kTitleFirst = 401; // seven titles, 401 to 407
    static constexpr int32_t kTradeList = 110;
    static constexpr int32_t kClose = 1;
    static constexpr int32_t kRowHeight = 16;
    static constexpr int32_t kExport = 120;
    static constexpr const char* kExportFileName = "Trades.csv";

    // The save dialog: the chosen path, or "" when cancelled.
    using SavePathChooser =
        std::function<std::string(const char* defaultName, const char* filterDescription, const char* extension)>;

    // Called once the dialog's window is made and its controls are filled, before it shows;
    // automation (tests, screenshots) ends the dialog from here by posting a command to it.
    using OpenHook = std::function<void(BacktestDetailsDialog& dialog)>;
    static void SetOpenHook(OpenHook hook);

    // trades: BacktestTrade objects in the order to list them (a reference is held until the
    // dialog goes); maxPortfolio: each trade's share of the capital is 1 / this (below 1
    // counts as 1). host: the window the dialog is owned by.
    BacktestDetailsDialog(Window* host, ObjectList* trades, int32_t maxPortfolio);
    ~BacktestDetailsDialog() override;

    intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override;
    void DrawItem(Canvas& canvas, const DrawItemRecord& item) override;
    void MeasureItem(int32_t controlId, int32_t& height) override;

    // "Export..." asks chooser for a file and writes the rows there as CSV; a failure goes to
    // status (may be null). Without a chooser the button does nothing.
    void setExport(SavePathChooser chooser, ProgressSink* status) {
        chooseSavePath_ = std::move(chooser);
        status_ = status;
    }
    // Writes the CSV to the path the chooser gives; false when cancelled or not written.
    bool exportTrades();

    const ObjectList& trades() const { return *trades_; }
    int32_t maxPortfolio() const { return maxPortfolio_; }
    // Row i's Total.
    const std::vector<double>& totals() const { return totals_; }

private:
    void layOutTitles();
    void drawTitle(Canvas& canvas, const DrawItemRecord& item);
    void drawRow(Canvas& canvas, const DrawItemRecord& item);

    NonnullRefPtr<ObjectList> trades_;
    int32_t maxPortfolio_ = 1;
    std::vector<double> totals_;
    NonnullRefPtr<Font> titleFont_;
    NonnullRefPtr<Font> rowFont_;
    // Left edge of each column in the list's own coordinates, from the titles' places.
    double columnLeft_[7] = {};
    SavePathChooser chooseSavePath_;
    ProgressSink* status_ = nullptr;
};

} // namespace vt
