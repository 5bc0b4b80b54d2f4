// The whole program: start-up against a real data server, what the user sees afterwards, the
// version check with its notice answered by clicks, and the built executable's single instance.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <sstream>
#include <filesystem>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/main_window.h"
#include "app/program.h"
#include "app/shell_opener.h"
#include "app/status_bar.h"
#include "app/update_notice.h"
#include "app/version.h"
#include "core/object_list.h"
#include "core/ref_ptr.h"
#include "database/stock_database.h"
#include "database/stock_entry.h"
#include "io/app_settings.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/files.h"
#include "platform/gdi/png_codec.h"
#include "platform/registry.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "tests/e2e/e2e_support.h"
#include "tests/platform/scratch_folder.h"
#include "tests/tools/run_tool.h"
#include "tests/ui/main_loop.h"
#include "ui/app_context.h"
#include "ui/panel.h"

namespace vt {
namespace {

using namespace platform;
using e2e::Child;
using e2e::FeedServer;
using e2e::writeFile;
using tooltest::readFile;
using tooltest::runTool;
using tooltest::ToolRun;
using platform::testing::ScopedEnvironment;
using platform::testing::ScratchFolder;

// The generated market is a few hundred kilobytes: 200 stocks of 120 days and the indices.
constexpr const char* kStocks = "200";
constexpr const char* kBars = "120";
// The same number as kStocks, which is text for the tool's command line; change both together.
constexpr int kListedStocks = 200;
// The same day as the "20081024" that the tests expect in the settings.
constexpr const char* kDataDateText = "Stock data good through 10-24-2008";

// The pictures go to the build folder and not to a test's scratch folder. A failure to create it
// shows when a picture is written.
std::string screenshotFolder() {
    const std::string folder = std::string(VELTRASCO_BINARY_DIR) + "/e2e";
    createFolders(folder);
    return folder;
}

// What the test saw once the start sequence had run.
struct Seen {
    // Set by the hook alone. Tests assert it first, because InfoUnavailable below is both the
    // default and a result some of them expect.
    bool started = false;
    FeedUpdateResult result = FeedUpdateResult::InfoUnavailable;
    // -1 means that the database had no list at all, which differs from an empty list with 0.
    int listed = -1;
    bool scoresMissing = true;
    std::string message;
    std::vector<std::string> parts;
    StartOutcome outcome = StartOutcome::Run;
    bool quitting = false;
};

// The market is generated once for the suite and only read afterwards. Each test gets its own
// folder, environment and server, so a test that needs an earlier start has to make one itself.
class ProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        market_ = new ScratchFolder();
        const ToolRun made = runTool(
            VELTRASCO_FEED_TOOL, {"generate", "--out", *market_ / "feed", "--stocks", kStocks, "--bars", kBars},
            market_->path());
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    static void TearDownTestSuite() {
        delete market_;
        market_ = nullptr;
    }

    // The environment is built from dir_, so dir_ has to be declared before env_. The proxy
    // variables are cleared because a proxy could take the requests meant for the local server.
    ProgramTest()
        : env_({{"XDG_CONFIG_HOME", dir_ / "config"},
                {"XDG_DATA_HOME", dir_ / "data"},
                {"VELTRASCO_OPENER", std::string("/bin/true")},
                {"VELTRASCO_BACKEND", std::nullopt},
                // The desktop's scale would make every picture another size.
                {"GDK_SCALE", std::nullopt},
                {"VELTRASCO_HEADLESS_SCREEN", std::nullopt},
                {"http_proxy", std::nullopt},
                {"HTTP_PROXY", std::nullopt},
                {"all_proxy", std::nullopt},
                {"ALL_PROXY", std::nullopt}}) {
        // Records what would be opened as type, space and target, instead of opening it. The
        // lambda holds this, so it must not outlive the fixture.
        SetDocumentOpener([this](const char* type, const char* target) {
            opened.emplace_back(std::string(type) + " " + target);
            return Status::Ok();
        });
    }
    // Both hooks are set through static or free functions and refer to this fixture or to a test's
    // locals, so they are taken back before the next test.
    ~ProgramTest() override {
        SetDocumentOpener(nullptr);
        UpdateNotice::SetShownHook(nullptr);
    }

