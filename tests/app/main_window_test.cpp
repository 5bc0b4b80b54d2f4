/*
 * Drives the complete main window on a headless screen, from the first start through resizing,
 * keys and clicks to a restart, and reads the outcome from controls, pixels, stored settings and
 * recorded openings. A window test typically calls startLayer, openMain, Start and settle in that
 * order, since each builds on the one before. For a second run it drops its own reference and
 * calls closeMain, which keeps the layer, or TearDown, which allows another screen. Further tests
 * check, without a window, how remembered choices and the display scale are read from text.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/program.h"
#include "app/display_scale.h"
#include "app/page_factory.h"
#include "app/remembered_choices.h"
#include "app/status_bar.h"
#include "views/screen_criteria.h"
#include "views/stocks_panel.h"
#include "app/support_panel.h"
#include "app/update_notice.h"
#include "app/version.h"
#include "backtest/backtest_settings.h"
#include "database/stock_entry.h"
#include "io/app_settings.h"
#include "io/settings_store.h"
#include "platform/backend/x_resources.h"
#include "platform/files.h"
#include "platform/gdi/font.h"
#include "platform/registry.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "tests/app/app_sandbox.h"
#include "ui/app_context.h"
#include "ui/font.h"
#include "ui/page_panel.h"
#include "ui/picture.h"

namespace vt {
namespace {

using namespace platform;

// Adds two things to the shell fixture: a close that leaves the window layer ready for another
// main window, and a table-driven check of Alt keys.
class MainWindowTest : public apptest::ShellTest {
protected:
    // Ends one run of the program and prepares the next on the same screen. CanClose keeps the
    // run's choices, then the context is shut down and initialized again. A test drops its own
    // reference first, because the context holds the window too.
    void closeMain() {
        AppContext& app = AppContext::Get();
        if (FrameWindow* main = app.mainWindow()) main->CanClose();
        app.Shutdown();
        ASSERT_TRUE(app.Initialize());
    }
    // Alt with each key in turn on a page of the main window: the control it names is then
    // checked (on) or not.
    struct Mnemonic {
        Key key;
        // The control whose state is read after the key. It need not be the one the key works: a
        // radio button can be named to show that another's key switched it off.
        int32_t control;
        bool on;
    };
    // The cases run in order on one page with no reset between them, so each starts from the state
    // the last one left. The same key twice on a check box therefore expects on, then off.
    void pressMnemonics(MainWindow& main, int32_t pageIndex, const std::vector<Mnemonic>& cases) {
        main.application()->SelectTab(pageIndex, true);
        settle();
        Panel* page = dynamic_cast<Panel*>(main.application()->panelAt(pageIndex));
        ASSERT_TRUE(page);
        const SurfaceId surface = GetWindowSurface(main.handle());
        for (const Mnemonic& c : cases) {
            SCOPED_TRACE(static_cast<char>(c.key));
            backend_->injectKey(surface, c.key, kModAlt);
            settle();
            // Anything but Checked counts as off.
            EXPECT_EQ(SendMessage(page->ControlHandle(c.control), msg::ButtonGetCheck) == Checked, c.on);
        }
    }
};

TEST_F(MainWindowTest, TheFirstRunStoresTheDefaultsAndMakesTheDataFolder) {
    startLayer();
    RefPtr<MainWindow> main = openMain();
    ASSERT_TRUE(main);
    // The sandbox's config folder is new, so there is no settings key to find yet.
    EXPECT_TRUE(main->firstRun());
    SettingsStore* store = main->settings();
    ASSERT_TRUE(store);
    EXPECT_EQ(AppContext::Get().settingsStore(), store);
    EXPECT_STREQ(store->getText(kLastGoodDateSetting, ""), "20060218");
    EXPECT_STREQ(store->getText("wRSI", ""), "-5930");
    EXPECT_STREQ(store->getText("wFRACTL", ""), "-146");
    EXPECT_TRUE(folderExists(dataFolder()));
    EXPECT_FALSE(store->isDirty());  // stored and flushed
    // A value unlike the default, so that a second start which stored the defaults again would
    // show.
    store->setText(kLastGoodDateSetting, "20081024");
    store->flush();
    main = nullptr;

    // The next start finds the key: nothing is stored over what the program wrote since.
    closeMain();
    main = openMain();
    ASSERT_TRUE(main);
    EXPECT_FALSE(main->firstRun());
    EXPECT_STREQ(main->settings()->getText(kLastGoodDateSetting, ""), "20081024");
}

// The damaged file is written before the window is opened, because opening is what reads it.
TEST_F(MainWindowTest, DamagedSettingsAreToldOnTheStatusLineAndTheRestKept) {
    const std::string file = registryFilePath();
    ASSERT_TRUE(createFolders(folderOfPath(file)));
    // The DataServer line is the damaged one. The wRSI line before it is sound and must give 1234,
    // not the first run's default of -5930.
    ASSERT_TRUE(writeFileAtomically(file, "# Veltrasco registry 1\n[HKEY_CURRENT_USER\\Software\\KVR\\Veltrasco]\n"
                                          "wRSI=1234\nDataServer=%ZZ\n# end\n"));
    startLayer();
    RefPtr<MainWindow> main = openMain();
    ASSERT_TRUE(main);
    EXPECT_STREQ(main->settings()->getText("wRSI", ""), "1234");
    main->Start();
    const std::string shown = main->statusBar()->displayedText();
    // What follows ".damaged-" is not fixed here, so only the text up to it is compared.
    const std::string said = "Some settings could not be read and were reset: the old file is at " + file + ".damaged-";
    EXPECT_EQ(shown.substr(0, said.size()), said);
    // The message ends with the path of the kept file, so everything from the path onwards is
    // taken as a file name, which must exist.
    EXPECT_TRUE(fileExists(shown.substr(shown.find(file))));
}

// A config folder that cannot be made (a regular file stands where its parent would be).
TEST_F(MainWindowTest, SettingsThatCannotBeSavedAreToldOnTheStatusLine) {
    startLayer();
    RefPtr<MainWindow> main = openMain();
    ASSERT_TRUE(main);
    main->Start();
    settle();
    // A regular file now stands where a folder is needed, so creating anything below it fails with
    // the system's "Not a directory".
    ASSERT_TRUE(writeFileAtomically(dir_ / "blocker", "x"));
    // Redirected only after the start, so the settings load normally and just the later flush
    // fails.
    setRegistryFilePath(dir_ / "blocker/veltrasco/registry");
    main->settings()->setText(kLastGoodDateSetting, "20081024");
    main->settings()->flush();
    EXPECT_EQ(std::string(main->statusBar()->displayedText()), "Could not save the settings: Not a directory");
    EXPECT_FALSE(fileExists(dir_ / "blocker/veltrasco/registry"));
    // The path is set through a free function and not through the sandbox object, so the test puts
    // it back itself.
    setRegistryFilePath("");
}

// A settings change a flush could not write is written by the close, once the file can be.
TEST_F(MainWindowTest, SettingsThatCouldNotBeSavedAreSavedAtTheClose) {
    startLayer();
    RefPtr<MainWindow> main = openMain();
    ASSERT_TRUE(main);
    main->Start();
    settle();
    main = nullptr;
    closeMain();  // keeps this run's choices, so the next run's close has none of its own to write
    main = openMain();
    ASSERT_TRUE(main);
    main->Start();
    settle();
    ASSERT_TRUE(writeFileAtomically(dir_ / "blocker", "x"));
    setRegistryFilePath(dir_ / "blocker/veltrasco/registry");
    main->settings()->setText(kLastGoodDateSetting, "20081024");
    main->settings()->flush();
    // Exactly one failure: the flush did try, and the change is still waiting to be written.
    EXPECT_EQ(main->settings()->flushFailures(), 1);
    // The good path has to be back before CanClose, which then makes up for the failed flush.
    setRegistryFilePath("");
    main->CanClose();
    // Asks the registry and not the store, which was handed the value and could answer from its
    // own memory.
    RegistryKey key;
    std::string date;
    ASSERT_EQ(RegistryKey::open(RegistryRoot::CurrentUser, kSettingsKeyPath, key), RegistryStatus::Ok);
    ASSERT_EQ(key.queryValue(kLastGoodDateSetting, date), RegistryStatus::Ok);
    EXPECT_EQ(date, "20081024");
}

// The start's Stop button goes with its transfers: a later progress display (a search, a
// back-test) has none of its own.
TEST_F(MainWindowTest, TheStartsStopButtonGoesWithItsTransfers) {
    startLayer();
    RefPtr<MainWindow> main = openMain();
    ASSERT_TRUE(main);
    main->Start();
    settle();
    // Progress mode is switched on by hand, as a later long job would do it. With the start's
    // transfers over, no Stop button may appear.
    main->statusBar()->SetProgressMode(true);
    EXPECT_FALSE(main->statusBar()->stopShown());
    main->statusBar()->SetProgressMode(false);
}

TEST_F(MainWindowTest, TheWindowSizeFollowsTheWorkArea) {
    // The window is centred where it fits: on 1280 by 800, (1280 - 830) / 2 = 225 and (800 - 658)
    // / 2 = 71. A side that does not fit takes the whole screen from 0, as the height does at 600.
    // The minimum also shrinks on the smaller screens.
    const struct {
        Size screen;
        Rect window;
        Size minimum;
    } cases[] = {
        {{1280, 800}, Rect::fromSize(225, 71, 830, 658), {830, 658}},
        {{1024, 600}, Rect::fromSize(97, 0, 830, 600), {790, 494}},
        {{1024, 700}, Rect::fromSize(97, 21, 830, 658), {790, 494}},
        {{800, 540}, Rect::fromSize(0, 0, 800, 540), {790, 439}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height));
        startLayer(c.screen);
        RefPtr<MainWindow> main = openMain();
        ASSERT_TRUE(main);
        EXPECT_EQ(GetWindowRect(main->handle()), c.window);
        EXPECT_EQ(main->minTrackWidth(), c.minimum.width);
        EXPECT_EQ(main->minTrackHeight(), c.minimum.height);
        // Dragging an edge stops at the minimum.
        Rect dragged = Rect::fromSize(c.window.left, c.window.top, 300, 200);
        // The message carries a pointer to the rectangle, and the window corrects it in place: 300
        // by 200 must come back as the minimum size.
        SendMessage(main->handle(), msg::Sizing, 8, reinterpret_cast<LParam>(&dragged));
        EXPECT_EQ(dragged.width(), c.minimum.width);
        EXPECT_EQ(dragged.height(), c.minimum.height);
        // The reference goes before the layer, so no window outlives the screen it was made on.
        main = nullptr;
        // Called by hand so that the next pass can start a layer with another screen. The fixture
        // calls it once more at the end.
        TearDown();
    }
}

TEST_F(MainWindowTest, TheStartSequenceWithoutADataServer) {
    startLayer();
    int notices = 0;
    // Counts the notices. Without a server there is no offered version, so the count must stay 0.
    UpdateNotice::SetShownHook([&](UpdateNotice&) { ++notices; });
    RefPtr<MainWindow> main = openMain();
    ASSERT_TRUE(main);
    StatusBar* bar = main->statusBar();
    // Before Start the frame shows its size grip and no bar; after it the two have changed places.
    EXPECT_TRUE(bar->sizeGrip());
    EXPECT_FALSE(bar->IsBarVisible());
    main->Start();
    settle();

    EXPECT_EQ(GetWindowText(main->handle()), "Veltrasco");
    EXPECT_FALSE(bar->sizeGrip());
    EXPECT_TRUE(bar->IsBarVisible());
    // The reason stays in the message part instead of a bare "Ready.".
    EXPECT_EQ(std::string(bar->displayedText()).rfind("No data from the data server: ", 0), 0u) << bar->displayedText();
    ASSERT_EQ(bar->partCount(), 2);  // no data date without data
    EXPECT_EQ(main->versionPart(), 1);
    EXPECT_STREQ(bar->partText(1), "Version 1.4");
    EXPECT_EQ(bar->partWidth(1), 120);
    EXPECT_EQ(main->feedResult(), FeedUpdateResult::InfoUnavailable);
    EXPECT_EQ(main->application()->serverVersion().length(), 0);
    EXPECT_EQ(notices, 0);
    // A server that cannot be reached does not end the program: it runs on without data.
    EXPECT_EQ(main->startOutcome(), StartOutcome::Run);
    EXPECT_FALSE(AppContext::Get().quitRequested());
}

TEST_F(MainWindowTest, TheTabPagesTakeTheClientAreaAboveTheStatusBar) {
    startLayer();
    RefPtr<MainWindow> main = openMain();
    ASSERT_TRUE(main);
    main->Start();
    settle();
    Application* app = main->application();
    StatusBar* bar = main->statusBar();
    ASSERT_GT(bar->Height(), 0);
    // The pages get the full width and whatever height the status bar leaves of 658.
    EXPECT_EQ(app->bounds(), (Bounds{0, 0, 830, 658 - bar->Height()}));
    EXPECT_EQ(app->tabCount(), 5);
    for (int32_t i = 0; i < Application::kPageCount; ++i) EXPECT_STREQ(app->tabLabel(i), Application::kPageLabels[i]);
    EXPECT_EQ(app->selectedIndex(), 0);
    // The keyboard is on the first page from the start: typing needs no click first.
    const WindowHandle focus = GetFocus();
    ASSERT_TRUE(focus);
    // The focus must be on a control inside the window, since the frame itself would take no
    // typing.
    EXPECT_NE(focus, main->handle());
    EXPECT_TRUE(IsChild(main->handle(), focus));

    // The resize comes in through the backend, as from the desktop, so the window has to lay its
    // contents out again by itself.
    backend_->injectResize(GetWindowSurface(main->handle()), {900, 700});
    settle();
    EXPECT_EQ(app->bounds(), (Bounds{0, 0, 900, 700 - bar->Height()}));
    const Rect control = MapWindowRect(bar->controlHandle(), main->handle(), GetClientRect(bar->controlHandle()));
    // The bar keeps to the bottom edge and spans the new width.
    EXPECT_EQ(control.bottom, 700);
    EXPECT_EQ(control.width(), 900);
}

TEST_F(MainWindowTest, TheSupportPageDrawsItsPicturesAndOpensTheGuideAndTheWebPages) {
    startLayer();
    RefPtr<MainWindow> main = openMain();
    ASSERT_TRUE(main);
    main->Start();
    main->application()->SelectTab(Application::kSupportPage, false);
    settle();
    SupportPanel* support = dynamic_cast<SupportPanel*>(main->application()->panelAt(Application::kSupportPage));
    ASSERT_TRUE(support);
    ASSERT_TRUE(IsWindow(support->dialog()));
    ASSERT_TRUE(support->guideCover()->isLoaded());
    ASSERT_TRUE(support->emblem()->isLoaded());

    // The pictures stand where the page says: the cover 2 pixels right of its control's left
    // edge, the emblem 2 pixels left of its own (clipped there).
    const Bitmap* screen = GetWindowBitmap(main->handle());
    ASSERT_TRUE(screen);
    // Counts the pixels where the screen differs from the picture when it is drawn dx pixels from
    // the control's left edge. Only the part inside the control is compared.
    const auto mismatches = [&](int32_t id, const Picture* picture, int dx) {
        const WindowHandle control = support->ControlHandle(id);
        const Rect r = MapWindowRect(control, main->handle(), GetClientRect(control));
        int wrong = 0, compared = 0;
        for (int y = 0; y < picture->height() && y < r.height(); ++y)
            for (int x = 0; x < picture->width(); ++x) {
                // With dx = -2, picture columns 0 and 1 fall left of the control and are skipped;
                // column 2 is compared with the control's first column.
                const int sx = r.left + dx + x;
                if (sx < r.left || sx >= r.right) continue;
                ++compared;
                if (screen->pixel(sx, r.top + y) != picture->bitmap().pixel(x, y)) ++wrong;
            }
        // Zero mismatches would mean nothing if hardly a pixel had been compared.
        EXPECT_GT(compared, 1000) << id;
        return wrong;
    };
    EXPECT_EQ(mismatches(SupportPanel::kGuideCover, support->guideCover(), 2), 0);
    EXPECT_EQ(mismatches(SupportPanel::kEmblem, support->emblem(), -2), 0);

    const std::string guide = dataFolder() + "/UserGuide.pdf";
    // The guide is not in the data folder at the start; once its cover has been clicked it must be
    // there.
    EXPECT_FALSE(fileExists(guide));
    const struct {
        int32_t control;
        const char* type;
        std::string target;
    } clicks[] = {
        {SupportPanel::kGuideCover, ".pdf", guide},
        {SupportPanel::kUpdatesLink, ".htm", kVendorDownloadPage},
        {SupportPanel::kHomeLink, ".htm", kVendorHomePage},
    };
    for (const auto& c : clicks) {
        opened.clear();
        clickControl(support->ControlHandle(c.control));
        // One click, one document. The assertion also guards the indexing below.
        ASSERT_EQ(opened.size(), 1u) << c.control;
        EXPECT_EQ(opened[0].first, c.type);
        EXPECT_EQ(opened[0].second, c.target);
    }
    EXPECT_TRUE(fileExists(guide));
    // Headings and texts take no clicks.
    opened.clear();
    for (int32_t id : {SupportPanel::kAboutHeading, SupportPanel::kVersionText, SupportPanel::kGuideHint})
        clickControl(support->ControlHandle(id));
    EXPECT_TRUE(opened.empty());

    // An opener that fails is told on the status line, with its reason.
    openFailure = "no browser here";
    for (const auto& c : clicks) {
        // Replaces the last message, so a failure text left by the previous click cannot pass for
        // this one's.
        main->statusBar()->SetMessage("before");
        clickControl(support->ControlHandle(c.control));
        const std::string told = main->statusBar()->displayedText();
        EXPECT_EQ(told, std::string(c.control == SupportPanel::kGuideCover ? "Could not open the user guide"
                                                                           : "Could not open the web page") +
                            ": no browser here");
    }
}

TEST_F(MainWindowTest, TheUpdateNoticeSaysWhetherItIsMandatoryAndAnswersByItsButtons) {
    startLayer();
    RefPtr<MainWindow> main = openMain();
    ASSERT_TRUE(main);
    // The three ways a user can answer: either button or the title bar's close box.
    enum Answer { kDownload, kNotNow, kCloseBox };
    // The result depends on the answer alone: 1 for the download, 0 for declining or closing.
    // Mandatory or not changes only the line shown.
    const struct {
        bool mandatory;
        Answer answer;
        int result;
    } cases[] = {
        {true, kDownload, 1}, {true, kNotNow, 0}, {false, kDownload, 1}, {false, kNotNow, 0}, {false, kCloseBox, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mandatory ? "mandatory" : "optional") + " answer " + std::to_string(c.answer));
        // This text stays if the hook is not called, so a notice that never appeared fails the
        // comparison instead of passing as an empty line.
        std::string line = "<not shown>", title;
        // Runs while the notice is on the screen, the only time its controls can be read, as
        // RunModal returns after the answer.
        UpdateNotice::SetShownHook([&](UpdateNotice& notice) {
            RefPtr<TextString> text = AdoptRef(notice.GetText(UpdateNotice::kMandatoryLine));
            line = text ? text->data() : "<no control>";
            title = GetWindowText(notice.dialog());
            const WindowHandle dialog = notice.dialog();
            if (c.answer == kCloseBox) {
                // Posted, not sent: the answer waits in the queue until the notice's own loop
                // takes it, after this hook has returned.
                PostMessage(dialog, msg::SysCommand, static_cast<WParam>(SysCommandCode::Close), 0);
                return;
            }
            const int id = c.answer == kDownload ? dialog_id::Ok : dialog_id::Cancel;
            // The same command that a click on the button would bring.
            PostMessage(dialog, msg::Command, commandParam(id, notify::ButtonClicked), toParam(GetDlgItem(dialog, id)));
        });
        RefPtr<UpdateNotice> notice = AdoptRef(new UpdateNotice(main.get(), c.mandatory));
        EXPECT_EQ(notice->RunModal(), c.result);
        notice = nullptr;
        // An optional update leaves the line empty. The control itself must be there, or the hook
        // would have stored "<no control>".
        EXPECT_EQ(line, c.mandatory ? "THIS UPDATE IS MANDATORY TO CONTINUE." : "");
        EXPECT_EQ(title, "Update Available");
    }
}

// The offered version is text from outside, so it is tidied before it is shown: outer blanks,
// control characters and ampersands go, and its length is limited.
TEST_F(MainWindowTest, TheUpdateNoticeNamesTheVersionItOffers) {
    startLayer();
    RefPtr<MainWindow> main = openMain();
    ASSERT_TRUE(main);
    // In "1.6\r\n\x1b[2J" the line break and the escape character are dropped while the printable
    // "[2J" stays. Text made only of control characters leaves nothing and reads like an empty
    // offer: "A newer version".
    const struct {
        std::string offered;
        std::string starts;  // the first line begins so
    } cases[] = {
        {"1.5", "Veltrasco 1.5 is available (this is version 1.4)."},
        {" 2.0 beta ", "Veltrasco 2.0 beta is available (this is version 1.4)."},
        {"1.6\r\n\x1b[2J", "Veltrasco 1.6[2J is available"},
        {"&Save", "Veltrasco Save is available"},  // no mnemonic smuggled in
        {std::string(300, '9'), "Veltrasco 9999999999999999 is available"},
        {"", "A newer version of Veltrasco is available (this is version 1.4)."},
        {"\x01\x02", "A newer version of Veltrasco is available"},
    };
    for (const auto& c : cases) {
        // Cut to 20 characters, which keeps the 300 nines out of the trace.
        SCOPED_TRACE(c.offered.substr(0, 20));
        std::string shown;
        UpdateNotice::SetShownHook([&](UpdateNotice& notice) {
            shown = notice.GetString(UpdateNotice::kOfferLine);
            PostMessage(notice.dialog(), msg::Command, commandParam(dialog_id::Cancel, notify::ButtonClicked),
                        toParam(GetDlgItem(notice.dialog(), dialog_id::Cancel)));
        });
        RefPtr<UpdateNotice> notice = AdoptRef(new UpdateNotice(main.get(), false, c.offered));
        EXPECT_EQ(notice->RunModal(), 0);
        notice = nullptr;
        // Compares only as much as the case gives, since some cases stop before the end of the
        // sentence.
        EXPECT_EQ(shown.substr(0, c.starts.size()), c.starts) << shown;
        EXPECT_NE(shown.find("download"), std::string::npos) << shown;
    }
}

TEST_F(MainWindowTest, TheKeyboardSwitchesPagesExportsOpensTheGuideAndWorksTheMnemonics) {
    startLayer();
    RefPtr<MainWindow> main = openMain();
    ASSERT_TRUE(main);
    main->Start();
    settle();
    Application* app = main->application();
    int exports = 0;
    // Stands in for the save dialog, which would wait for a user. It counts the requests, and its
    // empty path ends the export there.
    app->services().chooseSavePath = [&](const char*, const char*, const char*) {
        ++exports;
        return std::string();  // as if cancelled
    };
    const SurfaceId surface = GetWindowSurface(main->handle());
    StocksPanel* stocks = dynamic_cast<StocksPanel*>(app->panelAt(Application::kStocksPage));
    ASSERT_TRUE(stocks);
    // Settles after moving the focus, so the next injected key goes to this control.
    auto focusOn = [&](int32_t id) {
        SetDialogFocus(stocks->dialog(), stocks->ControlHandle(id));
        settle();
    };
    // The rows form one walk, each starting on the page where the last one ended: 0, 1, 2, 1, 0,
    // then round to 4 and back to 0. A row inserted or moved changes what the later ones must
    // expect.
    const struct {
        const char* what;
        // May be null, which leaves the focus where the previous row put it.
        std::function<void()> before;  // where the focus is first
        Key key;
        unsigned modifiers;
        int32_t page;
        int exports;
        const char* opened;  // the document type opened, if any
        int32_t focused;     // the Stocks page's control with the focus afterwards, 0: not checked
    } cases[] = {
        {"Ctrl+Tab", nullptr, Key::Tab, kModCtrl, 1, 0, nullptr, 0},
        {"Ctrl+PgDn", nullptr, Key::PageDown, kModCtrl, 2, 0, nullptr, 0},
        {"Ctrl+Shift+Tab", nullptr, Key::Tab, kModCtrl | kModShift, 1, 0, nullptr, 0},
        {"Ctrl+PgUp", nullptr, Key::PageUp, kModCtrl, 0, 0, nullptr, 0},
        {"Ctrl+PgUp round", nullptr, Key::PageUp, kModCtrl, 4, 0, nullptr, 0},
        {"Ctrl+Tab round", nullptr, Key::Tab, kModCtrl, 0, 0, nullptr, 0},
        {"Ctrl+Tab from the symbol box", [&] { focusOn(StocksPanel::kSymbolBox); }, Key::Tab, kModCtrl, 1, 0, nullptr,
         0},
        {"Ctrl+Shift+Tab", nullptr, Key::Tab, kModCtrl | kModShift, 0, 0, nullptr, 0},
        {"Tab alone stays on the page", nullptr, Key::Tab, kModNone, 0, 0, nullptr, 0},
        {"F1", nullptr, Key::F1, kModNone, 0, 0, ".pdf", 0},
        {"Ctrl+E", [&] { focusOn(StocksPanel::kSymbolBox); }, Key::E, kModCtrl, 0, 1, nullptr,
         StocksPanel::kStockList},
        {"Alt+E, the export button's mnemonic", [&] { focusOn(StocksPanel::kSymbolBox); }, Key::E, kModAlt, 0, 1,
         nullptr, StocksPanel::kStockList},
        {"Alt+U, the look-up label's", nullptr, Key::U, kModAlt, 0, 0, nullptr, StocksPanel::kSymbolBox},
        {"Enter on the export button", [&] { focusOn(StocksPanel::kExportButton); }, Key::Enter, kModNone, 0, 1,
         nullptr, StocksPanel::kStockList},
        {"Alt+L, the look-up button's", nullptr, Key::L, kModAlt, 0, 0, nullptr, StocksPanel::kLookupButton},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before) c.before();
        // Both counters are cleared after the focus move, so only the key itself is measured.
        exports = 0;
        opened.clear();
        // The key goes to the window's surface and not to a control, so the shortcut has to be
        // found from wherever the focus is.
        backend_->injectKey(surface, c.key, c.modifiers);
        settle();
        EXPECT_EQ(app->selectedIndex(), c.page);
        EXPECT_EQ(exports, c.exports);
        if (c.opened) {
            EXPECT_EQ(opened.size(), 1u);
            // EXPECT does not stop the test, so the first entry is read only if there is one.
            if (!opened.empty()) {
                EXPECT_EQ(opened[0].first, c.opened);
            }
        } else {
            EXPECT_TRUE(opened.empty());
        }
        // The export rows name the stock list: exporting moves the focus there, whether it began
        // in the symbol box or on the button.
        if (c.focused) {
            EXPECT_EQ(GetFocus(), stocks->ControlHandle(c.focused));
        }
    }

    // Enter held down on a button: its action once, however long the key repeats.
    const struct {
        Key key;
        int32_t button;
    } held[] = {{Key::Enter, StocksPanel::kExportButton}, {Key::Space, StocksPanel::kExportButton}};
    for (const auto& h : held) {
        SCOPED_TRACE(static_cast<int>(h.key));
        focusOn(h.button);
        exports = 0;
        backend_->injectKeyDown(surface, h.key);
        settle();
        // Enter has exported by now and so moved the focus to the list. Putting it back lets the
        // repeats reach the button, where a second export would show.
        if (h.key == Key::Enter) focusOn(h.button);  // as a user who went back to the button
        // The last argument marks these as repeats of a key still held, not as new presses.
        for (int i = 0; i < 5; ++i) backend_->injectKeyDown(surface, h.key, kModNone, true);
        backend_->injectKeyUp(surface, h.key);
        settle();
        // Read after the key is up, so it does not matter whether the action comes with the press
        // or with the release.
        EXPECT_EQ(exports, 1);
    }
}

TEST_F(MainWindowTest, EveryPagesMnemonicsAreUnique) {
    startLayer();
    RefPtr<MainWindow> main = openMain();
    ASSERT_TRUE(main);
    main->Start();
    settle();
    Application* app = main->application();
    // The least number of mnemonics for each page, in page order. Without it a scan that found no
    // marked letter at all would pass as free of duplicates.
    const int minimum[Application::kPageCount] = {6, 11, 17, 4, 2};
    for (int32_t page = 0; page < Application::kPageCount; ++page) {
        SCOPED_TRACE(page);
        app->SelectTab(page, false);
        settle();
        Panel* panel = dynamic_cast<Panel*>(app->panelAt(page));
        ASSERT_TRUE(panel);
        // The letters already taken on this page. It starts empty for each page, because the same
        // letter may serve on several.
        std::string seen;
        for (WindowHandle control : GetChildren(panel->dialog())) {
            const std::string text = GetWindowText(control);
            // Stops one short of the end, so text[k + 1] exists and a lone ampersand at the end is
            // passed over.
            for (size_t k = 0; k + 1 < text.size(); ++k) {
                if (text[k] != '&') continue;
                // A doubled ampersand is the way to write a plain one, not a mnemonic. Both are
                // skipped, or the second would be taken for the start of a mark.
                if (text[k + 1] == '&') {
                    ++k;
                    continue;
                }
                // Lower case makes "&S" and "&s" the same key. The cast to unsigned char is needed
                // because tolower is undefined for negative values.
                const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text[k + 1])));
                EXPECT_EQ(seen.find(letter), std::string::npos) << text;
                seen += letter;
                // Only the first marked letter of a text counts.
                break;
            }
        }
        EXPECT_GE(static_cast<int>(seen.size()), minimum[page]) << seen;
    }
}

// A control's rectangle in the main window's client area.
Rect placeOf(const MainWindow* main, WindowHandle control) {
    return MapWindowRect(control, main->handle(), GetClientRect(control));
}

TEST_F(MainWindowTest, TheStocksPageGrowsWithTheWindowAndNoPageCoversTheStatusLine) {
    // The 830 by 658 case has to stay first: the later cases measure their growth against the
    // rectangles it records.
    const struct {
        Size screen;
        Size window;
    } cases[] = {
        {{1920, 1200}, {830, 658}},  {{1920, 1200}, {1200, 900}}, {{1920, 1200}, {1600, 1100}},
        {{1920, 1200}, {831, 700}},  {{1920, 1200}, {1400, 658}}, {{1024, 600}, {790, 494}},
        {{1024, 600}, {900, 560}},   {{800, 540}, {790, 439}},
    };
    // Outside the loop so that it lasts from pass to pass. The chart's entry is empty until the
    // first case has filled it, and the growth checks look for that.
    Rect atDefault[3];  // the chart, the Dow box, the listing at 830 by 658
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.window.width << "x" << c.window.height << " on " << c.screen.width
                                          << "x" << c.screen.height);
        startLayer(c.screen);
        RefPtr<MainWindow> main = openMain();
        ASSERT_TRUE(main);
        main->Start();
        settle();
        backend_->injectResize(GetWindowSurface(main->handle()), c.window);
        settle();
        // Makes sure the requested size was granted in full; the figures below are all worked out
        // from it.
        ASSERT_EQ(GetClientRect(main->handle()), Rect::fromSize(0, 0, c.window.width, c.window.height));
        Application* app = main->application();
        const Rect bar = placeOf(main.get(), main->statusBar()->controlHandle());
        EXPECT_EQ(bar.left, 0);
        EXPECT_EQ(bar.right, c.window.width);
        EXPECT_EQ(bar.bottom, c.window.height);
        // The height left for a page. With its top at 32, a page this high ends 10 pixels above
        // the status line.
        const int32_t pageHeight = c.window.height - main->statusBar()->Height() - 42;
        for (int32_t page = 0; page < Application::kPageCount; ++page) {
            SCOPED_TRACE(page);
            app->SelectTab(page, false);
            settle();
            PagePanel* panel = dynamic_cast<PagePanel*>(app->panelAt(page));
            ASSERT_TRUE(panel);
            const Rect dialog = placeOf(main.get(), panel->dialog());
            // Every page stands at the page's top left and stops above the status line.
            EXPECT_EQ(dialog.left, 8 + 0);
            EXPECT_EQ(dialog.top, 32);
            EXPECT_LE(dialog.bottom, bar.top);
            EXPECT_LE(dialog.right, c.window.width);
            if (page != Application::kStocksPage) {
                // The others keep their own size where it fits.
                EXPECT_EQ(dialog.width(), std::min(panel->templateWidth(), c.window.width - 16));
                EXPECT_EQ(dialog.height(), std::min(panel->templateHeight(), pageHeight));
                continue;
            }
            StocksPanel* stocks = static_cast<StocksPanel*>(panel);
            // The growth over the standard size, negative on a smaller window. At 1200 by 900, dx
            // is 370 and dy is 242.
            const int32_t dx = c.window.width - MainWindow::kWidth, dy = c.window.height - MainWindow::kHeight;
            auto rect = [&](int32_t id) { return placeOf(main.get(), stocks->ControlHandle(id)); };
            const Rect chart = rect(StocksPanel::kChartArea), dow = rect(StocksPanel::kDowBox),
                       list = rect(StocksPanel::kStockList);
            // The standard size: records the reference rectangles, and the page must match its
            // template exactly.
            if (c.window.width == 830 && c.window.height == 658) {
                atDefault[0] = chart;
                atDefault[1] = dow;
                atDefault[2] = list;
                EXPECT_EQ(dialog.width(), panel->templateWidth());
                EXPECT_EQ(dialog.height(), panel->templateHeight());
            } else if (dx >= 0 && dy >= 0 && !atDefault[0].isEmpty()) {
                // The chart takes the extra width and half the extra height, the listing the rest.
                EXPECT_EQ(chart.width(), atDefault[0].width() + dx);
                // Integer halves: with dy = 242 the chart and the listing each gain 121. For an
                // odd dy the chart gets the smaller half and the listing the remainder, so no
                // pixel is lost between them.
                EXPECT_EQ(chart.height(), atDefault[0].height() + dy / 2);
                EXPECT_EQ(dow.left, atDefault[1].left + dx);
                EXPECT_EQ(list.width(), atDefault[2].width() + dx);
                EXPECT_EQ(list.height(), atDefault[2].height() + (dy - dy / 2));
                // The listing's distance from the page's right edge stays as it was at the
                // standard size, where that edge lies at the template's width plus 8.
                EXPECT_EQ(dialog.right - list.right, panel->templateWidth() + 8 - atDefault[2].right);
            }
            // Nothing overlaps, everything stays inside the page.
            const int32_t ids[] = {StocksPanel::kChartArea,   StocksPanel::kDowBox,       StocksPanel::kDowChartButton,
                                   StocksPanel::kSpxBox,      StocksPanel::kNasdaqBox,    StocksPanel::kNasdaqChartButton,
                                   StocksPanel::kSymbolBox,   StocksPanel::kLookupButton, StocksPanel::kLookupLabel,
                                   StocksPanel::kHorizonCombo, StocksPanel::kScreenTitle, StocksPanel::kExportButton,
                                   StocksPanel::kListingTitle, StocksPanel::kFirstColumnTitle + 7,
                                   StocksPanel::kStockList};
            for (int32_t a : ids) {
                // On a page narrower than the template the listing's columns run past its end.
                if (dx >= 0 || a != StocksPanel::kFirstColumnTitle + 7) {
                    // A rectangle that equals its own intersection with the page lies wholly
                    // inside it.
                    EXPECT_EQ(dialog.intersection(rect(a)), rect(a)) << a;
                }
                // a < b takes each pair once and leaves out a control paired with itself.
                for (int32_t b : ids)
                    if (a < b) {
                        EXPECT_TRUE(rect(a).intersection(rect(b)).isEmpty()) << a << " and " << b;
                    }
            }
            // The last title reaches the listing's right end (less its scroll bar); the listing
            // holds an item for every row it shows, and at least three rows.
            const Rect last = rect(StocksPanel::kFirstColumnTitle + 7);
            if (dx >= 0) {
                // Allows up to 20 pixels between the last title and the listing's edge.
                EXPECT_GE(last.right, list.right - 20);
                EXPECT_LE(last.right, list.right);
            }
            // A page of 400 pixels or less, as in the 790 by 439 window, has to show only one row.
            EXPECT_GE(list.height(), (pageHeight > 400 ? 3 : 1) * StocksPanel::kRowHeight);
            // Asks the list box itself how many items it holds: fewer than the rows that fit would
            // leave blank space at the bottom.
            EXPECT_GE(static_cast<int32_t>(SendMessage(stocks->ControlHandle(StocksPanel::kStockList),
                                                       msg::ListGetCount)),
                      list.height() / StocksPanel::kRowHeight);
        }
        // The close remembers the selected page, and all passes share one settings file. Going
        // back to the first page lets the next pass start there.
        app->SelectTab(0, false);
        main = nullptr;
        TearDown();
    }
}

TEST_F(MainWindowTest, ARestartBringsBackEveryRememberedChoice) {
    // A screen large enough for the window to be moved to 1100 by 800 and still lie fully on it.
    startLayer({1920, 1200});
    RefPtr<MainWindow> main = openMain();
    ASSERT_TRUE(main);
    main->Start();
    settle();
    // The first run: nothing remembered yet, everything as by default.
    EXPECT_EQ(main->application()->selectedIndex(), 0);
    EXPECT_EQ(main->application()->screenCriteria().active, 0);
    // Kept to show at the end that the restored window did not simply open in its first place.
    const Rect opened = GetWindowRect(main->handle());

    // Several fields get a value that zeroing would not give. aboveAverageOn is left at 0, so a
    // mix-up of neighbouring switches would show.
    ScreenCriteria screen{};
    screen.volumeOn = 1;
    screen.minVolumeK = 250;
    screen.priceOn = 1;
    // 2.5 and 99.75 have exact binary forms, so the restored values can be compared for equality.
    screen.priceLow = 2.5;
    screen.priceHigh = 99.75;
    screen.topBottom = 2;
    screen.tradingRange = 1;
    screen.active = 1;
    main->application()->screenCriteria() = screen;
    StocksPanel* stocks = dynamic_cast<StocksPanel*>(main->application()->panelAt(Application::kStocksPage));
    ASSERT_TRUE(stocks);
    stocks->sortByColumn(kColumnLongTerm, false);
    // Set field by field over the defaults. preSort is not touched and must come back as 1.
    BacktestSettings backtest{};
    backtest.days = 75;
    backtest.maxPortfolio = 5;
    backtest.trailingStopOn = 0;
    backtest.stopLossOn = 1;
    backtest.stopLossPercent = 7.5;
    backtest.stockScoreMin = -12.25;
    // Puts the choices on the pages themselves, as a restart does, so the close has to collect
    // them from there.
    restoreBacktestSettings(main->application()->panelAt(Application::kBacktestPage), backtest);
    restoreSearchChoices(main->application()->panelAt(Application::kAnalysisPage), SearchChoices{true, 400});
    main->application()->SelectTab(Application::kBacktestPage, false);
    const Rect moved = Rect::fromSize(40, 30, 1100, 800);
    MoveWindow(main->handle(), moved);
    settle();
    // From here on what is remembered exists only in the settings: this reference goes first, then
    // closeMain ends the run.
    main = nullptr;
    closeMain();

    main = openMain();
    ASSERT_TRUE(main);
    // Place, screen, sorting, back-test and search choices are checked before Start, as opening
    // the window has already restored them.
    EXPECT_EQ(GetWindowRect(main->handle()), moved);
    const ScreenCriteria& back = main->application()->screenCriteria();
    EXPECT_EQ(back.active, 1);
    EXPECT_EQ(back.volumeOn, 1);
    EXPECT_EQ(back.minVolumeK, 250);
    EXPECT_EQ(back.priceOn, 1);
    EXPECT_EQ(back.aboveAverageOn, 0);
    EXPECT_EQ(back.priceLow, 2.5);
    EXPECT_EQ(back.priceHigh, 99.75);
    EXPECT_EQ(back.topBottom, 2);
    EXPECT_EQ(back.tradingRange, 1);
    stocks = dynamic_cast<StocksPanel*>(main->application()->panelAt(Application::kStocksPage));
    ASSERT_TRUE(stocks);
    EXPECT_EQ(stocks->restoredSortColumn(), kColumnLongTerm);
    const BacktestSettings b = backtestSettingsOf(main->application()->panelAt(Application::kBacktestPage));
    EXPECT_EQ(b.days, 75);
    EXPECT_EQ(b.maxPortfolio, 5);
    EXPECT_EQ(b.trailingStopOn, 0);
    EXPECT_EQ(b.stopLossOn, 1);
    EXPECT_EQ(b.stopLossPercent, 7.5);
    EXPECT_EQ(b.stockScoreMin, -12.25);
    EXPECT_EQ(b.preSort, 1);
    const SearchChoices search = searchChoicesOf(main->application()->panelAt(Application::kAnalysisPage));
    EXPECT_TRUE(search.longTerm);
    EXPECT_EQ(search.generations, 400);
    // The remembered page is looked at only after Start has run.
    main->Start();
    settle();
    EXPECT_EQ(main->application()->selectedIndex(), Application::kBacktestPage);
    // A smaller screen since: the window comes back onto it, as large as it can be.
    MoveWindow(main->handle(), Rect::fromSize(900, 700, 1000, 700));
    main = nullptr;
    closeMain();
    // closeMain has initialized the context again on the old screen. TearDown now takes it and the
    // layer down, so that another screen can be started.
    TearDown();
    startLayer({1024, 768});
    main = openMain();
    ASSERT_TRUE(main);
    const Rect onScreen = GetWindowRect(main->handle());
    EXPECT_EQ(onScreen.width(), 1000);
    EXPECT_EQ(onScreen.height(), 700);
    EXPECT_GE(onScreen.left, 0);
    EXPECT_GE(onScreen.top, 0);
    EXPECT_LE(onScreen.right, 1024);
    EXPECT_LE(onScreen.bottom, 768);
    EXPECT_NE(opened, onScreen);
}

// The store reads the sandbox's settings file, never the user's.
class RememberedChoicesTest : public apptest::AppSandbox {};

// Each stored choice is one line of numbers, taken whole or not at all: one missing, surplus,
// fractional or out-of-range number gives the default for the entire choice. The exception is an
// on-screen position, where negative numbers are valid.
TEST_F(RememberedChoicesTest, AValueThatCannotBeReadFallsBackToItsDefault) {
    // One table serves six readers. What each returns is put into a short text, so that a row can
    // show both the input and the expected result.
    const struct {
        const char* name;
        const char* text;  // null: absent
        std::string read;  // what the reader gives, as text
    } cases[] = {
        {kLastPageSetting, nullptr, "0"},        {kLastPageSetting, "3", "3"},
        {kLastPageSetting, "5", "0"},            {kLastPageSetting, "-1", "0"},
        {kLastPageSetting, "2.5", "0"},          {kLastPageSetting, "2 2", "0"},
        {kLastPageSetting, "two", "0"},          {kLastPageSetting, "", "0"},
        {kListingSortSetting, "7 0", "7 0"},     {kListingSortSetting, "0 1", "0 1"},
        {kListingSortSetting, "8 0", "none"},    {kListingSortSetting, "7", "none"},
        {kListingSortSetting, "7 2", "none"},    {kListingSortSetting, "7 0 1", "none"},
        {kListingSortSetting, "nan 0", "none"},  {kListingSortSetting, nullptr, "none"},
        {kScreenSetting, "1 0 0 0 0 500 0 0", "active 1 vol 500"},
        {kScreenSetting, "0 0 1 2 0 0 0 0", "active 1 vol 0"},
        {kScreenSetting, "0 0 0 0 0 500 0 0", "active 0 vol 500"},
        {kScreenSetting, "1 0 0 3 0 500 0 0", "active 0 vol 0"},
        {kScreenSetting, "1 0 0 0 0 500 0", "active 0 vol 0"},
        {kScreenSetting, "1 0 0 0 0 500 inf 0", "active 0 vol 0"},
        {kScreenSetting, "1 0 0 0 0 1e99 0 0", "active 0 vol 0"},
        {kScreenSetting, "2 0 0 0 0 500 0 0", "active 0 vol 0"},
        {kWindowPlaceSetting, "10 20 900 700", "10 20 900 700"},
        {kWindowPlaceSetting, "-50 -20 900 700", "-50 -20 900 700"},
        {kWindowPlaceSetting, "10 20 0 700", "none"},
        {kWindowPlaceSetting, "10 20 900", "none"},
        {kWindowPlaceSetting, "10 20 900.5 700", "none"},
        {kWindowPlaceSetting, "10 20 99999999 700", "none"},
        {kWindowPlaceSetting, "10,20,900,700", "none"},
        {kBacktestSetting, "75 5 0 0 0 0 0 0 1 0 35 0 1 15 4 0 0 0 1 4 0 0", "75 5 long"},
        {kBacktestSetting, "30 5 0 0 0 0 0 0 1 0 35 0 1 15 4 0 0 0 1 4 0 0", "27 10 short"},
        {kBacktestSetting, "75 0 0 0 0 0 0 0 1 0 35 0 1 15 4 0 0 0 1 4 0 0", "27 10 short"},
        {kBacktestSetting, "75 5 0 0 0 0 0 0 2 0 35 0 1 15 4 0 0 0 1 4 0 0", "27 10 short"},
        {kBacktestSetting, "75 5 0 0 0 0 0 0 1 0 35 0 1 15 4 0 0 0 1 4 0", "27 10 short"},
        {kBacktestSetting, "75 5.5 0 0 0 0 0 0 1 0 35 0 1 15 4 0 0 0 1 4 0 0", "27 10 short"},
        {kSearchSetting, "1 400", "long 400"},
        {kSearchSetting, "0 1", "short 1"},
        {kSearchSetting, "1 0", "short 250"},
        {kSearchSetting, "2 400", "short 250"},
        {kSearchSetting, "1 4e9", "short 250"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << "=" << (c.text ? c.text : "(absent)"));
        SettingsStore store("Software\\KVR\\VeltrascoChoicesTest", "1.00");
        // A null text leaves the value unset, which is not the same case as an empty one.
        if (c.text) store.setText(c.name, c.text);
        std::string read;
        if (std::string(c.name) == kLastPageSetting) {
            // With five pages, 0 to 4 are valid: "3" is kept, while "5" and "-1" fall back to the
            // first page.
            read = std::to_string(readLastPage(store, 5));
        } else if (std::string(c.name) == kListingSortSetting) {
            const auto sort = readListingSort(store, 8);
            // With eight columns, 0 to 7 are valid, followed by 0 or 1 for the direction. Column 0
            // is a real choice, so a failed reading gives no value at all instead of 0.
            read = sort ? std::to_string(sort->column) + " " + (sort->descending ? "1" : "0") : "none";
        } else if (std::string(c.name) == kScreenSetting) {
            const ScreenCriteria s = readScreenCriteria(store);
            // The active flag follows from the criteria that are on: a line with 0 for its first
            // number is still active through its third and fourth, and with the first five all 0
            // it is not. An unreadable line gives volume 0, which tells it from a readable one
            // that is merely inactive.
            read = "active " + std::to_string(s.active) + " vol " + std::to_string(s.minVolumeK);
        } else if (std::string(c.name) == kBacktestSetting) {
            const BacktestSettings b = readBacktestChoices(store);
            // The line needs 22 numbers; one with 21 is refused. Days 30, portfolio 0 and 5.5, or
            // a switch of 2 each bring back the full default of 27 days, 10 stocks and the
            // short-term model.
            read = std::to_string(b.days) + " " + std::to_string(b.maxPortfolio) + (b.longTermModel ? " long" : " short");
        } else if (std::string(c.name) == kSearchSetting) {
            const SearchChoices s = readSearchChoices(store);
            // The horizon must be 0 or 1, and the generations a positive count within limits. "1
            // 0" therefore loses its long term as well and reads "short 250".
            read = std::string(s.longTerm ? "long " : "short ") + std::to_string(s.generations);
        } else {
            // Left, top, width and height. The corner may be negative, as for a window partly off
            // the screen, but both sizes must be positive whole numbers of a plausible size.
            const auto place = readWindowPlace(store);
            read = place ? std::to_string(place->left) + " " + std::to_string(place->top) + " " +
                               std::to_string(place->width()) + " " + std::to_string(place->height())
                         : "none";
        }
        EXPECT_EQ(read, c.read);
    }
}

// The size is settled first, between the minimum and the work area; then the window is moved just
// as far as it takes to lie inside.
TEST_F(RememberedChoicesTest, APlaceComesBackOntoTheWorkArea) {
    // The work area begins at 30 and ends at 800. A 900 by 700 window placed too far right and
    // down therefore lands at 1280 - 900 = 380 and 800 - 700 = 100.
    const Rect work = Rect::fromSize(0, 30, 1280, 770);
    const struct {
        Rect place;
        Rect expected;
    } cases[] = {
        {Rect::fromSize(100, 100, 900, 700), Rect::fromSize(100, 100, 900, 700)},
        {Rect::fromSize(2000, 1500, 900, 700), Rect::fromSize(380, 100, 900, 700)},
        {Rect::fromSize(-400, -300, 900, 700), Rect::fromSize(0, 30, 900, 700)},
        {Rect::fromSize(10, 10, 3000, 2000), Rect::fromSize(0, 30, 1280, 770)},
        {Rect::fromSize(10, 40, 300, 200), Rect::fromSize(10, 40, 830, 658)},
    };
    // 830 by 658 is the least size: the stored 300 by 200 is enlarged to it and keeps its corner
    // at 10, 40, since it still fits.
    for (const auto& c : cases) EXPECT_EQ(placeOnWorkArea(c.place, work, 830, 658), c.expected) << c.place.left;
}

// The order is the option, the setting, GDK_SCALE and last the desktop's dots per inch divided by
// 96. A source that is absent, empty or unreadable passes the question on, and with none left the
// factor is 1.
TEST(DisplayScaleTest, TheFactorComesFromTheFirstSourceThatGivesOne) {
    // In the second row all four sources speak and the option's 2 wins, although 288 dots per inch
    // alone would give 3. Typed factors are rounded to quarters too: 1.3 becomes 1.25 and 1.9
    // becomes 2.
    const struct {
        std::string option;
        const char* setting;
        const char* gdk;
        std::optional<double> xft;
        double scale;
    } cases[] = {
        {"", nullptr, nullptr, std::nullopt, 1.0},
        {"2", "3", "4", 288.0, 2.0},
        {"", "1.5", "2", 288.0, 1.5},
        {"", "", "2", 288.0, 2.0},
        {"", "big", "2", std::nullopt, 2.0},       // an unreadable setting is passed over
        {"", nullptr, nullptr, 144.0, 1.5},
        {"", nullptr, "", 120.0, 1.25},
        {"", nullptr, nullptr, 110.0, 1.25},      // 1.146 to the nearest quarter
        {"", nullptr, nullptr, 100.0, 1.0},
        {"", nullptr, "0", 192.0, 2.0},           // GDK_SCALE 0 says nothing
        {"", nullptr, nullptr, 9600.0, 1.0},      // beyond 4: no factor
        {"1.3", nullptr, nullptr, std::nullopt, 1.25},
        {"", "1.9", nullptr, std::nullopt, 2.0},
    };
    for (const auto& c : cases) {
        // Null sources appear as "-", which tells them from empty ones in the trace.
        SCOPED_TRACE(c.option + "/" + (c.setting ? c.setting : "-") + "/" + (c.gdk ? c.gdk : "-"));
        EXPECT_EQ(chooseDisplayScale(c.option, c.setting, c.gdk, c.xft), c.scale);
    }
    // The range from 0.5 to 4 is tested before rounding, so 4.2 is refused and not brought down.
    // Of the values near the midpoint, 1.12 goes to 1.0 and 1.13 to 1.25. Blanks around the number
    // are allowed, letters after it are not.
    const struct {
        const char* text;
        std::optional<double> scale;
    } texts[] = {{"2", 2.0},          {" 1.5 ", 1.5},        {"0.5", 0.5},   {"0.3", std::nullopt}, {"4", 4.0},
                 {"4.2", std::nullopt}, {"1.12", 1.0},       {"1.13", 1.25}, {"", std::nullopt},    {"2x", std::nullopt},
                 {"nan", std::nullopt}, {"inf", std::nullopt}, {"-2", std::nullopt}};
    for (const auto& t : texts) EXPECT_EQ(parseScale(t.text), t.scale) << t.text;
    // The resource text holds one "name: value" line for each entry. The last Xft.dpi line counts,
    // so 96 followed by 120 gives 120. A wildcard name is a different entry, and a value that is
    // negative or no number gives nothing.
    const struct {
        const char* resources;
        std::optional<double> dpi;
    } resources[] = {
        {"Xft.dpi:\t144\n", 144.0},
        {"Xcursor.size:\t24\nXft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", 192.0},
        {"Xft.dpi: 96\nXft.dpi: 120\n", 120.0},
        {"Xft.dpi:\tabc\n", std::nullopt},
        {"Xft.dpi:\t-5\n", std::nullopt},
        {"*Xft.dpi: 144\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& r : resources) EXPECT_EQ(platform::xftDpiIn(r.resources), r.dpi) << r.resources;
}

TEST_F(MainWindowTest, AtScaleTwoTheWindowFontsAndListingAreTwiceAsLarge) {
    // The figures at 96 dots per inch times 1.5 and 2: 830 becomes 1245 and 1660, and the row
    // height of 15 becomes 22.5, rounded up to 23, and 30.
    const struct {
        int dpi;
        Size window;
        int32_t row;
        int32_t nameColumn;
        int32_t pageTop;
    } cases[] = {{96, {830, 658}, 15, 224, 32}, {144, {1245, 987}, 23, 336, 48}, {192, {1660, 1316}, 30, 448, 64}};
    // Filled by the 96 case, which must therefore come first; the other font heights are measured
    // against it.
    int32_t fontAt96 = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        // Leaves room for the largest case, 1660 by 1316, so no window is cut down to the screen.
        startLayer({2400, 1600});
        // Set before the window is opened, because the frame, its fonts and its pages take their
        // sizes from it as they are made.
        setLogicalPixelsPerInch(c.dpi);
        RefPtr<MainWindow> main = openMain();
        ASSERT_TRUE(main);
        main->Start();
        settle();
        EXPECT_EQ(GetClientRect(main->handle()), Rect::fromSize(0, 0, c.window.width, c.window.height));
        EXPECT_EQ(main->minTrackWidth(), c.window.width);
        EXPECT_EQ(StocksPanel::rowHeight(), c.row);
        StocksPanel* stocks = dynamic_cast<StocksPanel*>(main->application()->panelAt(Application::kStocksPage));
        ASSERT_TRUE(stocks);
        const Rect name = placeOf(main.get(), stocks->ControlHandle(StocksPanel::kFirstColumnTitle + 1));
        EXPECT_EQ(name.width(), c.nameColumn);
        EXPECT_EQ(main->application()->pageRect().y, c.pageTop);
        // The 64-pixel background tile is scaled once, so its pattern keeps its size on the screen.
        ASSERT_TRUE(main->background());
        // At 144 dots per inch the tile is 64 * 144 / 96 = 96 pixels wide. Scaling it twice would
        // give 144.
        EXPECT_EQ(main->background()->width(), 64 * c.dpi / 96);
        // Glyphs are made at the scaled size, not stretched: the font itself is taller.
        const int32_t height = MakeRef<vt::Font>("Arial", 0, 9)->height();
        if (c.dpi == 96) fontAt96 = height;
        // Font heights are whole pixels and do not scale exactly, hence the tolerance of 1.5.
        EXPECT_NEAR(height, fontAt96 * c.dpi / 96.0, 1.5);
        // The page still fills its window and stops above the status line.
        const Rect dialog = placeOf(main.get(), stocks->dialog());
        const Rect bar = placeOf(main.get(), main->statusBar()->controlHandle());
        EXPECT_LE(dialog.bottom, bar.top);
        // The gap under the page may be at most 12 pixels at normal size, which is 18 and 24 in
        // the larger cases.
        EXPECT_GE(dialog.bottom, bar.top - 12 * c.dpi / 96);
        main = nullptr;
        TearDown();
    }
}

TEST_F(MainWindowTest, TheScreeningPagesLabelMnemonicsWorkTheirControls) {
    startLayer();
    RefPtr<MainWindow> main = openMain();
    ASSERT_TRUE(main);
    main->Start();
    pressMnemonics(*main, Application::kScreeningPage,
                   {
                       {Key::I, kScreenVolumeCheck, true},
                       {Key::I, kScreenVolumeCheck, false},
                       {Key::P, kScreenPriceCheck, true},
                       {Key::S, kScreenOversoldRadio, true},
                       {Key::W, kScreenBreakdownRadio, true},
                       {Key::N, kScreenAnyRangeRadio, true},
                       {Key::B, kScreenOverboughtRadio, true},
                       {Key::S, kScreenOverboughtRadio, false},
                   });
}

// The third row presses Alt+9 and looks at the six-months button, which must have given way.
// Pre-sorting is on by default, so a single Alt+E turns it off.
TEST_F(MainWindowTest, TheBacktestingPagesLabelMnemonicsWorkTheirControls) {
    startLayer();
    RefPtr<MainWindow> main = openMain();
    ASSERT_TRUE(main);
    main->Start();
    pressMnemonics(*main, Application::kBacktestPage,
                   {
                       {Key::Digit9, kBacktestLast90Days, true},
                       {Key::Digit6, kBacktestLast6Months, true},
                       {Key::Digit9, kBacktestLast6Months, false},
                       {Key::B, kBacktestPriceBelowCheck, true},
                       {Key::B, kBacktestPriceBelowCheck, false},
                       {Key::L, kBacktestLongTermModel, true},
                       {Key::H, kBacktestHoldRadio, true},
                       {Key::E, kBacktestPreSortCheck, false},
                   });
}

// The horizon is read with searchChoicesOf, the same reading the restart test uses, so the keys
// are shown to change the choice itself and not just the look of a button.
TEST_F(MainWindowTest, TheAnalysisPagesHorizonLabelsAnswerTheirMnemonics) {
    startLayer();
    RefPtr<MainWindow> main = openMain();
    ASSERT_TRUE(main);
    main->Start();
    main->application()->SelectTab(Application::kAnalysisPage, true);
    settle();
    const SearchChoices start = searchChoicesOf(main->application()->panelAt(Application::kAnalysisPage));
    EXPECT_FALSE(start.longTerm);
    const SurfaceId surface = GetWindowSurface(main->handle());
    // Long, short and long again: each press has to change the present state, beginning with the
    // short term checked above.
    for (const auto& [key, longTerm] : {std::pair{Key::L, true}, std::pair{Key::S, false}, std::pair{Key::L, true}}) {
        backend_->injectKey(surface, key, kModAlt);
        settle();
        EXPECT_EQ(searchChoicesOf(main->application()->panelAt(Application::kAnalysisPage)).longTerm, longTerm);
    }
}

TEST_F(MainWindowTest, DroppedFilesChangeNothing) {
    startLayer();
    RefPtr<MainWindow> main = openMain();
    ASSERT_TRUE(main);
    main->Start();
    settle();
    // Copied into a string, because the bar's own text may change while the drop is handled.
    const std::string shown = main->statusBar()->displayedText();
    DroppedFiles dropped;
    // No such file is ever created in the scratch folder; the drop brings only its name.
    dropped.paths = {dir_ / "History.bin"};
    // The message passes the address of a local object. That works because SendMessage returns
    // only after the window has handled it.
    SendMessage(main->handle(), msg::DropFiles, reinterpret_cast<WParam>(&dropped), 0);
    settle();
    EXPECT_EQ(main->application()->selectedIndex(), 0);
    EXPECT_EQ(main->statusBar()->displayedText(), shown);
    EXPECT_FALSE(AppContext::Get().quitRequested());
}

}  // namespace
}  // namespace vt
