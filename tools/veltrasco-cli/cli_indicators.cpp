// veltrasco-cli indicators DB SYMBOL [--long] [--at P]: the ten indicator values of a symbol.
#include <cstdio>
#include <vector>

#include "core/object_list.h"
#include "core/ref_ptr.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "scoring/indicator_list.h"
#include "scoring/scoring_model.h"
#include "tools/veltrasco-cli/cli_args.h"
#include "tools/veltrasco-cli/cli_database.h"
#include "tools/veltrasco-cli/cli_output.h"

namespace vt::cli {

namespace {

constexpr const char* kIndicatorsHelp =
    "Usage: veltrasco-cli indicators DB SYMBOL [--long] [--at P]\n"
    "\n"
    "Prints the ten indicators of SYMBOL in list order, one line each: the display name, a\n"
    "tab and the value (%.17g), each computed at position P (0 = newest bar, the default)\n"
    "with window 10 on SYMBOL's daily series, against the daily _SPX series (none when DB\n"
    "has no _SPX).\n"
    "\n"
    "  --long   use the three-bar series of SYMBOL and of _SPX instead\n"
    "  --at P   the position, 0 to 1000000000\n";

// Fits in int32_t, which the cast in the compute call relies on.
constexpr int64_t kMaxPosition = 1000000000;

} // namespace

// Loads the symbol's series and the matching reference series, then has each indicator compute and
// print its raw value in list order. No weights are involved, which is the difference from the
// explain command.
int runIndicators(int argc, char** argv) {
    const std::vector<CliOption> options = {
        {"--long", false},
        {"--at", true},
    };
    CliArgs args;
    if (!args.parse(argc, argv, options)) return usageError("indicators", args.error());
    if (args.help()) {
        return printHelp("veltrasco-cli indicators", kIndicatorsHelp);
    }
    if (args.positional().size() != 2) return usageError("indicators", "needs DB and SYMBOL");
    // Stays 0, the newest bar, when --at is missing.
    int64_t position = 0;
    if (!args.intValue("--at", 0, kMaxPosition, position)) return usageError("indicators", args.error());
    const bool mergeThree = args.has("--long");

    const RefPtr<StockDatabase> database = openDatabase("indicators", args.positional()[0]);
    if (!database) return kExitUsage;
    const char* symbol = args.positional()[1].c_str();
    // An unknown symbol gives null and ends with status 2, before anything has been written to
    // stdout.
    const RefPtr<PriceSeries> series = AdoptRef(database->seriesForSymbol(symbol, mergeThree));
    if (!series) {
        std::fprintf(stderr, "veltrasco-cli indicators: no symbol %s in the database\n", symbol);
        return kExitUsage;
    }
    // Uses the same merge flag as the symbol's series so that the bars of both cover the same
    // span. Null without _SPX, which the loop hands to the indicators as no reference.
    const RefPtr<PriceSeries> reference = AdoptRef(database->seriesForSymbol(kReferenceSymbol, mergeThree));
    // Declared after the reference, so the indicators, which were given a plain pointer to it, are
    // released first.
    const RefPtr<ObjectList> list = AdoptRef(buildIndicatorList(nullptr));
    for (BaseObject* item : *list) {
        Indicator* indicator = static_cast<Indicator*>(item);
        // Has to precede compute, so that the value is worked out against this reference.
        indicator->setReferenceSeries(reference.get());
        // value() below reads what this call left in the indicator, so the two belong together for
        // each item. The 10 is the window named in the help text.
        indicator->compute(*series, static_cast<int32_t>(position), 10);
        std::fprintf(stdout, "%s\t", indicator->displayName().data());
        printNumber(stdout, indicator->value());
        std::fputc('\n', stdout);
    }
    // The lines may still sit in the buffer, so success is reported only after they have been
    // flushed.
    if (std::fflush(stdout) != 0) {
        std::fputs("veltrasco-cli indicators: cannot write the output\n", stderr);
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace vt::cli
