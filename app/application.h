#pragma once
// The tab control that fills the main window above the status bar: the five pages with their
// panels, and the engine objects they share and it owns (the stock database, the scoring list
// with the market reference series, the screen criteria, the data-feed update).
#include <cstdint>
#include <functional>
#include <string>

#include "app/live_work.h"
#include "core/ref_ptr.h"
#include "database/feed_update.h"
#include "database/stock_database.h"
#include "ui/tab_control.h"
#include "views/panel_host.h"
#include "views/screen_criteria.h"

namespace vt {

class Picture;
class ScoringModel;
class SettingsStore;
class StatusBar;

class Application : public TabControl {
public:
    enum PageIndex : int32_t {
        kStocksPage = 0,
        kScreeningPage = 1,
        kBacktestPage = 2,
        kAnalysisPage = 3,
        kSupportPage = 4,
        kPageCount = 5,
    };
    static constexpr const char* kPageLabels[kPageCount] = {"Stocks", "Screening", "Back-testing",
                                                            "Veltrasco Analysis", "Support"};

    using SavePathChooser = std::function<std::string(const char* defaultName, const char* filterDescription,
                                                      const char* extension)>;

    // owner receives every command the tab control and the panels raise past it; the chooser is
    // what the panels are lent as the save-file dialog.
    Application(Window* owner, StatusBar* status, SettingsStore* settings, Picture* background,
                SavePathChooser chooseSavePath);
    ~Application() override;

    // Commands from the pages and the tab control (401 page shown, 403 tab clicked, ...) go on
    // to the owner.
    intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override;

    // The data-feed update of the start sequence; the window stays live while it waits on the
    // network, and the pages' actions on the data are refused meanwhile.
    FeedUpdateResult updateDataFeed();
    // What the message part shows once the update is over: "Ready." or the update's notice.
    std::string startNotice() const;
    // Long work on the window's thread.
    LiveWork& liveWork() { return live_; }
    DataFeed* feed() const { return feed_.get(); }
    // Line 4 of Info.txt, empty until it was read.
    const TextString& serverVersion() const { return feed_->serverVersion(); }

    PanelHost& services() { return services_; }
    StockDatabase* database() const { return database_.get(); }
    ScoringModel* scoring() const { return scoring_.get(); }
    ScreenCriteria& screenCriteria() { return criteria_; }
    // The panel (or stand-in page) of a page; null outside 0 to 4.
    Window* panelAt(int32_t index) const;
    // Whether the page has its real panel in this build (false for a stand-in).
    static bool hasPanel(int32_t index);

private:
    void wireFeed();

    StatusBar* status_;
    SettingsStore* settings_;
    LiveWork live_;
    ScreenCriteria criteria_{};
    CriteriaScreen screen_{&criteria_};
    NonnullRefPtr<StockDatabase> database_;
    NonnullRefPtr<ScoringModel> scoring_;
    PanelHost services_;
    NonnullRefPtr<DataFeed> feed_;
    RefPtr<Window> panels_[kPageCount];
};

}  // namespace vt
