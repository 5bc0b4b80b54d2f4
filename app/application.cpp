#include "app/application.h"

#include "app/page_factory.h"
#include "app/status_bar.h"
#include "app/support_panel.h"
#include "database/stock_database.h"
#include "io/settings_store.h"
#include "scoring/scoring_model.h"
#include "scoring/scoring_pass.h"
#include "ui/picture.h"

namespace vt {

Application::Application(Window* owner, StatusBar* status, SettingsStore* settings, Picture* background,
                         SavePathChooser chooseSavePath)
    : status_(status), settings_(settings), scoring_(new ScoringModel(settings)) {
    SetOwner(owner);
    SetBackgroundPicture(background);

    services_.scoring = scoring_;
    services_.screen = &criteria_;
    services_.settings = settings;
    services_.status = status;
    services_.chooseSavePath = std::move(chooseSavePath);
    services_.busyReason = [this] { return live_.busyReason(); };
    services_.beginLongWork = [this] {
        if (live_.begin(LiveWork::Job::Other)) return true;
        const char* why = live_.busyReason();
        status_->SetMessage(why ? why : LiveWork::kBusyText);
        return false;
    };
    services_.endLongWork = [this] { live_.end(); };
    services_.keepGoing = [this] { return live_.keepGoing(); };
    services_.requestStop = [this] { live_.requestStop(); };
    if (settings) settings->setFlushFailureHandler([this](const std::string& reason) {
        status_->SetMessage((std::string(SettingsStore::kSaveFailedText) + reason).c_str());
    });

    // The Stocks panel first: it makes the stock database the others work on.
    panels_[kStocksPage] = makeStocksPanel(this, services_, background);
    if (!services_.database) {
        ownDatabase_ = new StockDatabase();
        services_.database = ownDatabase_;
    }
    StockDatabase* db = services_.database;
    db->setSettingsStore(settings);
    db->setProgressSink(status);
    db->setScreen(&screen_);

    feed_ = new DataFeed(settings, db, status);
    wireFeed();

    panels_[kScreeningPage] = makeScreeningPanel(this, services_, background);
    panels_[kBacktestPage] = makeBacktestPanel(this, services_, background);
    panels_[kAnalysisPage] = makeAnalysisPanel(this, services_, background);
    SupportPanel* support = new SupportPanel(this, settings, background);
    support->setStatus(status);
    panels_[kSupportPage] = support;

    for (int32_t i = 0; i < kPageCount; ++i) AddTab(kPageLabels[i], nullptr, nullptr)->AddChild(panels_[i]);
}

Application::~Application() {
    // The panels go, the last made first, while the shared objects they were lent still exist;
    // the feed goes before the Stocks panel takes the database with it.
    for (int32_t i = kPageCount - 1; i >= 0; --i) {
        if (!panels_[i]) continue;
        if (Window* page = panels_[i]->parent()) page->RemoveChild(panels_[i], false);
        if (i == kStocksPage) Release(feed_);
        Release(panels_[i]);
    }
    services_ = PanelHost{};
    if (settings_) settings_->setFlushFailureHandler({});
    Release(feed_);
    Release(ownDatabase_);
    Release(scoring_);
}

void Application::wireFeed() {
    DataFeedHooks hooks;
    hooks.loadMarketSeries = [this] {
        // The transfers are over: what follows is not stopped by the Stop button.
        status_->setStopHandler({});
        scoring_->rebuildReferenceSeries(*services_.database);
    };
    // At the start only the program's end stops the scoring pass: a half-scored file is never saved.
    hooks.computeScores = [this] {
        (void)computeAllScores(*services_.database, *scoring_, status_, [this] { return live_.keepGoingUnlessQuitting(); });
    };
    hooks.waitForNetwork = [this] { return live_.waitStep(); };
    hooks.quitting = [] { return LiveWork::quitting(); };
    hooks.repaintStockList = [this] {
        if (services_.repaintStockList) services_.repaintStockList();
    };
    hooks.refreshAfterLoad = [this](bool downloaded) {
        if (services_.refreshAfterDataLoad) services_.refreshAfterDataLoad(downloaded);
    };
    feed_->setHooks(std::move(hooks));
    // Another program's History.bin is scored again rather than written over.
    services_.database->setRescoreHook([this] {
        scoring_->rebuildReferenceSeries(*services_.database);
        computeAllScores(*services_.database, *scoring_, status_);
        if (services_.repaintStockList) services_.repaintStockList();
    });
}

FeedUpdateResult Application::updateDataFeed() {
    if (!live_.begin(LiveWork::Job::DataUpdate)) return FeedUpdateResult::Stopped;
    // The download's progress display has a Stop button that does what Esc does.
    status_->setStopHandler([this] { live_.requestStop(); });
    const FeedUpdateResult result = feed_->updateDataFeed();
    status_->setStopHandler({});
    live_.end();
    return result;
}

std::string Application::startNotice() const {
    const std::string& notice = feed_->notice();
    return notice.empty() ? std::string("Ready.") : notice;
}

intptr_t Application::OnCommand(int32_t command, intptr_t argument, void* source) {
    // The data listener's command 156 never comes here: the feed listens to its own session.
    return Window::OnCommand(command, argument, source);
}

Window* Application::panelAt(int32_t index) const {
    return index >= 0 && index < kPageCount ? panels_[index] : nullptr;
}

bool Application::hasPanel(int32_t index) {
    return index >= 0 && index < kPageCount;
}

}  // namespace vt
