#pragma once
// The commands of veltrasco-cli. A command is one source file with its run function, plus
// one line in the table of commands.cpp.
#include <vector>

namespace vt::cli {

// argc/argv hold the arguments after the command's name. Returns the exit status.
using CommandRun = int (*)(int argc, char** argv);

struct CliCommand {
    const char* name;
    const char* summary; // one line for the tool's help
    CommandRun run;
};

const std::vector<CliCommand>& cliCommands();
const CliCommand* findCommand(const char* name);

int runList(int argc, char** argv);
int runOptimize(int argc, char** argv);
int runIndicators(int argc, char** argv);
int runExplain(int argc, char** argv);
int runScore(int argc, char** argv);
int runMatrix(int argc, char** argv);
int runBacktest(int argc, char** argv);
int runUpdate(int argc, char** argv);

} // namespace vt::cli
