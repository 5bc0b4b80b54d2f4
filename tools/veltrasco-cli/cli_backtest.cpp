// veltrasco-cli backtest DB [OPTIONS]: the back-test with the Back-testing panel's settings,
// every trade in the details dialog's order and the four figures.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "backtest/backtest_settings.h"
#include "backtest/backtest_simulation.h"
#include "backtest/backtest_trade.h"
#include "backtest/equity_curve.h"
#include "backtest/trade_details.h"
#include "core/object_list.h"
#include "core/progress_sink.h"
#include "core/ref_ptr.h"
#include "database/stock_database.h"
#include "scoring/scoring_model.h"
#include "tools/veltrasco-cli/cli_args.h"
#include "tools/veltrasco-cli/cli_database.h"
#include "tools/veltrasco-cli/cli_output.h"
#include "tools/veltrasco-cli/cli_weights.h"

namespace vt::cli {

// Takes the arguments after the command word, since main passes argv + 2, and answers the exit
// status: 2 for bad arguments, weights or DB, 1 when the final flush fails, otherwise 0.
int runBacktest(int argc, char** argv);

namespace {

constexpr const char* kBacktestHelp =
    "Usage: veltrasco-cli backtest DB [--weights FILE] [--days 27|75|150] [--max-portfolio N]\n"
    "         [--price-above X] [--price-below X] [--volume-above N] [--long-term]\n"
    "         [--stock-min X] [--market-min X] [--sell-at-gain P | --trailing-stop P | --hold]\n"
    "         [--stop-loss P] [--sell-market-below X] [--sell-stock-below X] [--no-presort]\n"
    "         [--threads N] [--equity]\n"
    "\n"
    "Simulates trading by the scores over the last days of DB (a History.bin), with the\n"
    "Back-testing panel's settings, and prints one line per trade in the order of the details\n"
    "dialog (by purchase date): BUYDATE,SELLDATE,SYMBOL,BUY,SELL,GAIN with dates as YYYY-MM-DD\n"
    "(SELLDATE \"open\" for a trade still held, SELL then its latest price) and numbers as\n"
    "%.17g; then the line\n"
    "  tradesOpened=N winners=W losers=L totalPortfolioGain=T averageGain=A\n"
    "\n"
    "  --weights FILE        NAME=VALUE lines as for the score command\n"
    "  --days D              27, 75 or 150 trading days (default 27)\n"
    "  --max-portfolio N     most positions held at once (default 10; 0 counts as 1)\n"
    "  --price-above X       buy only at a close of at least X\n"
    "  --price-below X       buy only at a close below X\n"
    "  --volume-above N      buy only at a 26-day average volume of at least N shares\n"
    "  --long-term           the long-term model on three-day bars\n"
    "  --stock-min X         buy only when the stock score is above X (default 35)\n"
    "  --market-min X        buy only when the market score is above X (default 0)\n"
    "  --sell-at-gain P      sell once the gain reaches P percent\n"
    "  --trailing-stop P     trailing stop P percent below the highest close (the default, 4)\n"
    "  --hold                neither of the two\n"
    "  --stop-loss P         sell at a loss of P percent; turns the trailing stop off\n"
    "  --sell-market-below X sell when the market score falls below X\n"
    "  --sell-stock-below X  sell when the stock score falls below X\n"
    "  --no-presort          offer each day's stocks in database order, not best score first\n"
    "  --threads N           threads that score ahead; 0 (default) one per hardware thread\n"
    "  --equity              instead of the trades, one line per simulated day, oldest\n"
    "                        first: DATE,EQUITY,MARKET with DATE the _SPX date of the day\n"
    "                        (\"-\" without one), EQUITY the total portfolio gain after it and\n"
    "                        MARKET the _SPX change since the first day in percent (0\n"
    "                        without _SPX); the summary line then ends in maxDrawdown=D,\n"
    "                        the largest fall of EQUITY below its running maximum (from 0)\n"
    "\n"
    "Without an _SPX series in DB the market score is 0.\n";

// "Testing day 5 of 27" on stderr, only when it is a terminal.
class ConsoleProgress : public ProgressSink {
public:
    // The terminal test is made once, here; with stderr sent to a file or a pipe, SetMessage
    // returns at once and no carriage returns land in the log.
    ConsoleProgress() : shown_(isatty(STDERR_FILENO) == 1) {}
    ~ConsoleProgress() override {
        // SetMessage leaves the cursor on the progress line, so a newline is owed, but only when a
        // message was really written.
        if (shown_ && started_) std::fputc('\n', stderr);
    }
    void SetMessage(const char* text) override {
        if (!shown_ || !text) return;
        started_ = true;
        // The carriage return rewrites the same line, and the padding to 30 columns covers what a
        // longer message before it left behind, as when "Testing day 10 of 27" follows a longer
        // text.
        std::fprintf(stderr, "\r%-30s", text);
        std::fflush(stderr);
    }
    void SetProgressRange(int32_t) override {}
    void SetProgress(int32_t, bool) override {}
    void SetProgressMode(bool) override {}
    int AddPart(int32_t, const char*) override { return 0; }
    void SetPartText(int, const char*) override {}

private:
    bool shown_;
    bool started_ = false;
};

// A date is packed as year << 16 | month << 8 | day: 132645647 is 0x07E8030F, so 0x07E8 = 2024, 3
// and 15 print as 2024-03-15. A date of 0 would print as 0000-00-00, which is why runBacktest
// tests equity days and sell dates for 0 before calling this.
void printDate(std::FILE* out, int32_t date) {
    std::fprintf(out, "%04d-%02d-%02d", date >> 16, (date >> 8) & 0xFF, date & 0xFF);
}

// The settings the options give, over the panel's defaults; false with the reason in error.
bool settingsFrom(CliArgs& args, BacktestSettings& s, std::string& error) {
    // Preloaded with the default because intValue leaves it alone when the option is missing; the
    // same variable is reloaded before each later whole-number option.
    int64_t number = s.days;
    // The range only narrows the input, and the three comparisons decide. With 200 intValue fails
    // and its own error is used; with 50 it succeeds, error() is empty and the text here takes its
    // place.
    if (!args.intValue("--days", 27, 150, number) || (number != 27 && number != 75 && number != 150)) {
        error = args.error().empty() ? "--days takes 27, 75 or 150" : args.error();
        return false;
    }
    s.days = static_cast<int32_t>(number);
    number = s.maxPortfolio;
    if (!args.intValue("--max-portfolio", 0, 2147483647, number)) {
        error = args.error();
        return false;
    }
    // The upper bound given to intValue is the largest int32_t, so the cast cannot lose anything.
    s.maxPortfolio = number == 0 ? 1 : static_cast<int32_t>(number);

    // Each row ties an option to the setting it fills and to the switch that makes the setting
    // count. A null switch marks a threshold without one, or, for the trailing stop, a switch that
    // depends on other options and is worked out further down.
    struct Real {
        const char* option;
        double* value;
        int32_t* on;
    } reals[] = {
        {"--price-above", &s.priceAbove, &s.priceAboveOn},
        {"--price-below", &s.priceBelow, &s.priceBelowOn},
        {"--stock-min", &s.stockScoreMin, nullptr},
        {"--market-min", &s.marketScoreMin, nullptr},
        {"--sell-at-gain", &s.sellAtGainPercent, &s.sellAtGainOn},
        {"--trailing-stop", &s.trailingStopPercent, nullptr},
        {"--stop-loss", &s.stopLossPercent, &s.stopLossOn},
        {"--sell-market-below", &s.sellMarketScoreMin, &s.sellMarketScoreOn},
        {"--sell-stock-below", &s.sellStockScoreMin, &s.sellStockScoreOn},
    };
    for (const Real& r : reals) {
        // The number goes straight into the settings, so an option that was not given keeps its
        // default. Decimals past the third are cut: 4.0579 is taken as 4.057.
        if (!args.realValue(r.option, *r.value)) {
            error = args.error();
            return false;
        }
        // The switch follows the presence of the option, not its value, so an explicit 0 also
        // turns the rule on.
        if (r.on && args.has(r.option)) *r.on = 1;
    }
    number = 0;
    if (!args.intValue("--volume-above", 0, 2147483647, number)) {
        error = args.error();
        return false;
    }
    // Asks whether the option was given rather than whether number is nonzero, because
    // --volume-above 0 is a valid request and number is 0 without the option too.
    if (args.has("--volume-above")) {
        s.volumeAboveOn = 1;
        s.volumeAbove = static_cast<int32_t>(number);
    }

    // Counts how many of the three ways to hold a position were named: --sell-at-gain 5 --hold
    // gives 2 and is refused, while none at all gives 0 and later selects the trailing stop.
    const int holding = (args.has("--sell-at-gain") ? 1 : 0) + (args.has("--trailing-stop") ? 1 : 0) +
                        (args.has("--hold") ? 1 : 0);
    if (holding > 1) {
        error = "--sell-at-gain, --trailing-stop and --hold exclude each other";
        return false;
    }
    // The stop loss is not part of the count above, so this pair needs its own test. Together with
    // --sell-at-gain or --hold the stop loss is accepted.
    if (args.has("--stop-loss") && args.has("--trailing-stop")) {
        error = "--stop-loss and --trailing-stop exclude each other";
        return false;
    }
    // One radio group: the trailing stop stays on only when nothing else was chosen.
    s.trailingStopOn = holding == 0 || args.has("--trailing-stop") ? 1 : 0;
    // Must come after the assignment above. With --stop-loss 8 alone, holding is 0 and the
    // trailing stop has just been turned on, so it has to be cleared here for the two not to run
    // together.
    if (s.stopLossOn) s.trailingStopOn = 0;
    s.longTermModel = args.has("--long-term") ? 1 : 0;
    s.preSort = args.has("--no-presort") ? 0 : 1;
    return true;
}

} // namespace

// Works from cheap checks to expensive ones: options and settings first, then the weights, then
// the database, and only then the simulation. Trades or equity lines and the summary go to stdout,
// while progress and messages go to stderr, so the output can be piped.
int runBacktest(int argc, char** argv) {
    std::vector<CliOption> options = {
        kWeightsOption,
        {"--days", true},
        {"--max-portfolio", true},
        {"--price-above", true},
        {"--price-below", true},
        {"--volume-above", true},
        {"--long-term", false},
        {"--stock-min", true},
        {"--market-min", true},
        {"--sell-at-gain", true},
        {"--trailing-stop", true},
        {"--hold", false},
        {"--stop-loss", true},
        {"--sell-market-below", true},
        {"--sell-stock-below", true},
        {"--no-presort", false},
        {"--threads", true},
        {"--equity", false},
    };
    CliArgs args;
    if (!args.parse(argc, argv, options)) return usageError("backtest", args.error());
    // Tested before the positional count, so that --help works without a DB.
    if (args.help()) {
        return printHelp("veltrasco-cli backtest", kBacktestHelp);
    }
    if (args.positional().size() != 1) return usageError("backtest", "needs exactly one DB");
    BacktestSettings settings;
    std::string error;
    if (!settingsFrom(args, settings, error)) return usageError("backtest", error);
    int64_t threads = 0;
    if (!args.intValue("--threads", 0, 1024, threads)) return usageError("backtest", args.error());

    // The model owns the indicators that the weights are applied to, so it has to exist first, and
    // the same model is later handed to the simulation.
    const NonnullRefPtr<ScoringModel> model = MakeRef<ScoringModel>(nullptr);
    // Comes before the database is opened, so rejected weights end the command without loading DB.
    if (!applyCliWeights("backtest", args, model->indicators())) return kExitUsage;
    const RefPtr<StockDatabase> database = openDatabase("backtest", args.positional()[0]);
    if (!database) return kExitUsage;
    // Reads the reference series out of the loaded database, so it can only follow openDatabase,
    // and it must precede the run that scores with the model.
    model->rebuildReferenceSeries(*database);
    // A missing _SPX is a notice only; the run goes on and the exit status stays 0.
    if (!model->referenceSeries(ShortTerm)) {
        std::fputs("veltrasco-cli backtest: DB holds no _SPX; the market score is 0\n", stderr);
    }

    int status = kExitOk;
    {
        // Declared before the simulation, which is given its address, so it is destroyed after it.
        // The enclosing block also ends the progress line before the flush below, so an error
        // message there starts on a line of its own.
        ConsoleProgress progress;
        BacktestSimulation simulation;
        simulation.setProgressSink(&progress);
        simulation.setThreadCount(static_cast<int32_t>(threads));
        const bool equity = args.has("--equity");
        EquityCurve curve;
        if (equity) {
            // Takes the place of run() and is not called in addition to it; either way the
            // simulation's results() are filled for the summary line.
            curve = runWithEquityCurve(simulation, settings, *database, *model);
            for (const EquityDay& day : curve.days) {
                if (day.date == 0) {
                    std::fputc('-', stdout);
                } else {
                    printDate(stdout, day.date);
                }
                std::fputc(',', stdout);
                printNumber(stdout, day.equity);
                std::fputc(',', stdout);
                printNumber(stdout, day.market);
                std::fputc('\n', stdout);
            }
        } else {
            simulation.run(settings, *database, *model);
        }

        // In equity mode the list is empty, so the trade loop prints nothing and the code after it
        // stays shared. AdoptRef takes over the reference that comes with the new list, which is
        // released at the end of the block.
        const RefPtr<ObjectList> trades =
            AdoptRef(equity ? new ObjectList() : buildDetailsList(simulation.openPositions(), simulation.closedTrades()));
        for (BaseObject* item : *trades) {
            // The cast is unchecked and relies on buildDetailsList putting nothing but
            // BacktestTrade objects in the list.
            const auto* t = static_cast<const BacktestTrade*>(item);
            printDate(stdout, t->buyDate);
            std::fputc(',', stdout);
            // A sell date of 0 marks a position still held; the price field printed below then
            // holds the latest price instead of a selling price.
            if (t->sellDate == 0) {
                std::fputs("open", stdout);
            } else {
                printDate(stdout, t->sellDate);
            }
            std::fprintf(stdout, ",%s,", t->symbol->c_str());
            printNumber(stdout, t->buyPrice);
            std::fputc(',', stdout);
            printNumber(stdout, t->price);
            std::fputc(',', stdout);
            printNumber(stdout, t->gain());
            std::fputc('\n', stdout);
        }
        // A reference into the simulation, so the summary has to be printed before this block
        // ends.
        const BacktestResults& r = simulation.results();
        std::fprintf(stdout, "tradesOpened=%d winners=%d losers=%d totalPortfolioGain=", r.tradesOpened, r.winners,
                     r.losers);
        printNumber(stdout, r.totalPortfolioGain);
        std::fputs(" averageGain=", stdout);
        printNumber(stdout, r.averageGain);
        if (equity) {
            std::fputs(" maxDrawdown=", stdout);
            printNumber(stdout, curve.maxDrawdown);
        }
        std::fputc('\n', stdout);
    }
    // Output is buffered, so a full disk or a closed pipe may show only when the rest is pushed
    // out; without this check the command could answer 0 for a cut-off result.
    if (std::fflush(stdout) != 0) {
        std::fputs("veltrasco-cli backtest: cannot write the output\n", stderr);
        status = kExitFailed;
    }
    return status;
}

} // namespace vt::cli