    // The served folder: the generated History.bin and its Info.txt with the version line given.
    void serve(const std::string& version = kProgramVersion) {
        // A failed ASSERT here leaves serve() only; the calling test goes on.
        ASSERT_TRUE(createFolders(dir_ / "feed/Tarnwell"));
        writeFile(dir_ / "feed/Tarnwell/History.bin", readFile(*market_ / "feed/Tarnwell/History.bin"));
        // Info.txt has to be in place before the server is started and a program asks for it.
        setServedVersion(version);
        // A second call replaces the server, and the port can change with it, so callers ask for
        // url() again.
        server_ = std::make_unique<FeedServer>(dir_ / "feed", dir_ / "serve.log");
        ASSERT_GT(server_->port(), 0);
    }
    // Line 4 of Info.txt, "Version", the value after its TAB.
    void setServedVersion(const std::string& version) {
        // Reads the generated file and not the served copy, so repeated calls start from the same
        // text.
        std::istringstream in(readFile(*market_ / "feed/Tarnwell/Info.txt"));
        std::string text;
        for (std::string line; std::getline(in, line);) {
            // getline drops the line feed but keeps a carriage return. The replaced line therefore
            // brings its own: "Version", TAB, "1.5", CR, and the LF is added below.
            if (line.rfind("Version\t", 0) == 0) line = "Version\t" + version + "\r";
            text += line + "\n";
        }
        writeFile(dir_ / "feed/Tarnwell/Info.txt", text);
    }

    // The program in this process, on a headless screen, up to the end of its start sequence;
    // then `more` with the main window, and the program ends.
    Seen start(const std::function<void(MainWindow&)>& more = {}, const std::string& feed = "") {
        // The backend lives on this stack frame, so backend_ is valid only while runProgram runs,
        // which is when clickAt may be used.
        HeadlessBackend backend;
        backend_ = &backend;
        ProgramOptions options;
        // Without an address of its own a test must have called serve() first, as server_ is null
        // until then.
        options.feedUrl = feed.empty() ? server_->url() : feed;
        options.exitAfterStart = true;
        ProgramHooks hooks;
        hooks.backend = &backend;
        Seen seen;
        // Runs inside runProgram while the window exists. What the test wants later is copied into
        // seen, because the window may not be used after the program has ended.
        hooks.afterStart = [&](MainWindow& window) {
            seen.started = true;
            seen.result = window.feedResult();
            StockDatabase* db = window.application()->database();
            seen.listed = db->entries() ? db->entries()->count() : -1;
            seen.scoresMissing = db->scoresMissing();
            seen.message = window.statusBar()->displayedText();
            // Starts at 1: the first part is left out, and the message is taken by displayedText()
            // above.
            for (int i = 1; i < window.statusBar()->partCount(); ++i) seen.parts.push_back(window.statusBar()->partText(i));
            seen.outcome = window.startOutcome();
            seen.quitting = AppContext::Get().quitRequested();
            // Called last, so clicks made by the test do not change what seen holds.
            if (more) more(window);
        };
        // A bad exit code is reported but seen is still returned; if the hook did not run, started
        // stays false.
        EXPECT_EQ(runProgram(options, hooks), 0);
        backend_ = nullptr;
        return seen;
    }

    // The waiting work is run first and the presents are flushed after it, so that the drawing a
    // click causes is included.
    void settle() {
        vt::testing::runUntilIdle();
        FlushPresents();
    }

