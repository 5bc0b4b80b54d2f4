// veltrasco-cli optimize DB --horizon short|long --generations G [--weights FILE]
// [--threads N]: the genetic weight search, printing the best weights found.
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/object_list.h"
#include "core/progress_sink.h"
#include "core/ref_ptr.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "genetic/genetic_optimizer.h"
#include "genetic/unseen_days.h"
#include "scoring/indicator.h"
#include "scoring/indicator_list.h"
#include "scoring/scoring_model.h"
#include "tools/veltrasco-cli/cli_args.h"
#include "tools/veltrasco-cli/cli_database.h"
#include "tools/veltrasco-cli/cli_output.h"
#include "tools/veltrasco-cli/cli_weights.h"

namespace vt::cli {

namespace {

// No stock qualified for any table: there are no weights to print.
constexpr int kExitNoWeights = 3;
// The three limits bound what intValue accepts. Each fits in 32 bits, so the casts to int32_t in
// runOptimize lose nothing.
constexpr int64_t kMaxGenerations = 1000000;
constexpr int64_t kMaxThreads = 1024;
constexpr int64_t kMaxShift = 1000000;

constexpr const char* kOptimizeHelp =
    "Usage: veltrasco-cli optimize DB --horizon short|long --generations G [--weights FILE]\n"
    "                              [--threads N] [--shift S]\n"
    "\n"
    "Runs the genetic weight search over DB for one time horizon and prints the best\n"
    "weights, one line per indicator in list order: DISPLAYNAME<TAB>WEIGHT, the weight as\n"
    "%.17g. The search is deterministic: the same DB, horizon and generations always give\n"
    "the same weights, on any number of threads.\n"
    "\n"
    "  --horizon short|long  daily bars (four look-back tables) or three-day bars (one)\n"
    "  --generations G       generations to evolve, 0 to 1000000; 0 gives all 1.0\n"
    "  --weights FILE        the starting weights of the search list, as the settings give\n"
    "                        them (lines NAME=VALUE, see score --help). The search starts\n"
    "                        from 1.0 for the chosen horizon whatever they are, so they do\n"
    "                        not change the result.\n"
    "  --threads N           evaluating threads, 0 (the default) for one per hardware thread\n"
    "  --shift S             search on tables moved S bars into the past (offsets a + S),\n"
    "                        print the weights found there, then the line\n"
    "                          inSample=F1 outOfSample=F2 current=F3\n"
    "                        F1 their fitness on the shifted tables, F2 on the usual ones,\n"
    "                        F3 the fitness of the current weights of the horizon (those of\n"
    "                        --weights, else the first-run ones) on the usual ones (%.17g).\n"
    "                        --shift 0 finds the plain search's weights.\n"
    "\n"
    "Progress goes to stderr when it is a terminal. Exit status 3, with nothing printed, when\n"
    "no stock qualified for the search.\n";

// The status line on a terminal: the message and the percentage, redrawn in place.
class TerminalProgress : public ProgressSink {
public:
    // Ends the redrawn line so that the next message on stderr starts on a line of its own. If
    // nothing was drawn, as when stderr is not a terminal, no stray newline is written.
    ~TerminalProgress() override {
        if (drawn_) std::fputc('\n', stderr);
    }
    void SetMessage(const char* text) override {
        message_ = text ? text : "";
        draw();
    }
    // A smaller range pulls the position down with it, so the percentage cannot pass 100.
    void SetProgressRange(int32_t maximum) override {
        maximum_ = maximum;
        if (position_ > maximum_) position_ = maximum_;
        draw();
    }
    // An absolute value only moves the bar forward: a smaller one is ignored, except 0, which
    // starts it again. Relative steps add to the position.
    void SetProgress(int32_t value, bool relative) override {
        if (relative) {
            // Compares with the room left instead of adding first, so a large step cannot
            // overflow. With maximum 100 and position 90, a step of 20 exceeds the 10 left and
            // gives 100.
            position_ = value > maximum_ - position_ ? maximum_ : position_ + value;
        } else if (value == 0) {
            position_ = 0;
        } else if (value > position_) {
            position_ = value < maximum_ ? value : maximum_;
        }
        draw();
    }
    void SetProgressMode(bool on) override {
        shown_ = on;
        draw();
    }
    int AddPart(int32_t, const char*) override { return 0; }
    void SetPartText(int, const char*) override {}

private:
    // Goes back to the line start with a carriage return and writes over the old text. The
    // percentage appears only when progress mode is on and the range is above 0, which also keeps
    // the division from dividing by zero.
    void draw() {
        std::fprintf(stderr, "\r%s", message_.c_str());
        if (shown_ && maximum_ > 0) {
            // Widened to 64 bits before multiplying: at position 30000000 the product is
            // 3000000000, more than an int32_t holds.
            std::fprintf(stderr, " %d%%", static_cast<int>(int64_t{position_} * 100 / maximum_));
        }
        // Erases from the cursor to the end of the line, or the tail of a longer earlier message
        // would stay visible.
        std::fputs("\x1b[K", stderr);
        std::fflush(stderr);
        drawn_ = true;
    }

