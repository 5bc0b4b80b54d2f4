// veltrasco: the program.
#include <csignal>
#include <cstdio>
#include <string>

#include "app/program.h"

namespace {

volatile std::sig_atomic_t stopSignal = 0;

void onStopSignal(int) { stopSignal = 1; }

}  // namespace

int main(int argc, char** argv) {
    vt::ProgramOptions options;
    std::string error;
    if (!vt::parseProgramOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "veltrasco: %s\n(veltrasco --help for usage)\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(vt::kProgramUsage, stdout);
        return 0;
    }
    // Ctrl-C and a polite kill close the program as its close box would.
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    vt::ProgramHooks hooks;
    hooks.stopRequested = [] { return stopSignal != 0; };
    return vt::runProgram(options, hooks);
}
