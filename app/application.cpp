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
    : status_(status),
      settings_(settings),
      database_(MakeRef<StockDatabase>()),
      scoring_(MakeRef<ScoringModel>(settings)),
      feed_(MakeRef<DataFeed>(settings, database_.get(), status)) {
    SetOwner(owner);
    SetBackgroundPicture(background);

    database_->setSettingsStore(settings);
    database_->setProgressSink(status);
    database_->setScreen(&screen_);

    services_.database = database_.get();
    services_.scoring = scoring_.get();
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
    wireFeed();

    panels_[kStocksPage] = AdoptRef(makeStocksPanel(this, services_, background));
    panels_[kScreeningPage] = AdoptRef(makeScreeningPanel(this, services_, background));
    panels_[kBacktestPage] = AdoptRef(makeBacktestPanel(this, services_, background));
    panels_[kAnalysisPage] = AdoptRef(makeAnalysisPanel(this, services_, background));
    const NonnullRefPtr<SupportPanel> support = MakeRef<SupportPanel>(this, settings, background);
    support->setStatus(status);
    panels_[kSupportPage] = support;

    for (int32_t i = 0; i < kPageCount; ++i) AddTab(kPageLabels[i], nullptr, nullptr)->AddChild(panels_[i].get());
}

Application::~Application() {
    // The panels go now, while what they were lent still exists, rather than with the tabs.
    for (int32_t i = kPageCount - 1; i >= 0; --i) {
        if (!panels_[i]) continue;
        if (Window* page = panels_[i]->parent()) page->RemoveChild(panels_[i].get(), false);
        panels_[i] = nullptr;
    }
    services_ = PanelHost{};
    if (settings_) settings_->setFlushFailureHandler({});
    // Whoever still holds the database must not reach this object's screen or hooks.
    database_->setScreen(nullptr);
    database_->setRescoreHook({});
    database_->setProgressSink(nullptr);
}

void Application::wireFeed() {
    DataFeedHooks hooks;
    hooks.loadMarketSeries = [this] {
        // The transfers are over: what follows is not stopped by the Stop button.
        status_->setStopHandler({});
        scoring_->rebuildReferenceSeries(*database_);
    };
    // At the start only the program's end stops the scoring pass: a half-scored file is never saved.
    hooks.computeScores = [this] {
        (void)computeAllScores(*database_, *scoring_, status_, [this] { return live_.keepGoingUnlessQuitting(); });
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
    database_->setRescoreHook([this] {
        scoring_->rebuildReferenceSeries(*database_);
        computeAllScores(*database_, *scoring_, status_);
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
    return index >= 0 && index < kPageCount ? panels_[index].get() : nullptr;
}

bool Application::hasPanel(int32_t index) {
    return index >= 0 && index < kPageCount;
}

}  // namespace vt
