// veltrasco-cli score DB [--weights FILE] [--write]: the scoring pass over every listed stock.
#include <cstdio>
#include <vector>

#include "core/object_list.h"
#include "core/ref_ptr.h"
#include "database/stock_database.h"
#include "database/stock_entry.h"
#include "scoring/scoring_model.h"
#include "scoring/scoring_pass.h"
#include "tools/veltrasco-cli/cli_args.h"
#include "tools/veltrasco-cli/cli_database.h"
#include "tools/veltrasco-cli/cli_output.h"
#include "tools/veltrasco-cli/cli_weights.h"

namespace vt::cli {

namespace {

constexpr const char* kScoreHelp =
    "Usage: veltrasco-cli score DB [--weights FILE] [--write]\n"
    "\n"
    "Runs the scoring pass over every stock of DB (no screen), in the order of DB, and prints\n"
    "one line per stock: SYMBOL,SHORT,LONG with both scores as %.17g. Stocks with fewer than\n"
    "50 daily bars get the placeholder 1e-05, which is stored as 0.\n"
    "\n"
    "  --weights FILE  lines NAME=VALUE: NAME a weight name of the settings (wMAT, wMATL,\n"
    "                  wMACDX, ...), VALUE the stored integer, weight x 10000; names not\n"
    "                  given read as 10000 (weight 1.0). Without it the first-run weights.\n"
    "  --write         store the scores in DB's index records and save DB (the old file is\n"
    "                  replaced only once the new one is complete)\n";

} // namespace

// The order matters: the weights go into the model, the reference series is rebuilt from the
// opened database, and only then does the pass run. The printed values are read from the entries
// the pass has filled.
int runScore(int argc, char** argv) {
    const std::vector<CliOption> options = {
        kWeightsOption,
        {"--write", false},
    };
    CliArgs args;
    if (!args.parse(argc, argv, options)) return usageError("score", args.error());
    if (args.help()) {
        return printHelp("veltrasco-cli score", kScoreHelp);
    }
    if (args.positional().size() != 1) return usageError("score", "needs exactly one DB");

    // The model gets no settings store here; its weights come from applyCliWeights on the next
    // line.
    const NonnullRefPtr<ScoringModel> model = MakeRef<ScoringModel>(nullptr);
    if (!applyCliWeights("score", args, model->indicators())) return kExitUsage;
    const std::string& path = args.positional()[0];
    const RefPtr<StockDatabase> database = openDatabase("score", path);
    if (!database) return kExitUsage;
    model->rebuildReferenceSeries(*database);
    computeAllScores(*database, *model, nullptr);

    // The list holds plain BaseObject pointers, and the static_cast does no check at run time, so
    // this loop relies on each item being a StockEntry.
    for (BaseObject* item : *database->entries()) {
        const StockEntry* entry = static_cast<const StockEntry*>(item);
        std::fprintf(stdout, "%s,", entry->symbol);
        printNumber(stdout, entry->shortTermScore);
        std::fputc(',', stdout);
        printNumber(stdout, entry->longTermScore);
        std::fputc('\n', stdout);
    }
    int status = kExitOk;
    // A failed flush sets the status but does not return, so with --write the scores are still
    // saved and a failure there is reported as well.
    if (std::fflush(stdout) != 0) {
        std::fputs("veltrasco-cli score: cannot write the output\n", stderr);
        status = kExitFailed;
    }
    // Saves to the same path the database was opened from. Without --write the scores live only in
    // memory and the file is left as it was.
    if (args.has("--write") && !database->saveFile(path)) {
        std::fprintf(stderr, "veltrasco-cli score: %s\n", database->lastError());
        status = kExitFailed;
    }
    return status;
}

} // namespace vt::cli
