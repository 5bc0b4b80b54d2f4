/*
 * Turns a path into a loaded database for a command; on failure lastError() is printed before the
 * return, because the local reference to the database ends there.
 */
#include "tools/veltrasco-cli/cli_database.h"

#include <cstdio>

#include "database/stock_database.h"

namespace vt::cli {

RefPtr<StockDatabase> openDatabase(const char* command, const std::string& path, const StockScreen* screen) {
    const NonnullRefPtr<StockDatabase> database = MakeRef<StockDatabase>();
    database->setScreen(screen);
    if (!database->loadFile(path)) {
        std::fprintf(stderr, "veltrasco-cli %s: %s\n", command, database->lastError());
        return nullptr;
    }
    return database;
}

} // namespace vt::cli
