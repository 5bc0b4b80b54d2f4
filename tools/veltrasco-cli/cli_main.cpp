// veltrasco-cli: the engine from a shell. Every command reads a History.bin (DB) and writes
// fixed formats to stdout; exit status 0 on success, 2 on bad arguments or a DB that cannot
// be read or is rejected (the reason on stderr).
#include <cstdio>
#include <cstring>

#include "tools/veltrasco-cli/cli_args.h"
#include "tools/veltrasco-cli/commands.h"
#ifdef _WIN32
#include "platform/win32/console.h"
#endif

namespace {

void printToolHelp() {
    std::fputs("Usage: veltrasco-cli COMMAND DB [OPTIONS]\n\nCommands:\n", stdout);
    for (const vt::cli::CliCommand& command : vt::cli::cliCommands()) {
        std::fprintf(stdout, "  %-12s %s\n", command.name, command.summary);
    }
    std::fputs("\nveltrasco-cli COMMAND --help describes a command. Exit status: 0 success, 1 output\n"
               "failure, 2 bad arguments or a DB that cannot be read or is rejected.\n",
               stdout);
}

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    vt::platform::win32::prepareConsole(argc, argv);
#endif
    if (argc < 2) {
        std::fputs("veltrasco-cli: a command is needed (veltrasco-cli --help for usage)\n", stderr);
        return vt::cli::kExitUsage;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        printToolHelp();
        if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return vt::cli::kExitOk;
        std::fputs("veltrasco-cli: cannot write the help\n", stderr);
        return vt::cli::kExitFailed;
    }
    const vt::cli::CliCommand* command = vt::cli::findCommand(argv[1]);
    if (!command) {
        std::fprintf(stderr, "veltrasco-cli: unknown command %s (veltrasco-cli --help for usage)\n", argv[1]);
        return vt::cli::kExitUsage;
    }
    return command->run(argc - 2, argv + 2);
}
