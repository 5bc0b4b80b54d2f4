// veltrasco-toolkit-demo: the toolkit in one window. A frame with a tab control of two pages,
// each a panel made from a dialog template, a status bar with a progress display, a button that
// posts a long task, and a control with a tooltip.
//
//   veltrasco-toolkit-demo [--backend headless|sdl] [--screenshot FILE] [--step STEP]...
//
// --screenshot writes a PNG after the first frame. Steps run afterwards on the headless backend,
// with input injected as a user would give it:
//   tab:N             click the header of tab N
//   task              click "Run long task" and let the main loop run it
//   task:P:FILE       the same, writing FILE when the progress reaches P per cent
//   hover             rest the mouse on the badge until its tooltip shows
//   move:X,Y          move the mouse to a client point of the main window
//   shot:FILE         write the screen around the main window (tooltips included)
// Without --screenshot and steps, the demo runs until its window is closed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/status_bar.h"
#include "platform/backend/backend.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/gdi/png_codec.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "tools/toolkit-demo/demo_panels.h"
#include "tools/toolkit-demo/demo_window.h"
#include "ui/app_context.h"
#include "ui/tab_control.h"

namespace vt::demo {
namespace {

using namespace platform;

// Flushing after each line lets a test that reads stdout through a pipe see a step's report before
// the next step starts.
void say(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// An empty backend means run() picks one; steps keep their command-line order, and --step may be
// given many times.
struct Options {
    std::string backend;
    std::string screenshot;
    std::vector<std::string> steps;
};

// The i + 1 < argc tests make an option without its value, such as a trailing --step, fall through
// to the final else, so it is refused like an unknown word.
bool parse(int argc, char** argv, Options& out) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--backend" && i + 1 < argc) out.backend = argv[++i];
        else if (a == "--screenshot" && i + 1 < argc) out.screenshot = argv[++i];
        else if (a == "--step" && i + 1 < argc) out.steps.push_back(argv[++i]);
        else return false;
    }
    return true;
}

class Demo {
public:
    Demo(Backend& backend, HeadlessBackend* headless) : backend_(backend), headless_(headless) {}

    // The order matters: windowing takes its clock when it is initialised, the application context
    // follows, and the window is made last. A false return can leave the first parts running, so
    // run() calls stop() in that case as well.
    bool start() {
        WindowingOptions options;
        if (headless_) options.clock = [this] { return clockMs_; };
        if (!InitializeWindowing(backend_, options)) return false;
        AppContext& app = AppContext::Get();
        if (!app.Initialize()) return false;
        if (headless_) {
            app.SetClock([this] { return clockMs_ / 1000; });
            // Sleeping on the headless backend just moves the simulated clock on, so waits in the
            // main loop cost no real time.
            app.SetSleep([this](int ms) { clockMs_ += static_cast<uint64_t>(ms); });
        }
        window_ = MakeRef<DemoWindow>();
        WindowDescription d;
        d.title = "Veltrasco toolkit demo";
        const Rect work = GetWorkArea();
        d.maxWidth = work.width();
        d.maxHeight = work.height();
        d.background = 0xFFFFFF;
        d.flags = WindowDescription::kShown | WindowDescription::kResizable | WindowDescription::kCentreHorizontally |
                  WindowDescription::kCentreVertically;
        window_->PrepareCreate(d);
        app.SetMainWindow(window_.get());
        if (!window_->Create(d)) return false;
        // With a person watching, 200 steps of 12 ms stretch the long task to at least 2.4
        // seconds. Headless runs keep the default of 0.
        if (!headless_) window_->controls()->stepPauseMs = 12;
        UpdateWindow(window_->handle());
        app.PumpPaint();
        settle();
        return true;
    }

    // Teardown runs opposite to start(). CanClose() makes the window let go of its pages and bars
    // while the application context still exists, then the last reference here goes, then the
    // context and the windowing. The main window is tested because start() may have failed before
    // setting it.
    void stop() {
        AppContext& app = AppContext::Get();
        if (app.mainWindow()) app.mainWindow()->CanClose();
        window_ = nullptr;
        app.Shutdown();
        ShutdownWindowing();
    }