    // Only queues the input and does not settle, so it can also be called from the notice's hook,
    // where the notice's own loop takes the click.
    void clickAt(WindowHandle top, Point client) {
        const SurfaceId surface = GetWindowSurface(top);
        backend_->injectMouseMove(surface, client);
        backend_->injectClick(surface, client);
    }

    // The header's rectangle is relative to the tab control, so the control's origin is added.
    // With origin x 4, header x 10 and width 60 the click lands at 4 + 10 + 30 = 44.
    void clickTab(MainWindow& window, int32_t index) {
        Application* tabs = window.application();
        const Bounds header = tabs->HeaderRect(index);
        const Point origin = tabs->originOnHost();
        clickAt(window.handle(), {origin.x + header.x + header.width / 2, origin.y + header.y + header.height / 2});
        settle();
    }

    // A missing key, a missing value and an empty value all come back as "".
    static std::string storedSetting(const char* name) {
        RegistryKey key;
        std::string value;
        if (RegistryKey::open(RegistryRoot::CurrentUser, kSettingsKeyPath, key) != RegistryStatus::Ok) return "";
        return key.queryValue(name, value) == RegistryStatus::Ok ? value : "";
    }

    static ScratchFolder* market_;
    // Declared before env_ and server_: members are destroyed in reverse order, so the server ends
    // before its folder object does.
    ScratchFolder dir_;
    ScopedEnvironment env_;
    std::unique_ptr<FeedServer> server_;
    HeadlessBackend* backend_ = nullptr;
    std::vector<std::string> opened;
};

ScratchFolder* ProgramTest::market_ = nullptr;

TEST_F(ProgramTest, TheFirstStartDownloadsScoresAndListsTheMarket) {
    serve();
    const Seen seen = start([&](MainWindow& window) {
        // Every listed stock was scored, and the listing shows them.
        ObjectList* entries = window.application()->database()->entries();
        // A score of 0 counts as not scored here, and the test asks for more than half, at least
        // 101 of 200.
        int scored = 0;
        for (int32_t i = 0; i < entries->count(); ++i)
            if (entries->AtAs<StockEntry>(i)->shortTermScore != 0) ++scored;
        EXPECT_GT(scored, kListedStocks / 2);
        ASSERT_TRUE(writePng(*GetWindowBitmap(window.handle()), screenshotFolder() + "/first-start.png"));
    });
    // The ASSERT in the lambda leaves only the lambda, so the checks from here on run even if the
    // picture could not be written.
    ASSERT_TRUE(seen.started);
    EXPECT_EQ(seen.result, FeedUpdateResult::Downloaded);
    EXPECT_EQ(seen.listed, kListedStocks);
    EXPECT_EQ(seen.message, "Ready.");
    EXPECT_EQ(seen.parts, (std::vector<std::string>{"Version 1.4", kDataDateText}));
    EXPECT_EQ(seen.outcome, StartOutcome::Run);
    EXPECT_FALSE(seen.quitting);
    // One request each: the start asks for Info.txt first and then fetches the data once.
    EXPECT_EQ(server_->countRequests("/Tarnwell/Info.txt"), 1);
    EXPECT_EQ(server_->countRequests("/Tarnwell/History.bin"), 1);
    // The scored database was saved, and the date of its data stored.
    const std::string saved = readFile(dir_ / "data/KVR/Stock Data/History.bin");
    // Saving keeps the size of the served file but not its bytes, as the saved copy holds the
    // scores.
    EXPECT_EQ(saved.size(), readFile(dir_ / "feed/Tarnwell/History.bin").size());
    EXPECT_NE(saved, readFile(dir_ / "feed/Tarnwell/History.bin"));
    EXPECT_EQ(storedSetting(kLastGoodDateSetting), "20081024");
}

TEST_F(ProgramTest, TheSecondStartLoadsTheLocalFileWithoutDownloading) {
    serve();
    // Both starts use the same data folder, so the second finds the file saved by the first.
    EXPECT_EQ(start().result, FeedUpdateResult::Downloaded);
    const Seen again = start();
    EXPECT_EQ(again.result, FeedUpdateResult::LoadedLocal);
    EXPECT_EQ(again.listed, kListedStocks);
    EXPECT_FALSE(again.scoresMissing);
    EXPECT_EQ(again.parts, (std::vector<std::string>{"Version 1.4", kDataDateText}));
    // The counts run over both starts: Info.txt is asked for each time, History.bin only by the
    // first.
    EXPECT_EQ(server_->countRequests("/Tarnwell/Info.txt"), 2);
    EXPECT_EQ(server_->countRequests("/Tarnwell/History.bin"), 1);
}

TEST_F(ProgramTest, EveryPageOpensByItsTab) {
    serve();
    // Declared outside the hook because the pictures are compared after the program has ended.
    std::vector<Bitmap> pages;
    start([&](MainWindow& window) {
        Application* tabs = window.application();
        // Page 0 comes last, so it too is reached by a click from another page.
        for (int32_t i : {1, 2, 3, 4, 0}) {
            SCOPED_TRACE(Application::kPageLabels[i]);
            clickTab(window, i);
            EXPECT_EQ(tabs->selectedIndex(), i);
            // A panel has its dialog while its page shows, and only then.
            for (int32_t k = 0; k < Application::kPageCount; ++k) {
                // The cast gives null for a page that is no Panel, and such a page is skipped.
                if (Panel* panel = dynamic_cast<Panel*>(tabs->panelAt(k))) {
                    EXPECT_EQ(IsWindow(panel->dialog()), k == i) << "page " << k;
                }
            }
            const Bitmap* pixels = GetWindowBitmap(window.handle());
            ASSERT_TRUE(pixels);
            // A copy, since the window's bitmap is drawn over by the next click.
            pages.push_back(*pixels);
            std::string name = std::to_string(i) + "-" + Application::kPageLabels[i];
            for (char& ch : name)
                if (ch == ' ') ch = '-';
            EXPECT_TRUE(writePng(*pixels, screenshotFolder() + "/page-" + name + ".png"));
        }
        // The status line stays put through the switches.
        EXPECT_STREQ(window.statusBar()->displayedText(), "Ready.");
    });
    // Each page looks different from the one before it (stand-in pages differ only by name).
    ASSERT_EQ(pages.size(), 5u);
    // Must match the order of the clicks above: pages[p] is the picture of page order[p].
    const int32_t order[] = {1, 2, 3, 4, 0};
    for (size_t p = 1; p < pages.size(); ++p) {
        // Pairs are compared only when both pages have a real panel.
        if (!Application::hasPanel(order[p]) || !Application::hasPanel(order[p - 1])) continue;
        int differing = 0;
        // Samples every second pixel both ways, without the top and bottom 40 rows. For a window
        // of 830 by 658 that is 289 rows of 415 samples, 119935 in all, so 2000 is less than 2
        // percent.
        for (int y = 40; y < pages[p].height() - 40; y += 2)
            for (int x = 0; x < pages[p].width(); x += 2)
                if (pages[p].pixel(x, y) != pages[p - 1].pixel(x, y)) ++differing;
        EXPECT_GT(differing, 2000) << "page " << p;
    }
}

// One start for each row. An "m" after the version makes a newer one mandatory, but "1.4m" gives
// no notice, as the program is at 1.4 already. Refusing a mandatory version quits; accepting
// either kind opens the page and quits.
TEST_F(ProgramTest, TheVersionCheckOffersDemandsOrKeepsQuiet) {
    enum Answer { kNone, kDownload, kNotNow };
    const struct {
        const char* served;
        Answer answer;  // kNone: no notice is expected
        bool mandatory;
        StartOutcome outcome;
        bool pageOpened;
    } cases[] = {
        {"1.4", kNone, false, StartOutcome::Run, false},
        {"1.4m", kNone, false, StartOutcome::Run, false},
        {"1.5", kNotNow, false, StartOutcome::Run, false},
        {"1.5m", kNotNow, true, StartOutcome::Quit, false},
        {"1.5", kDownload, false, StartOutcome::DownloadThenQuit, true},
        {"1.5m", kDownload, true, StartOutcome::DownloadThenQuit, true},
    };
    serve();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.served) + (c.answer == kDownload ? " download" : " not now"));
        // The server keeps running; only Info.txt changes between the starts.
        setServedVersion(c.served);
        // The opener adds to this list, so the previous row's page has to go.
        opened.clear();
        int notices = 0;
        std::string line;
        bool mandatory = false;
        // Set again for each row because it refers to this pass's locals; the start below is what
        // calls it.
        UpdateNotice::SetShownHook([&](UpdateNotice& notice) {
            ++notices;
            mandatory = notice.mandatory();
            // AdoptRef takes over the reference GetText returns, so nothing is released by hand.
            RefPtr<TextString> text = AdoptRef(notice.GetText(UpdateNotice::kMandatoryLine));
            line = text ? text->data() : "";
            // Answered as a user would: a click on the button, which the notice's own loop takes.
            const int id = c.answer == kDownload ? dialog_id::Ok : dialog_id::Cancel;
            const WindowHandle button = GetDlgItem(notice.dialog(), id);
            // Brings the button's own rectangle into the dialog's coordinates, which clickAt
            // expects when the dialog is its top window.
            const Rect r = MapWindowRect(button, notice.dialog(), GetClientRect(button));
            clickAt(notice.dialog(), {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        });
        const Seen seen = start();
        ASSERT_TRUE(seen.started);
        // Also catches a notice shown twice in one start.
        EXPECT_EQ(notices, c.answer == kNone ? 0 : 1);
        EXPECT_EQ(mandatory, c.mandatory);
        // An optional notice leaves the mandatory line empty.
        EXPECT_EQ(line, c.mandatory ? UpdateNotice::kMandatoryText : "");
        EXPECT_EQ(seen.outcome, c.outcome);
        EXPECT_EQ(seen.quitting, c.outcome != StartOutcome::Run);
        EXPECT_EQ(seen.message, "Ready.");
        EXPECT_EQ(opened, c.pageOpened ? std::vector<std::string>{std::string(".htm ") + kVendorDownloadPage}
                                       : std::vector<std::string>{});
    }
}

