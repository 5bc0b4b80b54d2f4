#include "app/main_window.h"

#include <gtest/gtest.h>

#include <string>

#include "app/application.h"
#include "app/program.h"
#include "app/status_bar.h"
#include "app/support_panel.h"
#include "app/update_notice.h"
#include "app/version.h"
#include "io/app_settings.h"
#include "io/settings_store.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "tests/app/app_sandbox.h"
#include "ui/app_context.h"
#include "ui/picture.h"

namespace vt {
namespace {

using namespace platform;

class MainWindowTest : public apptest::ShellTest {
protected:
    void closeMain() {
        AppContext& app = AppContext::Get();
        if (FrameWindow* main = app.mainWindow()) main->CanClose();
        app.Shutdown();
        ASSERT_TRUE(app.Initialize());
    }
};

TEST_F(MainWindowTest, TheFirstRunStoresTheDefaultsAndMakesTheDataFolder) {
    startLayer();
    MainWindow* main = openMain();
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->firstRun());
    SettingsStore* store = main->settings();
    ASSERT_TRUE(store);
    EXPECT_EQ(AppContext::Get().settingsStore(), store);
    EXPECT_STREQ(store->getText(kLastGoodDateSetting, ""), "20060218");
    EXPECT_STREQ(store->getText("wRSI", ""), "-5930");
    EXPECT_STREQ(store->getText("wFRACTL", ""), "-146");
    EXPECT_TRUE(folderExists(dataFolder()));
    EXPECT_FALSE(store->isDirty());  // stored and flushed
    store->setText(kLastGoodDateSetting, "20081024");
    store->flush();
    Release(main);

    // The next start finds the key: nothing is stored over what the program wrote since.
    closeMain();
    main = openMain();
    ASSERT_TRUE(main);
    EXPECT_FALSE(main->firstRun());
    EXPECT_STREQ(main->settings()->getText(kLastGoodDateSetting, ""), "20081024");
    Release(main);
}

TEST_F(MainWindowTest, DamagedSettingsAreToldOnTheStatusLineAndTheRestKept) {
    const std::string file = registryFilePath();
    ASSERT_TRUE(createFolders(folderOfPath(file)));
    ASSERT_TRUE(writeFileAtomically(file, "# Veltrasco registry 1\n[HKEY_CURRENT_USER\\Software\\KVR\\Veltrasco]\n"
                                          "wRSI=1234\nDataServer=%ZZ\n# end\n"));
    startLayer();
    MainWindow* main = openMain();
    ASSERT_TRUE(main);
    EXPECT_STREQ(main->settings()->getText("wRSI", ""), "1234");
    main->Start();
    const std::string shown = main->statusBar()->displayedText();
    const std::string said = "Some settings could not be read and were reset: the old file is at " + file + ".damaged-";
    EXPECT_EQ(shown.substr(0, said.size()), said);
    EXPECT_TRUE(fileExists(shown.substr(shown.find(file))));
    Release(main);
}

TEST_F(MainWindowTest, TheWindowSizeFollowsTheWorkArea) {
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
        MainWindow* main = openMain();
        ASSERT_TRUE(main);
        EXPECT_EQ(GetWindowRect(main->handle()), c.window);
        EXPECT_EQ(main->minTrackWidth(), c.minimum.width);
        EXPECT_EQ(main->minTrackHeight(), c.minimum.height);
        // Dragging an edge stops at the minimum.
        Rect dragged = Rect::fromSize(c.window.left, c.window.top, 300, 200);
        SendMessage(main->handle(), msg::Sizing, 8, reinterpret_cast<LParam>(&dragged));
        EXPECT_EQ(dragged.width(), c.minimum.width);
        EXPECT_EQ(dragged.height(), c.minimum.height);
        Release(main);
        TearDown();
    }
}

TEST_F(MainWindowTest, TheStartSequenceWithoutADataServer) {
    startLayer();
    int notices = 0;
    UpdateNotice::SetShownHook([&](UpdateNotice&) { ++notices; });
    MainWindow* main = openMain();
    ASSERT_TRUE(main);
    StatusBar* bar = main->statusBar();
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
    EXPECT_EQ(main->startOutcome(), StartOutcome::Run);
    EXPECT_FALSE(AppContext::Get().quitRequested());
    Release(main);
}

