// veltrasco-cli matrix DB SYMBOL [--long]: the Log-Haar tree of a symbol as text.
#include <cstdio>
#include <vector>

#include "core/ref_ptr.h"
#include "core/text_string.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "scoring/matrix.h"
#include "tools/veltrasco-cli/cli_args.h"
#include "tools/veltrasco-cli/cli_database.h"
#include "tools/veltrasco-cli/cli_output.h"

namespace vt::cli {

namespace {

constexpr const char* kMatrixHelp =
    "Usage: veltrasco-cli matrix DB SYMBOL [--long]\n"
    "\n"
    "Writes the matrix text of SYMBOL at the newest bar exactly as the Analysis page shows\n"
    "it: nine numbers with three decimals in rows of 1, 2, 4 and 2, the rows separated by\n"
    "CR LF CR LF.\n"
    "\n"
    "  --long   use the three-bar series of SYMBOL\n";

} // namespace

// Every check that fails returns before anything reaches standard output. A database that cannot
// be opened and an unknown symbol both return kExitUsage, while kExitFailed is kept for a failed
// write.
int runMatrix(int argc, char** argv) {
    const std::vector<CliOption> options = {
        {"--long", false},
    };
    CliArgs args;
    if (!args.parse(argc, argv, options)) return usageError("matrix", args.error());
    if (args.help()) {
        return printHelp("veltrasco-cli matrix", kMatrixHelp);
    }
    if (args.positional().size() != 2) return usageError("matrix", "needs DB and SYMBOL");

    const RefPtr<StockDatabase> database = openDatabase("matrix", args.positional()[0]);
    if (!database) return kExitUsage;
    const char* symbol = args.positional()[1].c_str();
    // AdoptRef takes over the reference the call hands back, so the series is released when this
    // function returns. The null test below has to come before *series is used.
    const RefPtr<PriceSeries> series = AdoptRef(database->seriesForSymbol(symbol, args.has("--long")));
    if (!series) {
        std::fprintf(stderr, "veltrasco-cli matrix: no symbol %s in the database\n", symbol);
        return kExitUsage;
    }
    // Position 0 is the newest bar.
    const RefPtr<TextString> text = AdoptRef(matrixText(*series, 0));
    // The text goes out by its length as raw bytes, so its CR LF pairs are passed on as they are
    // and no newline is added at the end.
    const bool written = writeBytes(text->data(), static_cast<size_t>(text->length()));
    if (!written) {
        std::fputs("veltrasco-cli matrix: cannot write the output\n", stderr);
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace vt::cli
