#pragma once
// The entry routine: single instance, the display backend, the application context, the main
// window and its start sequence, the main loop and the shut-down, in that order.
#include <functional>
#include <string>
#include <vector>

#include "core/ref_ptr.h"

namespace vt {

namespace platform {
class Backend;
}

class MainWindow;

struct ProgramOptions {
    std::string backend;       // "headless", "sdl", or empty: $VELTRASCO_BACKEND, else by display
    std::string feedUrl;       // the data server for this run; empty: the setting DataServer
    std::string screenshot;    // a PNG of the main window after start-up
    std::string tab;           // the page shown after start-up: its number (0 to 4) or tab text
    std::string scale;         // the display scale factor; empty: the setting, GDK_SCALE, Xft.dpi
    bool exitAfterStart = false;
    bool help = false;
    bool version = false;
    std::string commandLine;   // the arguments as one line, for a running copy
    std::vector<std::string> ignored;  // plain arguments (a document, a stray word), handed over as given
};

inline constexpr const char* kProgramUsage =
    "Usage: veltrasco [--feed URL] [--backend headless|sdl] [--screenshot FILE] [--tab PAGE]\n"
    "                 [--scale F] [--exit-after-start]\n"
    "\n"
    "Veltrasco: a stock database brought up to date from a data server at every start, ten\n"
    "indicators combined into short- and long-term scores, a sortable listing with charts, a\n"
    "screener, a back-tester and a genetic weight search.\n"
    "\n"
    "  --feed URL           the data server for this run (http://HOST[:PORT][/BASE/], or a feed\n"
    "                       folder: file:///PATH/ or /PATH); otherwise the setting DataServer,\n"
    "                       default http://localhost/\n"
    "  --backend NAME       sdl (a real window) or headless (in memory); otherwise\n"
    "                       $VELTRASCO_BACKEND, else sdl when DISPLAY or WAYLAND_DISPLAY is set\n"
    "  --screenshot FILE    write a PNG of the main window once it has started\n"
    "  --scale F            draw F times as large (0.5 to 4, in quarters); otherwise the\n"
    "                       setting Scale, else GDK_SCALE, else the X resource Xft.dpi / 96\n"
    "  --tab PAGE           show this page after start-up: 0 to 4, or its tab text\n"
    "                       (Stocks, Screening, Back-testing, \"Veltrasco Analysis\", Support)\n"
    "  --exit-after-start   quit once started (with --screenshot: after writing it)\n"
    "  --help               this text\n"
    "  --version            the program's version\n"
    "\n"
    "Any other option is refused; plain arguments are ignored. Only one copy runs per user:\n"
    "starting another brings the running one to the front, shows the page its --tab names,\n"
    "and ends. Settings live in\n"
    "$XDG_CONFIG_HOME/veltrasco/registry (~/.config), the stock data and the user guide in\n"
    "$XDG_DATA_HOME/KVR/Stock Data (~/.local/share).\n";

// False with a reason for an unknown option or a missing value. A plain argument (one that does
// not begin with "-", or anything after "--") is no option.
bool parseProgramOptions(int argc, char** argv, ProgramOptions& out, std::string& error);

// The backend to use: the option, else the environment's choice, else sdl with a display and
// headless without.
std::string chooseBackend(const std::string& option, const char* environment, bool hasDisplay);

// The page a --tab text names: a number 0 to 4 or a tab text (any case); -1 for anything else.
int pageIndexOf(const std::string& text);

struct ProgramHooks {
    // A backend of the caller's instead of one made from the options (tests, automation).
    platform::Backend* backend = nullptr;
    // After the start sequence (and the --tab page), before the screenshot and the main loop.
    std::function<void(MainWindow& window)> afterStart;
    // Asked once per pass of the main loop; true ends the program as the close box would.
    std::function<bool()> stopRequested;
};

// With the window layer and the application context up: a new MainWindow, recorded as the
// context's main window, created from the window description (830 by 658 at most the work area,
// centred, resizable), its children built. Null when the window cannot be made.
RefPtr<MainWindow> openMainWindow(const std::string& feedUrl);

// The whole run. 0 in every case but these: 2 for bad options, 1 when the backend cannot start
// or the screenshot cannot be written.
int runProgram(const ProgramOptions& options, const ProgramHooks& hooks = {});

}  // namespace vt