TEST_F(MainWindowTest, TheTabPagesTakeTheClientAreaAboveTheStatusBar) {
    startLayer();
    MainWindow* main = openMain();
    ASSERT_TRUE(main);
    main->Start();
    settle();
    Application* app = main->application();
    StatusBar* bar = main->statusBar();
    ASSERT_GT(bar->Height(), 0);
    EXPECT_EQ(app->bounds(), (Bounds{0, 0, 830, 658 - bar->Height()}));
    EXPECT_EQ(app->tabCount(), 5);
    for (int32_t i = 0; i < Application::kPageCount; ++i) EXPECT_STREQ(app->tabLabel(i), Application::kPageLabels[i]);
    EXPECT_EQ(app->selectedIndex(), 0);
    // The keyboard is on the first page from the start: typing needs no click first.
    const WindowHandle focus = GetFocus();
    ASSERT_TRUE(focus);
    EXPECT_NE(focus, main->handle());
    EXPECT_TRUE(IsChild(main->handle(), focus));

    backend_->injectResize(GetWindowSurface(main->handle()), {900, 700});
    settle();
    EXPECT_EQ(app->bounds(), (Bounds{0, 0, 900, 700 - bar->Height()}));
    const Rect control = MapWindowRect(bar->controlHandle(), main->handle(), GetClientRect(bar->controlHandle()));
    EXPECT_EQ(control.bottom, 700);
    EXPECT_EQ(control.width(), 900);
    Release(main);
}

TEST_F(MainWindowTest, TheSupportPageDrawsItsPicturesAndOpensTheGuideAndTheWebPages) {
    startLayer();
    MainWindow* main = openMain();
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
    const auto mismatches = [&](int32_t id, const Picture* picture, int dx) {
        const WindowHandle control = support->ControlHandle(id);
        const Rect r = MapWindowRect(control, main->handle(), GetClientRect(control));
        int wrong = 0, compared = 0;
        for (int y = 0; y < picture->height() && y < r.height(); ++y)
            for (int x = 0; x < picture->width(); ++x) {
                const int sx = r.left + dx + x;
                if (sx < r.left || sx >= r.right) continue;
                ++compared;
                if (screen->pixel(sx, r.top + y) != picture->bitmap().pixel(x, y)) ++wrong;
            }
        EXPECT_GT(compared, 1000) << id;
        return wrong;
    };
    EXPECT_EQ(mismatches(SupportPanel::kGuideCover, support->guideCover(), 2), 0);
    EXPECT_EQ(mismatches(SupportPanel::kEmblem, support->emblem(), -2), 0);

    const std::string guide = dataFolder() + "/UserGuide.pdf";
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
    Release(main);
}

TEST_F(MainWindowTest, TheUpdateNoticeSaysWhetherItIsMandatoryAndAnswersByItsButtons) {
    startLayer();
    MainWindow* main = openMain();
    ASSERT_TRUE(main);
    enum Answer { kDownload, kNotNow, kCloseBox };
    const struct {
        bool mandatory;
        Answer answer;
        int result;
    } cases[] = {
        {true, kDownload, 1}, {true, kNotNow, 0}, {false, kDownload, 1}, {false, kNotNow, 0}, {false, kCloseBox, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mandatory ? "mandatory" : "optional") + " answer " + std::to_string(c.answer));
        std::string line = "<not shown>", title;
        UpdateNotice::SetShownHook([&](UpdateNotice& notice) {
            TextString* text = notice.GetText(UpdateNotice::kMandatoryLine);
            line = text ? text->data() : "<no control>";
            Release(text);
            title = GetWindowText(notice.dialog());
            const WindowHandle dialog = notice.dialog();
            if (c.answer == kCloseBox) {
                PostMessage(dialog, msg::SysCommand, static_cast<WParam>(SysCommandCode::Close), 0);
                return;
            }
            const int id = c.answer == kDownload ? dialog_id::Ok : dialog_id::Cancel;
            PostMessage(dialog, msg::Command, commandParam(id, notify::ButtonClicked), toParam(GetDlgItem(dialog, id)));
        });
        UpdateNotice* notice = new UpdateNotice(main, c.mandatory);
        EXPECT_EQ(notice->RunModal(), c.result);
        Release(notice);
        EXPECT_EQ(line, c.mandatory ? "THIS UPDATE IS MANDATORY TO CONTINUE." : "");
        EXPECT_EQ(title, "Update Available");
    }
    Release(main);
}

TEST_F(MainWindowTest, DroppedFilesChangeNothing) {
    startLayer();
    MainWindow* main = openMain();
    ASSERT_TRUE(main);
    main->Start();
    settle();
    const std::string shown = main->statusBar()->displayedText();
    DroppedFiles dropped;
    dropped.paths = {dir_ / "History.bin"};
    SendMessage(main->handle(), msg::DropFiles, reinterpret_cast<WParam>(&dropped), 0);
    settle();
    EXPECT_EQ(main->application()->selectedIndex(), 0);
    EXPECT_EQ(main->statusBar()->displayedText(), shown);
    EXPECT_FALSE(AppContext::Get().quitRequested());
    Release(main);
}

}  // namespace
}  // namespace vt
