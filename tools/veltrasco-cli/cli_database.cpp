/*
 * Creates a stock database and loads it from a path for one command.
 */
#include "tools/veltrasco-cli/cli_database.h"

#include <cstdio>

#include "database/stock_database.h"

namespace vt::cli {

StockDatabase* openDatabase(const char* command, const std::string& path, const StockScreen* screen) {
    auto* database = new StockDatabase();
    database->setScreen(screen);
    if (!database->loadFile(path)) {
        // The message is read before the release, since it comes from the database itself.
        std::fprintf(stderr, "veltrasco-cli %s: %s\n", command, database->lastError());
        Release(database);
        return nullptr;
    }
    return database;
}

} // namespace vt::cli
