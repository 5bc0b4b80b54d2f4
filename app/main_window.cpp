#include "app/main_window.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/page_factory.h"
#include "app/program.h"
#include "app/remembered_choices.h"
#include "app/save_file_chooser.h"
#include "app/shell_opener.h"
#include "app/single_instance.h"
#include "app/status_bar.h"
#include "app/update_notice.h"
#include "app/user_guide.h"
#include "app/version.h"
#include "io/app_settings.h"
#include "io/settings_store.h"
#include "platform/backend/backend.h"
#include "platform/window/window.h"
#include "ui/app_context.h"
#include "ui/canvas.h"
#include "ui/font.h"
#include "ui/layout.h"
#include "ui/page_panel.h"
#include "ui/picture.h"
#include "ui/scaled_picture.h"

namespace vt {

namespace {

// The Application takes the client area less the status bar; the bar places itself along
// the bottom edge.
class MainLayout : public Layout {
public:
    void Arrange(Window& window) override {
        MainWindow& main = static_cast<MainWindow&>(window);
        Application* application = main.application();
        if (!application) return;
        const int32_t bar = main.statusBar() ? main.statusBar()->Height() : 0;
        // The pages' templates fit the page of the default window; a larger page grows them.
        const Bounds page = TabControl::PageBoundsFor(Scaled(MainWindow::kWidth), Scaled(MainWindow::kHeight) - bar);
        PagePanel::SetDesignedPageSize(page.width, page.height);
        application->SetBounds(0, 0, main.width(), std::max(0, main.height() - bar));
    }
};

}  // namespace

MainWindow::MainWindow() = default;

MainWindow::~MainWindow() { releaseChildren(); }

// Both limits are exclusive: a work height of 701 gives the full 830 by 658, 700 gives 790 by 494,
// and 550 falls through to 790 by 439.
void MainWindow::minTrackSizeFor(int32_t workHeight, int32_t& width, int32_t& height) {
    if (workHeight > 700) {
        width = kWidth;
        height = kHeight;
    } else if (workHeight > 550) {
        width = 790;
        height = 494;
    } else {
        width = 790;
        height = 439;
    }
}

void MainWindow::PrepareCreate(WindowDescription& d) {
    d.width = Scaled(kWidth);
    d.height = Scaled(kHeight);
    AddStyleFlags(kFramePaintsBackground);
}

void MainWindow::OnCreateChildren(WindowDescription&) {
    // The tile drawn for 96 dpi, smoothly scaled for a larger screen.
    background_ = AdoptRef(PictureAtDisplayScale(MakeRef<Picture>(kBackgroundPicture).get()));

    // The size rules are the 96-dpi ones on a work area measured in 96-dpi pixels.
    int32_t minWidth = 0, minHeight = 0;
    const platform::Rect work = platform::GetWorkArea();
    minTrackSizeFor(static_cast<int32_t>(work.height() / DisplayScale()), minWidth, minHeight);
    SetMinTrackSize(std::min(Scaled(minWidth), std::max(1, work.width())), std::min(Scaled(minHeight), std::max(1, work.height())));

    fileDialog_ = AdoptRef(new SaveFileChooser(handle()));

    const NonnullRefPtr<SettingsStore> store = MakeRef<SettingsStore>(kSettingsKeyPath, kSettingsVersion);
    AppContext::Get().SetSettingsStore(store.get());
    settings_ = store.get();
    fileDialog_->setSettings(settings_);
    firstRun_ = !settings_->existed();
    // A first run cut short leaves values missing: every start fills them in.
    fillFirstRunSettings(*settings_);

    SetLayout(MakeRef<MainLayout>().get());

    statusBar_ = MakeRef<StatusBar>();
    statusBar_->SetFont(MakeRef<Font>(kStatusFont, 0, kStatusFontPoints).get());
    statusBar_->setSizeGrip(true);
    AddChild(statusBar_.get());

    application_ = MakeRef<Application>(this, statusBar_.get(), settings_, background_.get(),
                                        [this](const char* name, const char* description, const char* extension) {
                                            return chooseSavePath(name, description, extension);
                                        });
    if (!serverUrl_.empty()) application_->feed()->setServerUrl(serverUrl_.c_str());
    restoreChoices();
    AddChild(application_.get());
    Relayout();
}

void MainWindow::restoreChoices() {
    // Before the first data load, which builds the list through the screen and sorts it.
    application_->screenCriteria() = readScreenCriteria(*settings_);
    if (const auto sort = readListingSort(*settings_, 8)) restoreStocksSort(application_->panelAt(Application::kStocksPage), *sort);
    restoreBacktestSettings(application_->panelAt(Application::kBacktestPage), readBacktestChoices(*settings_));
    restoreSearchChoices(application_->panelAt(Application::kAnalysisPage), readSearchChoices(*settings_));
}

void MainWindow::keepChoices() {
    if (!settings_ || !application_ || !keepChoices_) return;
    // Only a changed choice is written: a run that changed none leaves the settings file alone.
    static constexpr const char* kChoices[] = {kLastPageSetting, kListingSortSetting, kScreenSetting,
                                               kExportFolderSetting, kWindowPlaceSetting, kBacktestSetting,
                                               kSearchSetting};
    std::string before;
    for (const char* name : kChoices) before += std::string(settings_->getText(name, "\x01")) + '\n';
    writeLastPage(*settings_, std::max<int32_t>(0, application_->selectedIndex()));
    writeListingSort(*settings_, stocksSortOf(application_->panelAt(Application::kStocksPage)));
    writeScreenCriteria(*settings_, application_->screenCriteria());
    writeBacktestChoices(*settings_, backtestSettingsOf(application_->panelAt(Application::kBacktestPage)));
    writeSearchChoices(*settings_, searchChoicesOf(application_->panelAt(Application::kAnalysisPage)));
    if (platform::IsWindow(handle())) writeWindowPlace(*settings_, platform::GetWindowRect(handle()), openedPlace_);
    std::string after;
    for (const char* name : kChoices) after += std::string(settings_->getText(name, "\x01")) + '\n';
    // A flush that failed earlier in the run gets its last try here.
    if (after != before || settings_->flushPending()) settings_->flush();
}

void MainWindow::restoreWindowPlace() {
    if (!settings_ || !platform::IsWindow(handle())) return;
    openedPlace_ = platform::GetWindowRect(handle());
    const auto place = readWindowPlace(*settings_);
    if (!place) return;
    const platform::Rect work = platform::GetWorkArea();
    if (work.isEmpty()) return;
    platform::MoveWindow(handle(), placeOnWorkArea(*place, work, minTrackWidth(), minTrackHeight()));
}

void MainWindow::Start() {
    if (!application_ || !statusBar_) return;
    statusBar_->setSizeGrip(false);
    Relayout();
    platform::SetWindowText(handle(), kProgramTitle);

    const std::string version = std::string(kVersionFieldPrefix) + kProgramVersion;
    versionPart_ = statusBar_->AddPart(kVersionFieldWidth, version.c_str());

    Show();
    application_->Show();
    statusBar_->ShowBar(true);
    // The bar has its height now that it shows.
    Relayout();
    Invalidate();

    AppContext& app = AppContext::Get();
    statusBar_->SetMessage(kInitializingText);
    app.PumpPaint();
    feedResult_ = application_->updateDataFeed();
    app.PumpPaint();
    // Settings reset for damage come first: the user must learn where the old file went once, while
    // the update's notice (a failure, the offline start) is there again at the next start.
    const std::string damage = settings_ ? settings_->damageNotice() : std::string();
    statusBar_->SetMessage(damage.empty() ? application_->startNotice().c_str() : damage.c_str());
    // The page of the last run (a --tab given now is chosen after this).
    if (settings_) application_->SelectTab(readLastPage(*settings_, application_->tabCount()), false);
    checkVersion();
}

void MainWindow::checkVersion() {
    startOutcome_ = StartOutcome::Run;
    if (!application_) return;
    const VersionVerdict verdict = checkServerVersion(application_->serverVersion().data());
    if (verdict.offer == UpdateOffer::None) return;
    const int32_t answer =
        MakeRef<UpdateNotice>(this, verdict.offer == UpdateOffer::Mandatory, application_->serverVersion().data())
            ->RunModal();
    startOutcome_ = outcomeOfNotice(verdict.offer, answer);
    if (startOutcome_ == StartOutcome::DownloadThenQuit) {
        // The program ends next: stderr is where the reason can still be read.
        const Status opened = openWebPage(kVendorDownloadPage);
        if (!opened.ok()) std::fprintf(stderr, "veltrasco: could not open %s: %s\n", kVendorDownloadPage, opened.reason().c_str());
    }
    if (startOutcome_ != StartOutcome::Run) AppContext::Get().RequestQuit();
}

std::string MainWindow::chooseSavePath(const char* defaultName, const char* filterDescription, const char* extension) {
    if (!fileDialog_) return std::string();
    // The owner is set again at each call, so the dialog belongs to the window's present handle.
    fileDialog_->setOwner(handle());
    return fileDialog_->choose(defaultName, filterDescription, extension);
}

void MainWindow::OnFilesDropped(ObjectList*, int32_t, int32_t) {}

void MainWindow::PaintBackground(Canvas& canvas) {
    if (!background_ || !background_->isLoaded()) return;
    canvas.setBackgroundPicture(background_.get());
    canvas.fillRect(0, 0, width(), height());
}

intptr_t MainWindow::OnCommandLine(const char*) { return kHandled; }

bool MainWindow::takeHandOver(const std::string& commandLine) {
    if (!platform::IsWindow(handle())) return false;
    platform::ShowWindow(handle(), true);
    platform::SetActiveWindow(handle());
    // The layer may think the window active while the desktop has another in front.
    if (platform::Backend* backend = platform::CurrentBackend()) backend->activate(platform::GetWindowSurface(handle()));
    const std::vector<std::string> args = splitCommandLine(commandLine);
    std::vector<char*> argv{const_cast<char*>("veltrasco")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ProgramOptions options;
    std::string error;
    if (!parseProgramOptions(static_cast<int>(argv.size()) - 1, argv.data(), options, error) || options.tab.empty())
        return false;
    const int32_t page = pageIndexOf(options.tab);
    if (page < 0 || !application_) return false;
    application_->SelectTab(page, true);
    return true;
}

void MainWindow::releaseChildren() {
    if (application_) RemoveChild(application_.get(), false);
    if (statusBar_) RemoveChild(statusBar_.get(), false);
    // The application goes first: it was lent the status bar and the background.
    application_ = nullptr;
    statusBar_ = nullptr;
    background_ = nullptr;
    fileDialog_ = nullptr;
}

bool MainWindow::CanClose() {
    keepChoices();
    releaseChildren();
    return true;
}

// Commands that the Application passes up to its owner end here, all answered with 1.
intptr_t MainWindow::OnCommand(int32_t, intptr_t, void*) { return 1; }

bool MainWindow::TranslateAccelerator(const platform::MessageRecord& m) {
    using namespace platform;
    if (m.message != msg::KeyDown || !application_ || !handle()) return false;
    // Dialogs and pop-ups of their own (a combo box's list, a modal dialog) keep their keys.
    if (GetTopLevel(m.window) != handle()) return false;
    const unsigned k = static_cast<unsigned>(m.wparam);
    const bool control = IsKeyDown(key::Control);
    const int32_t pages = application_->tabCount();
    int32_t step = 0;
    if (control && k == key::Tab) step = IsKeyDown(key::Shift) ? -1 : 1;
    else if (control && k == key::PageDown) step = 1;
    else if (control && k == key::PageUp) step = -1;
    if (step != 0 && pages > 0) {
        const int32_t current = std::max<int32_t>(0, application_->selectedIndex());
        application_->SelectTab((current + step + pages) % pages, true);
        return true;
    }
    if (control && (k == 'E' || k == 'e')) {
        exportStockListing(application_->panelAt(Application::kStocksPage));
        return true;
    }
    if (k == key::F1 && !control) {
        const Status opened = settings_ ? openUserGuide(*settings_) : Status::Error("no settings");
        if (!opened.ok() && statusBar_)
            statusBar_->SetMessage(opened.withContext("Could not open the user guide").reason().c_str());
        return true;
    }
    return false;
}

}  // namespace vt
