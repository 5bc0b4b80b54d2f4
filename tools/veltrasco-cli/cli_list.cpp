// veltrasco-cli list DB [--sort COL [--desc]]: the bytes the listing's CSV export writes.
#include <cstdio>
#include <vector>

#include "core/text_string.h"
#include "database/stock_database.h"
#include "database/stock_entry.h"
#include "tools/veltrasco-cli/cli_args.h"
#include "tools/veltrasco-cli/cli_database.h"
#include "tools/veltrasco-cli/cli_output.h"
#include "tools/veltrasco-cli/commands.h"
#include "views/listing_csv.h"
#include "views/listing_sort.h"

namespace vt::cli {

namespace {

constexpr const char* kListHelp =
    "Usage: veltrasco-cli list DB [--sort COL [--desc]]\n"
    "\n"
    "Writes the stock listing built from DB (a History.bin) exactly as the CSV export writes\n"
    "it: the quoted column titles, then one line per listed stock, CR LF line ends. Indices\n"
    "(symbols starting with _) are not listed.\n"
    "\n"
    "  --sort COL   sort by column COL, ascending: 0 Symbol, 1 Name, 2 Close, 3 % Change,\n"
    "               4 Volume, 5 Ave. Vol, 6 Short-term, 7 Long-term; ties by symbol\n"
    "  --desc       descending (ties by symbol, descending too)\n"
    "\n"
    "Without --sort the stocks come in the order of DB.\n";

} // namespace

int runList(int argc, char** argv) {
    // Screen options join this table.
    const std::vector<CliOption> options = {
        {"--sort", true},
        {"--desc", false},
    };
    CliArgs args;
    if (!args.parse(argc, argv, options)) return usageError("list", args.error());
    if (args.help()) {
        std::fputs(kListHelp, stdout);
        return kExitOk;
    }
    if (args.positional().size() != 1) return usageError("list", "needs exactly one DB");
    int64_t column = -1;
    if (!args.intValue("--sort", 0, kColumnCount - 1, column)) return usageError("list", args.error());
    if (args.has("--desc") && column < 0) return usageError("list", "--desc needs --sort");

    StockDatabase* database = openDatabase("list", args.positional()[0]);
    if (!database) return kExitUsage;
    if (column >= 0) sortListing(*database->entries(), static_cast<int32_t>(column), args.has("--desc"));
    auto* text = new TextString();
    appendListingCsv(*text, *database->entries());
    const bool written = writeBytes(text->data(), static_cast<size_t>(text->length()));
    Release(text);
    Release(database);
    if (!written) {
        std::fputs("veltrasco-cli list: cannot write the output\n", stderr);
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace vt::cli
