// veltrasco-cli explain DB SYMBOL [--long] [--at P] [--weights FILE]: each indicator's share
// of a symbol's score.
#include <cstdio>
#include <vector>

#include "core/object_list.h"
#include "core/ref_ptr.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "scoring/indicator_list.h"
#include "scoring/score_explanation.h"
#include "scoring/scoring_model.h"
#include "tools/veltrasco-cli/cli_args.h"
#include "tools/veltrasco-cli/cli_database.h"
#include "tools/veltrasco-cli/cli_output.h"
#include "tools/veltrasco-cli/cli_weights.h"

namespace vt::cli {

namespace {

constexpr const char* kExplainHelp =
    "Usage: veltrasco-cli explain DB SYMBOL [--long] [--at P] [--weights FILE]\n"
    "\n"
    "Prints each indicator's share of SYMBOL's score in list order, one line each:\n"
    "DISPLAYNAME<TAB>VALUE<TAB>WEIGHT<TAB>CONTRIBUTION (CONTRIBUTION = WEIGHT x VALUE), then\n"
    "total<TAB>T, T the contributions summed in list order: the composite score. Numbers as\n"
    "%.17g. The short term scores the daily series against the daily _SPX series, the long\n"
    "term the three-bar series against the three-bar _SPX series (none when DB has no _SPX).\n"
    "\n"
    "  --long          the long-term score\n"
    "  --at P          the position, 0 (newest bar, the default) to 1000000000\n"
    "  --weights FILE  NAME=VALUE lines as for the score command; without it the first-run\n"
    "                  weights\n";

// Below the int32_t limit of 2147483647, so the position can be cast without loss once intValue
// has accepted it.
constexpr int64_t kMaxPosition = 1000000000;

} // namespace

// Checks the arguments and weights first, loads the database, fetches the symbol and reference
// series, and leaves the arithmetic to explainScore; what remains here is printing its rows and
// total.
int runExplain(int argc, char** argv) {
    const std::vector<CliOption> options = {
        {"--long", false},
        {"--at", true},
        kWeightsOption,
    };
    CliArgs args;
    if (!args.parse(argc, argv, options)) return usageError("explain", args.error());
    if (args.help()) return printHelp("veltrasco-cli explain", kExplainHelp);
    if (args.positional().size() != 2) return usageError("explain", "needs DB and SYMBOL");
    int64_t position = 0;
    if (!args.intValue("--at", 0, kMaxPosition, position)) return usageError("explain", args.error());
    const bool longTerm = args.has("--long");
    const TimeHorizon horizon = longTerm ? LongTerm : ShortTerm;

    // The builder's list arrives with a reference that AdoptRef takes over. The weights are
    // written into this same list, so they must be applied before explainScore reads it.
    const RefPtr<ObjectList> list = AdoptRef(buildIndicatorList(nullptr));
    if (!applyCliWeights("explain", args, *list)) return kExitUsage;
    const RefPtr<StockDatabase> database = openDatabase("explain", args.positional()[0]);
    if (!database) return kExitUsage;
    // Points into the string held by args, so it stays valid only while args lives and is not
    // parsed again.
    const char* symbol = args.positional()[1].c_str();
    // The one flag picks the bars here and for the reference below, and also the horizon, so all
    // three agree: with --long, three-day bars are compared with three-day bars.
    const RefPtr<PriceSeries> series = AdoptRef(database->seriesForSymbol(symbol, longTerm));
    if (!series) {
        std::fprintf(stderr, "veltrasco-cli explain: no symbol %s in the database\n", symbol);
        return kExitUsage;
    }
    // May be null when DB has no _SPX. That is not an error, unlike a missing symbol, and the null
    // is passed on to explainScore.
    const RefPtr<PriceSeries> reference = AdoptRef(database->seriesForSymbol(kReferenceSymbol, longTerm));
    const ScoreExplanation explanation =
        explainScore(*list, reference.get(), *series, static_cast<int32_t>(position), horizon);
    // In each row the contribution is weight times value, so a weight of 2.5 and a value of 40
    // show 100.
    for (const ScoreContribution& row : explanation.rows) {
        std::fprintf(stdout, "%s\t", row.name.c_str());
        printNumber(stdout, row.value);
        std::fputc('\t', stdout);
        printNumber(stdout, row.weight);
        std::fputc('\t', stdout);
        printNumber(stdout, row.contribution);
        std::fputc('\n', stdout);
    }
    // The total is the one explainScore returned, not a sum made here, so it is unaffected by how
    // the rows are printed.
    std::fputs("total\t", stdout);
    printNumber(stdout, explanation.total);
    std::fputc('\n', stdout);
    // Catches a write error that appears only when the buffered lines leave the process, and turns
    // it into status 1.
    if (std::fflush(stdout) != 0) {
        std::fputs("veltrasco-cli explain: cannot write the output\n", stderr);
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace vt::cli