    // Runs passes of the main loop until nothing is left to do.
    void settle() {
        AppContext& app = AppContext::Get();
        // The peek leaves the message in the queue for RunPass() to handle. Both queues have to be
        // empty to stop, since a handled message may post a command and a command may cause new
        // messages. The 10000 passes bound the loop if something keeps posting.
        for (int i = 0; i < 10000; ++i) {
            MessageRecord m;
            const bool pending = PeekMessage(m, {}, 0, 0, kPeekNoRemove);
            if (!pending && app.pendingCommands() == 0) break;
            if (!app.RunPass()) break;
        }
        FlushPresents();
    }

    void run() { AppContext::Get().Run(); }

    // Takes the main window's own pixels, so a tooltip in a separate surface is not in the
    // picture. runTask() also calls it in the middle of the long task.
    bool writeWindow(const std::string& path) {
        const Bitmap* pixels = GetWindowBitmap(window_->handle());
        if (!pixels || !writePng(*pixels, path)) return false;
        say("screenshot " + path);
        return true;
    }

    // The screen around the main window, so that pop-ups show too.
    bool writeScreen(const std::string& path) {
        // Composing the screen needs the headless backend; elsewhere the main window alone is
        // written.
        if (!headless_) return writeWindow(path);
        const Bitmap screen = headless_->composeScreen();
        Rect area = GetWindowRect(window_->handle());
        for (SurfaceId id : headless_->surfaces()) {
            const HeadlessBackend::SurfaceInfo* info = headless_->surface(id);
            if (info && info->visible) area = area.united(info->desc.bounds);
        }
        // A margin of 8 pixels goes round the union of the visible surfaces, then the screen edge
        // cuts it. With the area's left at 100 the crop starts at 92, with the left at 3 it starts
        // at 0, so the copy below stays within the screen.
        area = area.inflatedBy(8, 8).intersection(screen.bounds());
        Bitmap crop(area.width(), area.height());
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x) crop.setPixel(x, y, screen.pixel(area.left + x, area.top + y));
        if (!writePng(crop, path)) return false;
        say("screenshot " + path);
        return true;
    }

    // Returns false for a step that failed or is unknown; run() turns that into exit status 1 but
    // goes on with the next step.
    bool step(const std::string& s) {
        if (!headless_) {
            say("steps need the headless backend: " + s);
            return false;
        }
        if (s.rfind("tab:", 0) == 0) return clickTab(std::atoi(s.c_str() + 4));
        if (s == "task" || s.rfind("task:", 0) == 0) return runTask(s);
        if (s == "hover") return hover();
        if (s.rfind("move:", 0) == 0) {
            int x = 0, y = 0;
            // Both numbers must be read: "move:40,60" gives the client point 40,60, while
            // "move:40" fails.
            if (std::sscanf(s.c_str() + 5, "%d,%d", &x, &y) != 2) return false;
            headless_->injectMouseMove(GetWindowSurface(window_->handle()), {x, y});
            settle();
            return true;
        }
        if (s.rfind("shot:", 0) == 0) return writeScreen(s.substr(5));
        say("unknown step " + s);
        return false;
    }

private:
    // Injects the move before the click, so the control under the pointer sees the mouse arrive as
    // it would from a user.
    void click(Point client) {
        const SurfaceId surface = GetWindowSurface(window_->handle());
        headless_->injectMouseMove(surface, client);
        headless_->injectClick(surface, client);
        // The simulated clock stands still by itself. This second separates the click from the
        // next one, which would otherwise carry the same time.
        clockMs_ += 1000;
        settle();
    }

    bool clickTab(int index) {
        TabControl* tabs = window_->tabs();
        const Bounds r = tabs->HeaderRect(index);
        // An empty header rectangle means there is nothing to click for this index.
        if (r.width == 0) return false;
        const Point o = tabs->originOnHost();
        // The header rectangle is relative to the tab control, so its origin on the host is added.
        // A header at 10,0 of size 80 by 22 in a control at 0,0 is clicked at 50,11.
        click({o.x + r.x + r.width / 2, o.y + r.y + r.height / 2});
        say("tab " + std::to_string(tabs->selectedIndex()) + " " + tabs->tabLabel(tabs->selectedIndex()));
        // Success is judged by the selection after the click has been handled, not by the click
        // having been sent.
        return tabs->selectedIndex() == index;
    }