TEST_F(ProgramTest, AnUnreachableServerShowsAGoodLocalFileWithItsDateAndTheReason) {
    serve();
    // This start makes the good local file and stores its date; the rows below build on both.
    ASSERT_TRUE(start().started);
    const std::string history = dir_ / "data/KVR/Stock Data/History.bin";
    const std::string saved = readFile(history);
    const std::string closed = "http://127.0.0.1:1/";
    const struct {
        const char* what;
        std::string file;  // "" for none
        bool shown;
    } cases[] = {
        {"the file of the last start", saved, true},
        {"a damaged file", saved.substr(0, saved.size() / 2), false},
        {"no file", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts without the file; remove() does not fail when there is none.
        std::filesystem::remove(history);
        if (!c.file.empty()) writeFile(history, c.file);
        const Seen seen = start({}, closed);
        ASSERT_TRUE(seen.started);
        if (c.shown) {
            EXPECT_EQ(seen.result, FeedUpdateResult::LoadedOffline);
            EXPECT_EQ(seen.listed, kListedStocks);
            EXPECT_FALSE(seen.scoresMissing);
            // rfind from position 0 can match only at the start, so 0 means "begins with". The
            // reason stands between prefix and suffix and is not compared.
            EXPECT_EQ(seen.message.rfind(kOfflineNoticePrefix, 0), 0u) << seen.message;
            EXPECT_NE(seen.message.find(kOfflineNoticeSuffix), std::string::npos) << seen.message;
            EXPECT_EQ(seen.parts, (std::vector<std::string>{"Version 1.4", kDataDateText}));
            // EXPECT_TRUE and not EXPECT_EQ, so a failure does not print the whole file.
            EXPECT_TRUE(readFile(history) == saved);
        } else {
            EXPECT_EQ(seen.result, FeedUpdateResult::InfoUnavailable);
            EXPECT_EQ(seen.listed, 0);
            EXPECT_EQ(seen.message.rfind("No data from the data server: ", 0), 0u) << seen.message;
            // With no data to show there is no date part, only the version.
            EXPECT_EQ(seen.parts, std::vector<std::string>{"Version 1.4"});
        }
        // A failed start leaves the date stored by the first one alone, even when the file is
        // damaged or gone.
        EXPECT_EQ(storedSetting(kLastGoodDateSetting), "20081024");
    }
}

TEST_F(ProgramTest, AnUnreachableServerLeavesAnEmptyListingAndNoNotice) {
    // A port held but never listened on: connections are refused.
    const int held = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so bind picks a free one and getsockname tells which. The socket is kept
    // open until the start is over, so no other process can begin to listen there.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(held, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string closed = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
    int notices = 0;
    // Without Info.txt there is no served version to compare, so no notice may appear.
    UpdateNotice::SetShownHook([&](UpdateNotice&) { ++notices; });
    const Seen seen = start({}, closed);
    ASSERT_TRUE(seen.started);
    EXPECT_EQ(seen.result, FeedUpdateResult::InfoUnavailable);
    EXPECT_EQ(seen.listed, 0);
    EXPECT_EQ(seen.message.rfind("No data from the data server: ", 0), 0u) << seen.message;
    EXPECT_EQ(seen.parts, std::vector<std::string>{"Version 1.4"});
    EXPECT_EQ(notices, 0);
    EXPECT_FALSE(seen.quitting);
    ::close(held);
}

TEST_F(ProgramTest, TheBuiltProgramWritesItsScreenshotAndReportsBadOptions) {
    serve();
    // The programs run below inherit this environment.
    env_.set("DISPLAY", std::nullopt);
    env_.set("WAYLAND_DISPLAY", std::nullopt);
    const std::string png = screenshotFolder() + "/program-stocks.png";
    // A picture left by an earlier run would let the check below pass without a new one.
    removeFile(png);
    // No display and no --backend: headless.
    const ToolRun run =
        runTool(VELTRASCO_PROGRAM, {"--feed", server_->url(), "--screenshot", png, "--exit-after-start"}, dir_.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "screenshot " + png + "\n");
    Bitmap shot;
    ASSERT_TRUE(readPng(png, shot));
    EXPECT_EQ(shot.width(), 830);
    EXPECT_EQ(shot.height(), 658);
    // Counted before the next serve(), which replaces the server.
    EXPECT_EQ(server_->countRequests("/Tarnwell/History.bin"), 1);

    const ToolRun help = runTool(VELTRASCO_PROGRAM, {"--help"}, dir_.path());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--feed URL"), std::string::npos);
    const ToolRun bad = runTool(VELTRASCO_PROGRAM, {"--feed"}, dir_.path());
    // Bad options end with 2, a missing value and an unknown backend alike.
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("--feed needs a value"), std::string::npos);
    const ToolRun backend = runTool(VELTRASCO_PROGRAM, {"--backend", "tty"}, dir_.path());
    EXPECT_EQ(backend.exitCode, 2);

    // A server naming another version: the update notice of a start that ends by itself waits
    // for nobody.
    serve("1.5");
    // The address is asked for again because serve() made a new server. If the notice waited for
    // an answer, this run would not end by itself.
    const ToolRun other = runTool(VELTRASCO_PROGRAM, {"--feed", server_->url(), "--exit-after-start"}, dir_.path());
    EXPECT_EQ(other.exitCode, 0) << other.err;
}