    std::string message_;
    int32_t maximum_ = 0;
    int32_t position_ = 0;
    bool shown_ = false;
    bool drawn_ = false;
};

} // namespace

// Checks the arguments first, then the weights, then the database, so a mistyped option is
// reported before any file is opened. The search runs next, and results are printed only after it
// has succeeded.
int runOptimize(int argc, char** argv) {
    const std::vector<CliOption> options = {
        {"--horizon", true},
        {"--generations", true},
        kWeightsOption,
        {"--threads", true},
        {"--shift", true},
    };
    CliArgs args;
    if (!args.parse(argc, argv, options)) return usageError("optimize", args.error());
    if (args.help()) {
        return printHelp("veltrasco-cli optimize", kOptimizeHelp);
    }
    if (args.positional().size() != 1) return usageError("optimize", "needs exactly one DB");

    const char* horizonText = args.value("--horizon");
    // The null test must come before the std::string is built, since constructing one from a null
    // pointer is undefined.
    if (!horizonText) return usageError("optimize", "needs --horizon short or --horizon long");
    const std::string horizonName = horizonText;
    if (horizonName != "short" && horizonName != "long") {
        return usageError("optimize", "--horizon takes short or long, not \"" + horizonName + "\"");
    }
    const TimeHorizon horizon = horizonName == "long" ? LongTerm : ShortTerm;
    if (!args.has("--generations")) return usageError("optimize", "needs --generations G");
    int64_t generations = 0;
    int64_t threads = 0;
    int64_t shift = 0;
    if (!args.intValue("--generations", 0, kMaxGenerations, generations) ||
        !args.intValue("--threads", 0, kMaxThreads, threads) || !args.intValue("--shift", 0, kMaxShift, shift)) {
        return usageError("optimize", args.error());
    }

    const RefPtr<ObjectList> list = AdoptRef(buildIndicatorList(nullptr));
    // Fills the list with the current weights. The plain search gets this list, while a shifted
    // run gets only the weights of the chosen horizon, to compare with what it finds.
    if (!applyCliWeights("optimize", args, *list)) return kExitUsage;
    const RefPtr<StockDatabase> database = openDatabase("optimize", args.positional()[0]);
    if (!database) return kExitUsage;
    // The reference series has to match the horizon: three-bar series for long, daily for short.
    // It is handed on as a plain pointer, so this RefPtr must live until the search is over.
    const RefPtr<PriceSeries> reference = AdoptRef(database->seriesForSymbol(kReferenceSymbol, horizon == LongTerm));

    const NonnullRefPtr<GeneticOptimizer> optimizer = MakeRef<GeneticOptimizer>();
    optimizer->setThreadCount(static_cast<int32_t>(threads));
    // Presence of the option decides, not its value: --shift 0 still takes the unseen-days path
    // and prints the extra fitness line.
    const bool shifted = args.has("--shift");
    UnseenDaysResult unseen;
    bool computed = false;
    {
        // The block ends the progress line before any result or message is printed below it.
        TerminalProgress progress;
        // With stderr sent to a file or pipe no sink is set, so carriage returns and escape codes
        // stay out of it.
        if (::isatty(STDERR_FILENO)) optimizer->setProgressSink(&progress);
        if (shifted) {
            unseen = tryOnUnseenDays(*optimizer, *database, reference.get(), weightsOf(*list, horizon), horizon,
                                     static_cast<int32_t>(generations), static_cast<int32_t>(shift));
            computed = unseen.computed;
        } else {
            // The weights found are read back from list in the printing loop below.
            computed = optimizer->runSearch(*database, reference.get(), *list, horizon, static_cast<int32_t>(generations));
        }
        // The optimizer outlives progress, so the pointer is taken back before the block destroys
        // the object it points to.
        optimizer->setProgressSink(nullptr);
    }

    int status = kExitOk;
    // This case writes only to stderr, so a script that reads stdout gets either full results or
    // nothing.
    if (!computed) {
        std::fputs("veltrasco-cli optimize: no stock qualified for the search\n", stderr);
        status = kExitNoWeights;
    } else {
        for (int32_t i = 0; i < list->count(); ++i) {
            const Indicator* indicator = indicatorAt(*list, i);
            std::fprintf(stdout, "%s\t", indicator->displayName().c_str());
            // A shifted run takes its weights from the result, a plain one from the list. The test
            // against kWeightCount keeps the index inside the weight array should the list be
            // longer.
            printNumber(stdout, shifted && i < kWeightCount ? unseen.best.weight[i] : indicator->weight(horizon));
            std::fputc('\n', stdout);
        }
        if (shifted) {
            std::fputs("inSample=", stdout);
            printNumber(stdout, unseen.inSample);
            std::fputs(" outOfSample=", stdout);
            printNumber(stdout, unseen.outOfSample);
            std::fputs(" current=", stdout);
            printNumber(stdout, unseen.currentFitness);
            std::fputc('\n', stdout);
        }
        // Output is buffered, so a full disk or closed pipe may show only at the flush. The
        // failure then replaces the success status.
        if (std::fflush(stdout) != 0) {
            std::fputs("veltrasco-cli optimize: cannot write the output\n", stderr);
            status = kExitFailed;
        }
    }
    return status;
}

} // namespace vt::cli
