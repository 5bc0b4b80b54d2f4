/*
 * Keeps the table that ties each command name to its summary and run function, and looks commands
 * up in it. The table is a function-local static, built on the first call, so the pointers
 * findCommand returns stay valid while the program runs.
 */
#include "tools/veltrasco-cli/commands.h"

#include <cstring>

namespace vt::cli {

const std::vector<CliCommand>& cliCommands() {
    static const std::vector<CliCommand> commands = {
        {"list", "the stock listing of DB as CSV, optionally sorted by a column", runList},
        {"indicators", "the ten indicator values of a symbol at a position", runIndicators},
        {"explain", "each indicator's value, weight and share of a symbol's score", runExplain},
        {"score", "the scoring pass over DB: both scores of every stock, optionally stored", runScore},
        {"matrix", "the matrix text of a symbol", runMatrix},
        {"backtest", "the back-test over DB with the Back-testing panel's settings: every trade and the figures", runBacktest},
        {"optimize", "the genetic weight search of one horizon: the best ten weights", runOptimize},
        {"update", "the data-feed update with the user's settings and data folder", runUpdate},
    };
    return commands;
}

const CliCommand* findCommand(const char* name) {
    // Iterates by reference, so the address returned is that of the table entry and not of a copy.
    for (const CliCommand& command : cliCommands()) {
        // The match is exact and minds case; an unknown name gives null.
        if (std::strcmp(command.name, name) == 0) return &command;
    }
    return nullptr;
}

} // namespace vt::cli
