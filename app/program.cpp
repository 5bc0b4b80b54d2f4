/*
 * Takes the program from its argument list to its exit status. parseProgramOptions refuses bad
 * input before anything starts; runProgram then claims the single instance, brings up a backend
 * and the window layer, fixes the drawing scale and opens the window through openMainWindow.
 * Start-up work is drained by settle() before the caller's hook, the screenshot and the main loop
 * look at the window. Once the application context is initialized, later failures still pass
 * through the common shut-down at the end, which takes the layers down in reverse order.
 */
#include "app/program.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "app/application.h"
#include "app/display_scale.h"
#include "app/main_window.h"
#include "app/single_instance.h"
#include "app/version.h"
#include "core/ascii_case.h"
#include "platform/backend/backend.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/x_resources.h"
#include "platform/gdi/font.h"
#include "platform/gdi/png_codec.h"
#include "platform/window/window.h"
#include "ui/app_context.h"

namespace vt {

using namespace platform;

namespace {

// The main loop's passes until nothing is left to do: the first paints, the panels' set-up.
void settle() {
    AppContext& app = AppContext::Get();
    // The bound of 10000 passes keeps start-up finite even if handling one message keeps posting
    // another.
    for (int i = 0; i < 10000 && !app.quitRequested(); ++i) {
        MessageRecord m;
        // The message is only looked at, not removed, so that RunPass can still handle it. The
        // loop ends when no message waits and no command is pending.
        if (!PeekMessage(m, {}, 0, 0, kPeekNoRemove) && app.pendingCommands() == 0) break;
        if (!app.RunPass()) break;
    }
    // The loop can end with painting still due, and a screenshot reads the window's bitmap right
    // after this.
    app.PumpPaint();
    FlushPresents();
}

bool writeScreenshot(MainWindow& window, const std::string& path) {
    const Bitmap* pixels = GetWindowBitmap(window.handle());
    if (!pixels || !writePng(*pixels, path)) {
        std::fprintf(stderr, "veltrasco: cannot write the screenshot %s\n", path.c_str());
        return false;
    }
    std::printf("screenshot %s\n", path.c_str());
    // Standard output may be buffered when it goes to a pipe, and the program can run on for long
    // after this line.
    std::fflush(stdout);
    return true;
}

}  // namespace

bool parseProgramOptions(int argc, char** argv, ProgramOptions& out, std::string& error) {
    // Starts from the defaults, so nothing from an earlier call survives. The full line is joined
    // before any checking, since a running copy parses it for itself.
    out = ProgramOptions{};
    out.commandLine = joinCommandLine(argc, argv);
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        // A lone "-" and an empty argument count as plain words too, because an option needs at
        // least two characters.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            // A running copy still gets the whole line.
            out.ignored.push_back(arg);
            continue;
        }
        // Points at the field that takes the next argument, and stays null for switches. The next
        // argument is taken whatever it looks like: "--tab --help" stores "--help" as the page,
        // which the check after the loop refuses with "no page --help".
        std::string* value = nullptr;
        if (arg == "--backend") value = &out.backend;
        else if (arg == "--feed") value = &out.feedUrl;
        else if (arg == "--screenshot") value = &out.screenshot;
        else if (arg == "--tab") value = &out.tab;
        else if (arg == "--scale") value = &out.scale;
        else if (arg == "--exit-after-start") out.exitAfterStart = true;
        else if (arg == "--help" || arg == "-h") out.help = true;
        else if (arg == "--version") out.version = true;
        else if (arg == "--") optionsEnded = true;
        else {
            // Taken as a plain word it would start a program nobody asked for (headless, for ever).
            error = "unknown option " + arg;
            return false;
        }
        if (!value) continue;
        if (i + 1 >= argc || !argv[i + 1]) {
            error = arg + " needs a value";
            return false;
        }
        *value = argv[++i];
    }
    // Values are checked after the loop, so when an option is repeated only its last value counts.
    // An empty value passes and means the same as leaving the option out.
    if (!out.backend.empty() && !parseBackendKind(out.backend)) {
        error = "unknown backend " + out.backend + " (headless or sdl)";
        return false;
    }
    if (!out.scale.empty() && !parseScale(out.scale)) {
        error = "bad scale " + out.scale + " (0.5 to 4)";
        return false;
    }
    if (!out.tab.empty() && pageIndexOf(out.tab) < 0) {
        error = "no page " + out.tab;
        return false;
    }
    return true;
}

std::string chooseBackend(const std::string& option, const char* environment, bool hasDisplay) {
    if (!option.empty()) return option;
    // A variable that is set but empty counts as unset. The name is passed on unchecked;
    // runProgram parses it.
    if (environment && *environment) return environment;
    return hasDisplay ? "sdl" : "headless";
}

int pageIndexOf(const std::string& text) {
    // Only a single character is read as a number: "3" gives page 3, while "12" goes on to the
    // label comparison and, matching none, ends as -1.
    if (text.size() == 1 && text[0] >= '0' && text[0] < '0' + Application::kPageCount) return text[0] - '0';
    for (int i = 0; i < Application::kPageCount; ++i)
        if (EqualsNoCase(text, Application::kPageLabels[i])) return i;
    return -1;
}

