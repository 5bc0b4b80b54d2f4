// veltrasco-cli list DB [--sort COL [--desc]] [screen options]: the bytes the listing's CSV
// export writes, for the list built under the screen.
#include <cstdio>
#include <cstring>
#include <string>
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
#include "views/screen_criteria.h"

namespace vt::cli {

namespace {

constexpr const char* kListHelp =
    "Usage: veltrasco-cli list DB [--sort COL [--desc]] [--min-volume K] [--price LOW HIGH]\n"
    "         [--above-average] [--overbought|--oversold] [--breakout|--breakdown]\n"
    "\n"
    "Writes the stock listing built from DB (a History.bin) exactly as the CSV export writes\n"
    "it: the quoted column titles, then one line per listed stock, CR LF line ends. Indices\n"
    "(symbols starting with _) are not listed.\n"
    "\n"
    "  --sort COL   sort by column COL, ascending: 0 Symbol, 1 Name, 2 Close, 3 % Change,\n"
    "               4 Volume, 5 Ave. Vol, 6 Short-term, 7 Long-term; ties by symbol\n"
    "  --desc       descending (ties by symbol, descending too)\n"
    "\n"
    "Without --sort the stocks come in the order of DB.\n"
    "\n"
    "Screen options, as on the Screening page (the list is built under them, then sorted):\n"
    "  --min-volume K     average volume of at least K thousand shares\n"
    "  --price LOW HIGH   latest close from LOW to HIGH, both included; read as the page\n"
    "                     reads its edits (three decimals, the rest cut)\n"
    "  --above-average    latest close above its 32-day exponential average\n"
    "  --overbought       15-day RSI of at least 70 (--oversold: at most 25)\n"
    "  --breakout         one of the two latest closes above the 16 closes before them\n"
    "                     (--breakdown: below them)\n";

// "--price LOW HIGH" takes two values, which the shared parser does not know: it is taken
// out of the arguments first. False with the reason in error.
bool takePriceRange(int argc, char** argv, std::vector<char*>& rest, ScreenCriteria& criteria, std::string& error) {
    // Copies everything except the price range into rest, so DB --price 5 20.5 --sort 2 leaves DB
    // --sort 2 and sets the range to 5 and 20.5. When --price is repeated, the last one wins.
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            // The "--" itself is copied along with all that follows, so the shared parser still
            // sees where the options end and a later "--price" stays a plain argument.
            rest.insert(rest.end(), argv + i, argv + argc);
            return true;
        }
        if (std::strcmp(argv[i], "--price") != 0) {
            rest.push_back(argv[i]);
            continue;
        }
        // Both values must lie inside argv: for DB --price 5, argc is 3 and i is 1, so 1 + 2
        // reaches 3 and the option is refused before argv[i + 2] is read.
        if (i + 2 >= argc) {
            error = "--price needs LOW and HIGH";
            return false;
        }
        // priceLow may already be changed when the second number fails, so criteria must not be
        // used after a false answer; runList stops there.
        if (!parseEditNumber(argv[i + 1], criteria.priceLow) || !parseEditNumber(argv[i + 2], criteria.priceHigh)) {
            error = std::string("--price takes two numbers, not \"") + argv[i + 1] + " " + argv[i + 2] + "\"";
            return false;
        }
        criteria.priceOn = 1;
        // Skips the two values; the loop's own increment then steps past the option.
        i += 2;
    }
    return true;
}

// The remaining screen options into criteria; false with the reason in error.
bool screenFrom(CliArgs& args, ScreenCriteria& criteria, std::string& error) {
    int64_t volume = 0;
    if (!args.intValue("--min-volume", 0, 2147483647, volume)) {
        error = args.error();
        return false;
    }
    // The filter depends on the option being present, so --min-volume 0 still switches it on.
    if (args.has("--min-volume")) {
        criteria.volumeOn = 1;
        criteria.minVolumeK = static_cast<int32_t>(volume);
    }
    if (args.has("--overbought") && args.has("--oversold")) {
        error = "--overbought and --oversold exclude each other";
        return false;
    }
    if (args.has("--breakout") && args.has("--breakdown")) {
        error = "--breakout and --breakdown exclude each other";
        return false;
    }
    criteria.aboveAverageOn = args.has("--above-average") ? 1 : 0;
    // The pair was refused above when both were given, so the order of these tests decides
    // nothing: 1 is overbought, 2 oversold and 0 neither. The next line codes breakout and
    // breakdown the same way.
    criteria.topBottom = args.has("--overbought") ? 1 : args.has("--oversold") ? 2 : 0;
    criteria.tradingRange = args.has("--breakout") ? 1 : args.has("--breakdown") ? 2 : 0;
    // Has to come last, because it looks at the criteria set above and at priceOn from
    // takePriceRange; setting another criterion after it could leave active out of date.
    criteria.active = anyCriterionOn(criteria) ? 1 : 0;
    return true;
}

} // namespace

// Runs in a fixed order: the price range is taken out, the rest is parsed, the criteria are
// completed, the database is loaded under the screen, and only then is the list sorted and
// written.
int runList(int argc, char** argv) {
    const std::vector<CliOption> options = {
        {"--sort", true},
        {"--desc", false},
        {"--min-volume", true},
        {"--above-average", false},
        {"--overbought", false},
        {"--oversold", false},
        {"--breakout", false},
        {"--breakdown", false},
    };
    ScreenCriteria criteria;
    std::string error;
    std::vector<char*> rest;
    // Works ahead of the parser, whose table has no --price, so a bad range is reported even when
    // --help is also given.
    if (!takePriceRange(argc, argv, rest, criteria, error)) return usageError("list", error);
    CliArgs args;
    if (!args.parse(static_cast<int>(rest.size()), rest.data(), options)) return usageError("list", args.error());
    if (args.help()) {
        return printHelp("veltrasco-cli list", kListHelp);
    }
    if (args.positional().size() != 1) return usageError("list", "needs exactly one DB");
    // -1 stands for no --sort. The accepted range starts at 0, so the user cannot enter it, and
    // the --desc check and the sort below both rely on that.
    int64_t column = -1;
    if (!args.intValue("--sort", 0, kColumnCount - 1, column)) return usageError("list", args.error());
    if (args.has("--desc") && column < 0) return usageError("list", "--desc needs --sort");
    if (!screenFrom(args, criteria, error)) return usageError("list", error);

    // Keeps the address of criteria, which therefore must be complete by now. Both are declared
    // before the database and so outlive it.
    const CriteriaScreen screen(&criteria);
    const RefPtr<StockDatabase> database = openDatabase("list", args.positional()[0], &screen);
    if (!database) return kExitUsage;
    // Sorts the database's own entries in place, which changes the order the CSV is built from;
    // without --sort that step is skipped and the loaded order stands.
    if (column >= 0) sortListing(*database->entries(), static_cast<int32_t>(column), args.has("--desc"));
    // The whole CSV is gathered in memory and then written in one call with its length, so nothing
    // reaches stdout until the listing is complete.
    const NonnullRefPtr<TextString> text = MakeRef<TextString>();
    appendListingCsv(*text, *database->entries());
    const bool written = writeBytes(text->data(), static_cast<size_t>(text->length()));
    if (!written) {
        std::fputs("veltrasco-cli list: cannot write the output\n", stderr);
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace vt::cli
