#pragma once
// A stand-in for the application shell around the market-view panels: a frame of the main
// window's size with the status bar at the bottom and a tab control of the five pages above
// it, the Stocks and Screening panels on the first two. It lends the panels what the
// Application lends them, and builds small databases in memory.
#include <cstdint>
#include <string>
#include <vector>

#include "core/ref_ptr.h"
#include "tools/veltrasco-feed/feed_record.h"
#include "ui/frame_window.h"
#include "views/panel_host.h"
#include "views/screen_criteria.h"

namespace vt {

class Picture;
class ScoringModel;
class ScreeningPanel;
class StatusBar;
class StockDatabase;
class StockEntry;
class StocksPanel;
class TabControl;

namespace testing {

// What the Application owns for its panels, wired as it wires them.
struct ShellServices {
    ShellServices();
    ~ShellServices();
    ScreenCriteria screen;
    CriteriaScreen criteriaScreen{&screen};
    RefPtr<StockDatabase> database;
    RefPtr<ScoringModel> scoring;
    PanelHost host;
};

class ShellWindow : public FrameWindow {
public:
    static constexpr int32_t kWidth = 830;
    static constexpr int32_t kHeight = 658;

    explicit ShellWindow(ShellServices& services);
    ~ShellWindow() override;

    void PrepareCreate(WindowDescription& description) override;
    void OnCreateChildren(WindowDescription& description) override;
    void PaintBackground(Canvas& canvas) override;
    bool CanClose() override;
    intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override;

    // Creates and shows the window; false when it cannot be made.
    bool open();

    TabControl* tabs() const { return tabs_.get(); }
    StocksPanel* stocks() const { return stocks_.get(); }
    ScreeningPanel* screening() const { return screening_.get(); }
    StatusBar* statusBar() const { return statusBar_.get(); }

private:
    class ShellLayout;
    void releaseChildren();

    ShellServices& services_;
    RefPtr<Picture> background_;
    RefPtr<StatusBar> statusBar_;
    RefPtr<TabControl> tabs_;
    RefPtr<StocksPanel> stocks_;
    RefPtr<ScreeningPanel> screening_;
};

// A stock's history, oldest first, from its closes: each day opens at the previous close
// (the first at its own close), with highs and lows a little around, and volume given.
feed::FeedRecord stockRecord(const std::string& symbol, const std::string& name, const std::vector<double>& closes,
                             int32_t volume = 100000);
// Adopts the packed records; false (with the reason in error) when they cannot be packed
// or the image is refused.
bool adoptRecords(StockDatabase& db, const std::vector<feed::FeedRecord>& records, std::string* error = nullptr);
// Adopts a generated market of that many stocks and bars.
bool adoptGeneratedMarket(StockDatabase& db, int32_t stocks, int32_t bars, uint64_t seed);
// The entry of a symbol in the list, or null.
StockEntry* entryOf(StockDatabase& db, const char* symbol);
// The symbols of the list, in its order.
std::vector<std::string> listedSymbols(StockDatabase& db);

} // namespace testing
} // namespace vt