TEST_F(ProgramTest, ASecondCopyHandsItsCommandLineToTheRunningOneAndEnds) {
    serve();
    // No --exit-after-start here: this copy has to keep running while the second one is started.
    Child first({VELTRASCO_PROGRAM, "--backend", "headless", "--feed", server_->url(), "--screenshot",
                 dir_ / "first.png"},
                dir_ / "first.err");
    ASSERT_TRUE(first.started());
    std::string line;
    // Once it has written its screenshot it has started and runs its main loop.
    ASSERT_TRUE(first.readLine(line)) << readFile(dir_ / "first.err");
    EXPECT_EQ(line, "screenshot " + (dir_ / "first.png"));
    // Taken after the first copy's start, so any later request would come from the second.
    const int infoRequests = server_->countRequests("/Tarnwell/Info.txt");

    const ToolRun second = runTool(VELTRASCO_PROGRAM,
                                   {"--backend", "headless", "--feed", server_->url(), "--tab", "Veltrasco Analysis",
                                    "--exit-after-start"},
                                   dir_.path());
    // The second copy ends with success and prints nothing, as handing over is no error.
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out, "");
    // The second copy started nothing: no request, no window; it left its command line.
    EXPECT_EQ(server_->countRequests("/Tarnwell/Info.txt"), infoRequests);
    RegistryKey key;
    ASSERT_EQ(RegistryKey::open(RegistryRoot::CurrentUser, "Software\\Lumeridian\\VELTRASCO", key), RegistryStatus::Ok);
    std::string stored;
    ASSERT_EQ(key.queryValue("CommInstance", stored), RegistryStatus::Ok);
    // The arguments are joined by spaces without the program's path, and the one that contains a
    // space is put in quotes.
    EXPECT_EQ(stored, "--backend headless --feed " + server_->url() + " --tab \"Veltrasco Analysis\" --exit-after-start");

    // The running copy goes on, and closes cleanly when asked to.
    EXPECT_TRUE(first.running());
    // stop() gives -1 for a process killed by the signal, so 0 shows that the program handled
    // SIGTERM and ended by itself. This comes before LastPage is read.
    EXPECT_EQ(first.stop(SIGTERM), 0) << readFile(dir_ / "first.err");
    // It showed the page the second copy named: that is the page it keeps for its next start.
    RegistryKey settings;
    ASSERT_EQ(RegistryKey::open(RegistryRoot::CurrentUser, "Software\\KVR\\Veltrasco", settings), RegistryStatus::Ok);
    std::string page;
    ASSERT_EQ(settings.queryValue("LastPage", page), RegistryStatus::Ok);
    // The page is stored as its index in text form, not by the label given to --tab.
    EXPECT_EQ(page, "3");
}

TEST_F(ProgramTest, AStartWhoseDataCannotBeSavedSaysWhyInsteadOfReady) {
    serve();
    // The data folder cannot be made: a file stands where its parent folder would be.
    writeFile(dir_ / "data", "in the way");
    // The download itself works, so the result and the listing below are those of a good start;
    // only saving fails.
    const Seen seen = start();
    ASSERT_TRUE(seen.started);
    EXPECT_EQ(seen.result, FeedUpdateResult::Downloaded);
    EXPECT_EQ(seen.listed, kListedStocks);
    EXPECT_EQ(seen.message.rfind(kSaveFailedPrefix, 0), 0u) << seen.message;
    // Longer than the prefix, so some reason follows it; its wording is left open.
    EXPECT_GT(seen.message.size(), std::string(kSaveFailedPrefix).size()) << "the reason is told";
    // The date of data that is not on disk is not recorded.
    EXPECT_NE(storedSetting(kLastGoodDateSetting), "20081024");
    // The file in the way is neither replaced nor changed by the failed save.
    EXPECT_EQ(readFile(dir_ / "data"), "in the way");
}

}  // namespace
}  // namespace vt
