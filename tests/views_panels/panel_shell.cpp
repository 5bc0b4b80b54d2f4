/*
 * Builds a main-window frame holding the Stocks and Screening panels, and turns lists of closes or
 * a generated market into history images that a StockDatabase adopts. ShellServices holds the
 * database, scoring model and screen and lends them through one PanelHost, which the window hands
 * to both panels. It must outlive the ShellWindow, which reaches back to the database when it
 * closes and again when it is destroyed. Records run from stockRecord through adoptRecords, which
 * packs them into bytes, into the database; entryOf and listedSymbols then read its list.
 */
#include "tests/views_panels/panel_shell.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/status_bar.h"
#include "database/stock_database.h"
#include "database/stock_entry.h"
#include "scoring/scoring_model.h"
#include "tests/database/adopt_image.h"
#include "tools/veltrasco-feed/history_builder.h"
#include "tools/veltrasco-feed/market_generator.h"
#include "ui/canvas.h"
#include "ui/font.h"
#include "ui/layout.h"
#include "ui/page_panel.h"
#include "ui/picture.h"
#include "ui/tab_control.h"
#include "views/screening_panel.h"
#include "views/stocks_panel.h"

namespace vt::testing {

// host.screen and criteriaScreen both point at the one screen member, so criteria set through the
// host are those the database's screen refers to.
ShellServices::ShellServices()
    : database(MakeRef<StockDatabase>()), scoring(MakeRef<ScoringModel>(nullptr)) {
    database->setScreen(&criteriaScreen);
    host.database = database.get();
    host.scoring = scoring.get();
    host.screen = &screen;
}

// The database is reference counted and may be held elsewhere for longer than this object, so it
// must drop its pointer to criteriaScreen before that member goes.
ShellServices::~ShellServices() { database->setScreen(nullptr); }

// The tab pages take the client area above the status bar.
class ShellWindow::ShellLayout : public Layout {
public:
    void Arrange(Window& window) override {
        ShellWindow& shell = static_cast<ShellWindow&>(window);
        const int32_t bar = shell.statusBar_ ? shell.statusBar_->Height() : 0;
        // As the main window: the templates fit the page of the default size.
        const Bounds page = TabControl::PageBoundsFor(kWidth, kHeight - bar);
        // This size comes from the fixed kWidth and kHeight, while the tabs below follow the
        // current window size. Resizing therefore moves the tabs' edges but leaves the designed
        // page size alone.
        PagePanel::SetDesignedPageSize(page.width, page.height);
        if (shell.tabs_) shell.tabs_->SetBounds(0, 0, shell.width(), shell.height() - bar);
    }
};

// Out of line: the members are counted references to classes the header only declares.
ShellWindow::ShellWindow(ShellServices& services) : services_(services) {}

ShellWindow::~ShellWindow() { releaseChildren(); }

// Runs from CanClose and again from the destructor; the second pass merely sets null over null.
// The panels are let go before the tab control they were built on, and the picture they share with
// it goes last.
void ShellWindow::releaseChildren() {
    // The database outlives this window and its status bar.
    services_.database->setProgressSink(nullptr);
    stocks_ = nullptr;
    screening_ = nullptr;
    tabs_ = nullptr;
    statusBar_ = nullptr;
    background_ = nullptr;
}

void ShellWindow::PrepareCreate(WindowDescription& d) {
    d.width = kWidth;
    d.height = kHeight;
    AddStyleFlags(kFramePaintsBackground);
}

void ShellWindow::OnCreateChildren(WindowDescription&) {
    background_ = AdoptRef(new Picture("PANEL"));
    // The layout can be set before any child exists because it checks statusBar_ and tabs_ for
    // null; the Relayout at the end places the finished tabs.
    SetLayout(MakeRef<ShellLayout>().get());

    statusBar_ = AdoptRef(new StatusBar());
    statusBar_->SetFont(MakeRef<Font>("Arial", 0, 9).get());
    AddChild(statusBar_.get());
    statusBar_->ShowBar(true);
    // Filled in before the panels are constructed, since they receive this host.
    services_.host.status = statusBar_.get();
    services_.database->setSettingsStore(services_.host.settings);
    services_.database->setProgressSink(statusBar_.get());

    tabs_ = AdoptRef(new TabControl());
    tabs_->SetBackgroundPicture(background_.get());
    stocks_ = AdoptRef(new StocksPanel(tabs_.get(), services_.host, background_.get()));
    screening_ = AdoptRef(new ScreeningPanel(tabs_.get(), services_.host, background_.get()));
    tabs_->AddTab("Stocks", nullptr, nullptr)->AddChild(stocks_.get());
    tabs_->AddTab("Screening", nullptr, nullptr)->AddChild(screening_.get());
    tabs_->AddTab("Back-testing", nullptr, nullptr);
    tabs_->AddTab("Veltrasco Analysis", nullptr, nullptr);
    tabs_->AddTab("Support", nullptr, nullptr);
    AddChild(tabs_.get());
    Relayout();
}

void ShellWindow::PaintBackground(Canvas& canvas) {
    canvas.setBackgroundPicture(background_.get());
    canvas.fillRect(0, 0, width(), height());
}

bool ShellWindow::CanClose() {
    // The tabs leave the window while tabs_ still refers to them; releaseChildren clears that
    // reference.
    if (tabs_) RemoveChild(tabs_.get(), false);
    services_.host.status = nullptr;
    releaseChildren();
    return true;
}

intptr_t ShellWindow::OnCommand(int32_t, intptr_t, void*) { return 1; }

bool ShellWindow::open() {
    WindowDescription d;
    d.title = "Veltrasco";
    d.x = 20;
    d.y = 20;
    d.flags = WindowDescription::kShown | WindowDescription::kResizable;
    PrepareCreate(d);
    return Create(d);
}

// --- databases ---

feed::FeedRecord stockRecord(const std::string& symbol, const std::string& name, const std::vector<double>& closes,
                             int32_t volume) {
    feed::FeedRecord record;
    record.symbol = symbol;
    record.name = name;
    const int32_t n = static_cast<int32_t>(closes.size());
    for (int32_t i = 0; i < n; ++i) {
        // Weekdays of 2008 running up to 24 October for the newest bar.
        const int32_t daysBack = n - 1 - i;
        // Steps back through 20 days a month and 10 months a year, so dates stay distinct and
        // ascending. The newest bar is 2008-10-24; 25 bars back gives day 24 - 5 = 19, month 9;
        // 200 bars back gives 2007-10-24.
        const int32_t day = 24 - daysBack % 20, month = 10 - (daysBack / 20) % 10, year = 2008 - daysBack / 200;
        feed::FeedBar bar;
        bar.date = (year << 16) | (month << 8) | std::max(day, 1);
        // Prices are kept in hundredths, rounded to the nearest: a close of 10.1 becomes 1010.
        bar.close = static_cast<int32_t>(std::lround(closes[static_cast<size_t>(i)] * 100));
        bar.open = i == 0 ? bar.close : record.bars.back().close;
        bar.high = std::max(bar.open, bar.close) + 20;
        // The floor at zero matters for prices below 20 hundredths, which would otherwise give a
        // negative low.
        bar.low = std::max(0, std::min(bar.open, bar.close) - 20);
        bar.volume = volume + (i % 7) * 1000;
        record.bars.push_back(bar);
    }
    return record;
}

namespace {

bool adoptBytes(StockDatabase& db, const std::vector<uint8_t>& bytes, std::string* error) {
    if (adoptImageBytes(db, bytes)) return true;
    if (error) *error = db.lastError();
    return false;
}

} // namespace

bool adoptRecords(StockDatabase& db, const std::vector<feed::FeedRecord>& records, std::string* error) {
    // Sorts a copy, so the caller's records keep their order.
    std::vector<feed::FeedRecord> sorted = records;
    feed::sortRecords(sorted);
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!feed::buildHistoryImage(sorted, bytes, reason)) {
        if (error) *error = reason;
        return false;
    }
    return adoptBytes(db, bytes, error);
}

bool adoptGeneratedMarket(StockDatabase& db, int32_t stocks, int32_t bars, uint64_t seed) {
    feed::MarketOptions options;
    options.stocks = stocks;
    options.bars = bars;
    options.seed = seed;
    std::vector<uint8_t> bytes;
    std::string error;
    // Both kinds of failure come back as a plain false; the generator's reason is dropped.
    return feed::generateMarketImage(options, bytes, error) && adoptBytes(db, bytes, nullptr);
}

// Compares the whole symbol, case included, and returns the first match in list order. The
// database's list must exist.
StockEntry* entryOf(StockDatabase& db, const char* symbol) {
    for (BaseObject* item : *db.entries()) {
        StockEntry* entry = static_cast<StockEntry*>(item);
        if (std::strcmp(entry->symbol, symbol) == 0) return entry;
    }
    return nullptr;
}

std::vector<std::string> listedSymbols(StockDatabase& db) {
    std::vector<std::string> out;
    for (BaseObject* item : *db.entries()) out.emplace_back(static_cast<StockEntry*>(item)->symbol);
    return out;
}

} // namespace vt::testing
