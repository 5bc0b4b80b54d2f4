// veltrasco: the program.
#include <csignal>
#include <cstdio>
#include <string>

#include "app/interrupt.h"
#include "app/program.h"
#include "app/version.h"
#include "platform/window/window.h"
#ifdef _WIN32
#include "platform/win32/console.h"
#endif

namespace {

void onStopSignal(int) {
    vt::NoteInterrupt();
    vt::platform::RequestStop();
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    vt::platform::win32::prepareConsole(argc, argv);
#endif
    vt::ProgramOptions options;
    std::string error;
    if (!vt::parseProgramOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "veltrasco: %s\n\n%s", error.c_str(), vt::kProgramUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(vt::kProgramUsage, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("veltrasco %s\n", vt::kProgramVersion);
        return 0;
    }
    for (const std::string& arg : options.ignored) std::fprintf(stderr, "veltrasco: ignoring %s\n", arg.c_str());
    // Ctrl-C and a polite kill close the program as its close box would, open dialogs included.
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    // A start that is to end by itself has nobody to answer its dialogs (the update notice): they
    // close as if declined.
    if (options.exitAfterStart) vt::platform::RequestStop();
    vt::ProgramHooks hooks;
    hooks.stopRequested = [] { return vt::platform::StopRequested(); };
    return vt::runProgram(options, hooks);
}
