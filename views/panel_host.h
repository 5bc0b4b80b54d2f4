#pragma once
// What the application lends its panels: the shared engine objects and a few calls back into
// the shell. Panels never include app/, so everything they need from the shell comes through
// here. Filled by the Application; each panel reads what it needs when it is constructed or
// later, never owns what it points to.
#include <functional>
#include <string>

namespace vt {

class StockDatabase;
class ScoringModel;
class SettingsStore;
class ProgressSink;
struct ScreenCriteria;

struct PanelHost {
    // Owned by the Application, made and wired (settings, status line, screen) before any
    // panel; a panel that keeps it takes a reference.
    StockDatabase* database = nullptr;
    // The scoring list and the two _SPX reference series; owned by the Application.
    ScoringModel* scoring = nullptr;
    // The screener's criteria, all off at start; owned by the Application.
    ScreenCriteria* screen = nullptr;
    // The program's settings store; owned by the application context.
    SettingsStore* settings = nullptr;
    // The status bar.
    ProgressSink* status = nullptr;

    // Installed by the Stocks panel: repaint its list after scores changed, and the refresh
    // after a data load (downloaded tells whether the database image was replaced).
    std::function<void()> repaintStockList;
    std::function<void(bool downloaded)> refreshAfterDataLoad;

    // Installed by the shell: the save-file dialog. Returns the chosen path, or an empty text
    // when the user cancelled. filterDescription/extension as ".CSV file" / ".csv".
    std::function<std::string(const char* defaultName, const char* filterDescription, const char* extension)>
        chooseSavePath;

    // Installed by the shell for long work on the window's thread. busyReason: null when the
    // data may be used and a long job may start, else the text to show instead.
    // beginLongWork: false when another job runs; endLongWork after it. keepGoing, called now
    // and then by the work, keeps the window live; false when the work is to stop (Esc, the
    // Stop button, the program ending). requestStop: the Stop button.
    std::function<const char*()> busyReason;
    std::function<bool()> beginLongWork;
    std::function<void()> endLongWork;
    std::function<bool()> keepGoing;
    std::function<void()> requestStop;
};

}  // namespace vt
