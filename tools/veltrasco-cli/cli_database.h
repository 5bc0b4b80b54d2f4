#pragma once
// Opening the History.bin a command names: the database, or null after the reason was
// printed to stderr (the command then exits with kExitUsage).
#include <string>

#include "core/ref_ptr.h"

namespace vt {
class StockDatabase;
class StockScreen;
} // namespace vt

namespace vt::cli {

// The screen, when given, is installed before the list is built and stays the caller's.
RefPtr<StockDatabase> openDatabase(const char* command, const std::string& path, const StockScreen* screen = nullptr);

} // namespace vt::cli
