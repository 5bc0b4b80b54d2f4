/*
 * Builds and tears down the world a page test runs in: a scratch folder, a registry inside it, a
 * settings store, and a frame holding the tab control. SetUp redirects the configuration before it
 * opens the store, because the store must land in the scratch registry. loadMarket generates an
 * image and hands it to useImage, which replaces the database and the model and then points
 * services_ at both. Panels reach all of this through services_, so a test loads its market before
 * it starts work that needs one.
 */
#include "core/ref_ptr.h"
#include "tests/backtest_panels/page_fixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "database/stock_database.h"
#include "io/app_settings.h"
#include "io/settings_store.h"
#include "platform/registry.h"
#include "scoring/scoring_model.h"
#include "scoring/scoring_pass.h"
#include "tests/database/adopt_image.h"
#include "tools/veltrasco-feed/market_generator.h"
#include "ui/canvas.h"
#include "ui/picture.h"

namespace vt::testing {

using namespace platform;

namespace {

// The main window's look: the panel picture behind everything.
class PageFrame : public FrameWindow {
public:
    explicit PageFrame(Picture* picture) : picture_(picture) {}
    void PrepareCreate(WindowDescription&) override { AddStyleFlags(kFramePaintsBackground); }
    void PaintBackground(Canvas& canvas) override {
        canvas.setBackgroundPicture(picture_.get());
        canvas.fillRect(0, 0, width(), height());
    }

private:
    RefPtr<Picture> picture_;
};

// The order fixes the page indexes: "Back-testing" is 2, "Analysis" 3 and "Support" 4, matching
// the kBacktestingTab, kAnalysisTab and kSupportTab constants.
constexpr const char* kTabLabels[] = {"Stocks", "Screening", "Back-testing", "Analysis", "Support"};

} // namespace

PageTest::PageTest() = default;
PageTest::~PageTest() = default;

void PageTest::SetUp() {
    UiTest::SetUp();
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
    // string; the result is a folder unique to this test.
    std::string pattern = (std::filesystem::temp_directory_path() / "veltrasco-pages-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    scratch_ = pattern;
    dataFolder_ = scratch_ + "/data/";
    std::filesystem::create_directories(dataFolder_);
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
        hadConfig_ = true;
        // Copied into a string because the setenv below may invalidate the pointer getenv
        // returned.
        oldConfig_ = old;
    }
    ::setenv("XDG_CONFIG_HOME", (scratch_ + "/config").c_str(), 1);
    setRegistryFilePath(scratch_ + "/config/veltrasco/registry");

    settings_ = AdoptRef(new SettingsStore(kSettingsKeyPath, kSettingsVersion));
    storeDefaults(*settings_);
    settings_->setText(kDatabaseFolderSetting, dataFolder_.c_str());
    settings_->flush();

    services_ = PanelHost{};
    services_.settings = settings_.get();
    services_.status = &status_;
    services_.repaintStockList = [this] { ++stockListRepaints_; };

    background_ = AdoptRef(new Picture("PANEL"));
    RefPtr<PageFrame> frame = AdoptRef(new PageFrame(background_.get()));
    WindowDescription d;
    d.title = "Veltrasco";
    d.x = 40;
    d.y = 40;
    d.width = kFrameWidth;
    d.height = kFrameHeight;
    d.flags = WindowDescription::kShown;
    // A failed assertion returns from SetUp here with frame_ still null, which is why TearDown
    // tests it.
    ASSERT_TRUE(frame->Create(d));
    frame_ = frame;
    app().SetMainWindow(frame_.get());
    tabs_ = AdoptRef(new TabControl());
    tabs_->SetBackgroundPicture(background_.get());
    for (const char* label : kTabLabels) tabs_->AddTab(label, nullptr, nullptr);
    frame_->AddChild(tabs_.get());
    tabs_->SetBounds(0, 0, frame_->width(), frame_->height());
    settle();
}

void PageTest::TearDown() {
    // The window goes first, while the tabs and the picture it paints with are still referenced
    // here.
    if (frame_) frame_->DestroyHandle();
    tabs_ = nullptr;
    frame_ = nullptr;
    background_ = nullptr;
    model_ = nullptr;
    db_ = nullptr;
    settings_ = nullptr;
    UiTest::TearDown();
    setRegistryFilePath("");
    if (hadConfig_) ::setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    // With an error code remove_all reports failure instead of throwing, so a leftover file cannot
    // fail the test.
    std::error_code ignored;
    if (!scratch_.empty()) std::filesystem::remove_all(scratch_, ignored);
}

void PageTest::loadMarket(int32_t stocks, int32_t bars, uint64_t seed) {
    feed::MarketOptions options;
    options.stocks = stocks;
    options.bars = bars;
    options.seed = seed;
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(feed::generateMarketImage(options, bytes, error)) << error;
    useImage(bytes);
}

void PageTest::useImage(const std::vector<uint8_t>& bytes) {
    db_ = nullptr;
    db_ = AdoptRef(new StockDatabase());
    db_->setSettingsStore(settings_.get());
    if (!adoptImageBytes(*db_, bytes)) FAIL() << db_->lastError();
    model_ = nullptr;
    model_ = AdoptRef(new ScoringModel(settings_.get()));
    // The model takes its reference series from the newly adopted database before the scoring pass
    // uses that model.
    model_->rebuildReferenceSeries(*db_);
    computeAllScores(*db_, *model_, nullptr);
    services_.database = db_.get();
    services_.scoring = model_.get();
}

void PageTest::place(Window* panel, int32_t tab) { tabs_->PageAt(tab)->AddChild(panel); }

// The lambdas hold jobs by reference, so it must outlive every use of these services.
void PageTest::stubLongJobs(LongJobs& jobs, std::function<void(int32_t check)> onCheck) {
    // When idle, the assignment inside the condition marks the job as running and yields true;
    // when one is running, the answer is false and nothing changes.
    services_.beginLongWork = [&jobs] { return !jobs.running && (jobs.running = true); };
    services_.endLongWork = [&jobs] { jobs.running = false; };
    services_.requestStop = [&jobs] { jobs.stopAsked = true; };
    services_.keepGoing = [&jobs, onCheck = std::move(onCheck)] {
        // The callback runs before stopAsked is read, so a stop requested in callback 10 makes
        // that same tenth check answer false.
        if (onCheck) onCheck(++jobs.checks);
        return !jobs.stopAsked;
    };
}

void PageTest::showTab(int32_t tab) {
    tabs_->SelectTab(tab, false);
    settle();
}

namespace {

std::string screenshotPath(const std::string& name) {
    const std::string folder = std::string(VELTRASCO_BINARY_DIR) + "/screenshots";
    std::error_code ignored;
    // An error here is dropped; if the folder is unusable, the save fails and the caller gets an
    // empty path.
    std::filesystem::create_directories(folder, ignored);
    return folder + "/" + name + ".png";
}

} // namespace

std::string PageTest::screenshot(const std::string& name, WindowHandle top) {
    settle();
    FlushPresents();
    const std::string path = screenshotPath(name);
    const SurfaceId surface = GetWindowSurface(top ? top : frame_->handle());
    return backend_.saveScreenshot(surface, path) ? path : std::string();
}

std::string PageTest::screenshotNow(const std::string& name) {
    FlushPresents();
    const std::string path = screenshotPath(name);
    return backend_.saveScreenshot(0, path) ? path : std::string();
}

RefPtr<SettingsStore> PageTest::freshSettings() const {
    return AdoptRef(new SettingsStore(kSettingsKeyPath, kSettingsVersion));
}

} // namespace vt::testing