    bool runTask(const std::string& s) {
        ControlsPanel* panel = window_->controls();
        // The page's dialog has to exist, because the button's rectangle is taken from its real
        // window below.
        if (!IsWindow(panel->dialog())) {
            say("the controls page is not shown");
            return false;
        }
        // A percentage of -1 means that no picture is wanted during the task.
        int percent = -1;
        std::string file;
        if (s.size() > 5) {
            // For "task:50:a.png" the second colon is at 7, so the percentage is "50" and the file
            // "a.png". For "task:50" there is no second colon: substr takes the rest of the
            // string, the file stays empty and nothing is written.
            const size_t colon = s.find(':', 5);
            percent = std::atoi(s.substr(5, colon - 5).c_str());
            if (colon != std::string::npos) file = s.substr(colon + 1);
        }
        bool shot = false;
        // The hook is called from inside the long task, which runs while click() settles. The flag
        // limits it to one picture, at the first step that reaches the percentage. It holds
        // references to locals of this method, so it has to be cleared before returning.
        panel->progressHook = [&](int32_t p) {
            if (!shot && percent >= 0 && p >= percent && !file.empty()) {
                shot = true;
                writeWindow(file);
            }
        };
        const WindowHandle button = panel->ControlHandle(ControlsPanel::kRunTask);
        // The button's client rectangle is mapped to the main window, since click() takes points
        // in that window's client area.
        const Rect r = MapWindowRect(button, window_->handle(), GetClientRect(button));
        click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        panel->progressHook = nullptr;
        say(std::string("status: ") + window_->statusBar()->displayedText());
        return true;
    }

    bool hover() {
        InfoBadge* badge = window_->badge();
        const Point o = badge->originOnHost();
        const SurfaceId surface = GetWindowSurface(window_->handle());
        headless_->injectMouseMove(surface, {o.x + badge->width() / 2, o.y + badge->height() / 2});
        settle();
        AppContext& app = AppContext::Get();
        // Waits at most 60 passes of 100 ms, six simulated seconds. The application clock counts
        // whole seconds, so it moves once in ten passes.
        for (int pass = 0; pass < 60 && !app.tooltipControl(); ++pass) {
            clockMs_ += 100;
            app.RunPass();
        }
        settle();
        say(app.tooltipControl() ? "tooltip shown" : "no tooltip");
        return app.tooltipControl() != nullptr;
    }

    Backend& backend_;
    // Null on any backend but the headless one; step() refuses to run then, which is why click()
    // and hover() use it untested.
    HeadlessBackend* headless_;
    // Milliseconds of the simulated clock, moved by click(), hover() and the sleep function. The
    // application context sees it divided by 1000, so it starts at second 1000.
    uint64_t clockMs_ = 1000000;
    RefPtr<DemoWindow> window_;
};

// Exit status is 2 for a wrong command line or backend name, 1 when starting, a screenshot or a
// step fails, and 0 otherwise.
int run(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: veltrasco-toolkit-demo [--backend headless|sdl] [--screenshot FILE] [--step STEP]...\n");
        return 2;
    }
    if (options.backend.empty()) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const bool hasDisplay = (display && *display) || (wayland && *wayland);
        // A window on the desktop is chosen if a display is set and neither a screenshot nor a
        // step was asked for. An explicit --backend skips this choice.
        options.backend = hasDisplay && options.screenshot.empty() && options.steps.empty() ? "sdl" : "headless";
    }
    const std::optional<BackendKind> kind = parseBackendKind(options.backend);
    if (!kind) {
        std::fprintf(stderr, "veltrasco-toolkit-demo: unknown backend '%s'\n", options.backend.c_str());
        return 2;
    }
    std::unique_ptr<Backend> backend = createBackend(*kind);
    if (!backend) {
        std::fprintf(stderr, "veltrasco-toolkit-demo: the %s backend cannot start\n", options.backend.c_str());
        return 1;
    }
    // The demo is declared after the backend and so destroyed before it, as its reference
    // requires.
    Demo demo(*backend, dynamic_cast<HeadlessBackend*>(backend.get()));
    if (!demo.start()) {
        std::fprintf(stderr, "veltrasco-toolkit-demo: cannot create the demo window\n");
        demo.stop();
        return 1;
    }
    say("demo ready");
    int status = 0;
    if (!options.screenshot.empty() && !demo.writeWindow(options.screenshot)) status = 1;
    for (const std::string& s : options.steps)
        if (!demo.step(s)) status = 1;
    // The headless backend has no user to close the window, so without steps it goes straight on
    // to stop().
    if (options.screenshot.empty() && options.steps.empty() && *kind == BackendKind::Sdl) demo.run();
    demo.stop();
    return status;
}

}  // namespace
}  // namespace vt::demo

int main(int argc, char** argv) { return vt::demo::run(argc, argv); }