RefPtr<MainWindow> openMainWindow(const std::string& feedUrl) {
    AppContext& app = AppContext::Get();
    const RefPtr<MainWindow> window = AdoptRef(new MainWindow());
    window->setServerUrl(feedUrl);
    WindowDescription description;
    description.title = kWindowClassTitle;
    Rect work = GetWorkArea();
    // A work area of width 0 is not usable yet, so it is asked for again, up to ten times. After
    // that the last answer is used as it is.
    for (int tries = 0; work.width() == 0 && tries < 10; ++tries) work = GetWorkArea();
    description.maxWidth = work.width();
    description.maxHeight = work.height();
    description.background = kColourWhite;
    description.flags = WindowDescription::kShown | WindowDescription::kResizable |
                        WindowDescription::kCentreHorizontally | WindowDescription::kCentreVertically;
    app.SetMainWindow(window.get());
    window->PrepareCreate(description);
    if (!window->Create(description)) return nullptr;  // the context lets its reference go at shut-down
    window->restoreWindowPlace();
    return window;
}

int runProgram(const ProgramOptions& options, const ProgramHooks& hooks) {
    // A later copy hands its command line over and starts nothing.
    SingleInstance instance;
    // The instance object has to live until the function ends, because the main loop polls it for
    // the lines of later copies.
    if (!instance.claimOrHandOver(options.commandLine)) return 0;

    // Stays null when the caller brings a backend, which then remains the caller's to destroy.
    std::unique_ptr<Backend> ownBackend;
    Backend* backend = hooks.backend;
    if (!backend) {
#ifdef _WIN32
        const bool hasDisplay = true;  // a Windows desktop always has one
#else
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const bool hasDisplay = (display && *display) || (wayland && *wayland);
#endif
        const std::string name = chooseBackend(options.backend, std::getenv("VELTRASCO_BACKEND"), hasDisplay);
        const std::optional<BackendKind> kind = parseBackendKind(name);
        // An option's name was checked during parsing, but one from the environment is checked
        // here for the first time.
        if (!kind) {
            std::fprintf(stderr, "veltrasco: unknown backend %s (headless or sdl)\n", name.c_str());
            return 2;
        }
        ownBackend = createBackend(*kind);
        if (!ownBackend) {
            std::fprintf(stderr, "veltrasco: the %s backend cannot start\n", name.c_str());
            return 1;
        }
        backend = ownBackend.get();
        // An idle headless program waits for input like a displayed one instead of spinning.
        if (HeadlessBackend* headless = dynamic_cast<HeadlessBackend*>(backend)) headless->setRealWaits(true);
    }
    if (!InitializeWindowing(*backend)) {
        std::fprintf(stderr, "veltrasco: the window layer cannot start\n");
        return 1;
    }
    // Before the first font and the first window: everything is drawn at this scale.
    const std::optional<double> xftDpi =
        std::string_view(backend->name()) == "sdl" ? displayXftDpi() : std::optional<double>();
    const double scale =
        chooseDisplayScale(options.scale, storedScaleSetting().c_str(), std::getenv("GDK_SCALE"), xftDpi);
    // Scale 1 is 96 pixels per inch, so 1.25 gives 120 and 1.5 gives 144. Rounding avoids losing a
    // pixel when the product falls just short of a whole number.
    setLogicalPixelsPerInch(static_cast<int>(std::lround(96 * scale)));
    AppContext& app = AppContext::Get();
    // The context is shared by the whole process. A quit request left from an earlier run would
    // stop settle() and the main loop at once.
    app.ClearQuit();
    if (!app.Initialize()) {
        ShutdownWindowing();
        return 0;
    }

    RefPtr<MainWindow> window = openMainWindow(options.feedUrl);
    int status = 0;
    if (window) {
        window->setKeepChoices(!options.exitAfterStart);
        window->OnCommandLine(options.commandLine.c_str());
        UpdateWindow(window->handle());
        SetCursorShape(CursorShape::Arrow);
        window->Start();
        // The page is chosen only after Start(), and not at all if start-up already asked to quit
        // or left no application object.
        if (!options.tab.empty() && !app.quitRequested() && window->application())
            window->application()->SelectTab(pageIndexOf(options.tab), false);
        settle();
        if (hooks.afterStart) hooks.afterStart(*window);
        if (!options.screenshot.empty()) {
            // The hook may have changed the window, so its messages and paints are worked off
            // before the picture is taken.
            settle();
            if (!writeScreenshot(*window, options.screenshot)) status = 1;
        }
    } else {
        std::fprintf(stderr, "veltrasco: cannot create the main window\n");
        // Skips the main loop but still goes through the shut-down below.
        app.RequestQuit();
    }
    // The context keeps its own reference.
    window = nullptr;

    if (options.exitAfterStart) app.RequestQuit();
    if (!app.quitRequested()) {
        while (app.RunPass()) {
            for (const std::string& line : instance.pollCommandLines()) {
                // Lines that arrive while there is no main window are dropped, but the poll has
                // still emptied them from the queue.
                if (!app.mainWindow()) continue;
                PostMessage(app.mainWindow()->handle(), app.instanceMessage(), 0, 0);
                if (MainWindow* main = dynamic_cast<MainWindow*>(app.mainWindow())) main->takeHandOver(line);
            }
            if (hooks.stopRequested && hooks.stopRequested()) app.RequestQuit();
        }
    }

    // The loop may end without its closing step (quit while idle, or never run).
    if (FrameWindow* main = app.mainWindow()) main->CanClose();
    // The context goes first and the window layer after it; a backend made here outlives both, as
    // it is destroyed when the function returns.
    app.Shutdown();
    app.ClearQuit();
    ShutdownWindowing();
    return status;
}

}  // namespace vt
