// veltrasco-feed: makes the folder a data server serves (see feed_folder.h), from a
// generated market or from daily CSV files.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "database/info_file.h"
#include "platform/files.h"
#include "tools/veltrasco-feed/csv_feed.h"
#include "tools/veltrasco-feed/feed_calendar.h"
#include "tools/veltrasco-feed/feed_folder.h"
#include "tools/veltrasco-feed/feed_help.h"
#include "tools/veltrasco-feed/feed_merge.h"
#include "tools/veltrasco-feed/history_builder.h"
#include "tools/veltrasco-feed/market_generator.h"
#include "tools/veltrasco-feed/serve_command.h"

namespace {

using namespace vt::feed;

// A failure while doing the work exits with 1, a command line that cannot be used with 2, so that
// a script can tell them apart.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr size_t kProblemsShown = 50;

const char* const kToolHelp =
    "Usage: veltrasco-feed COMMAND [OPTIONS]\n"
    "\n"
    "Makes a data-feed folder: DIR/Tarnwell/Info.txt and DIR/Tarnwell/History.bin. A static\n"
    "HTTP server serving DIR answers the program's requests for \"Tarnwell/Info.txt\" and the\n"
    "database path that Info.txt names.\n"
    "\n"
    "Commands:\n"
    "  generate   a generated market (deterministic for a seed)\n"
    "  build      a market from daily CSV files\n"
    "  serve      a static HTTP server for a feed folder\n"
    "\n"
    "veltrasco-feed COMMAND --help describes a command.\n";

const char* const kGenerateHelp =
    "Usage: veltrasco-feed generate --out DIR [--stocks N] [--bars B] [--end YYYY-MM-DD] [--seed S]\n"
    "\n"
    "Writes a generated market of N stocks (default 2000) over B trading days (default 300,\n"
    "weekdays, the newest on or before --end, default 2008-10-24) with the indices _SPX, _DJI\n"
    "and _IXIC. The same options give the same bytes. Scores are left 0.\n";

const char* const kBuildHelp =
    "Usage: veltrasco-feed build --csv DIR (--out DIR2 | --into FEED) [--adjusted]\n"
    "                            [--volume-divisor N FILE...]...\n"
    "\n"
    "Reads DIR: one SYMBOL.csv per stock with a header naming Date, Open, High, Low, Close and\n"
    "Volume (any case, any order, other columns ignored; dates YYYY-MM-DD, YYYYMMDD or\n"
    "MM/DD/YYYY, oldest or newest first), index files _SPX.csv, _DJI.csv and _IXIC.csv, and an\n"
    "optional symbols.csv with Symbol and Name columns (names cut to 31 characters). Symbols\n"
    "are the file names in capitals. Prices above 655.35 are stored in whole units for that bar.\n"
    "Rows whose prices are all null or empty (days without trading) are skipped and counted.\n"
    "\n"
    "--out DIR2 writes a new feed folder. --into FEED adds the stocks to an existing feed folder,\n"
    "replacing those of the same symbol and keeping the others, with a new date so that the\n"
    "program downloads it at its next start.\n"
    "\n"
    "--adjusted uses the Adj Close column (which every file must then have): open, high and low\n"
    "scaled by Adj Close / Close, and Adj Close as the close. Without it the column is ignored.\n"
    "\n"
    "--volume-divisor N FILE... divides the volumes of the named files (e.g. _SPX.csv) by N;\n"
    "index files often carry volumes beyond 32 bits.\n"
    "\n"
    "Every bad row is reported with its file and line, and then nothing is written.\n";

// Returns the exit status, so that a caller can report and leave in one statement.
int usageError(const std::string& message) {
    std::fprintf(stderr, "veltrasco-feed: %s\n(veltrasco-feed --help for usage)\n", message.c_str());
    return kExitUsage;
}

// The empty text is refused first, because strtoll would read it as 0 with nothing left over.
// errno is cleared since strtoll sets it only on overflow, and the test of end refuses trailing
// characters such as in "12x". Both bounds are allowed values, and out keeps its old value on
// failure.
bool parseCount(const char* text, long long low, long long high, long long& out) {
    if (!text || !*text) return false;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high) return false;
    out = value;
    return true;
}

bool parseSeed(const char* text, unsigned long long& out) {
    // strtoull skips blanks and takes "-5" as a huge number: only digits may start it.
    if (!text || *text < '0' || *text > '9') return false;
    errno = 0;
    char* end = nullptr;
    // Base 0 takes the prefixes of C: "0x1F" is 31 and "010" is 8, unlike in parseCount, where
    // "010" is ten.
    const unsigned long long value = std::strtoull(text, &end, 0);
    if (errno != 0 || *end != '\0') return false;
    out = value;
    return true;
}

bool isHelp(const char* arg) { return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0; }

// Progress on stderr, only when it is a terminal.
class ConsoleProgress {
public:
    explicit ConsoleProgress(const char* what) : what_(what), shown_(isatty(STDERR_FILENO) == 1) {}
    // update leaves the cursor on the line it keeps rewriting. The newline ends that line when the
    // object goes out of scope, and is left out when nothing was drawn.
    ~ConsoleProgress() {
        if (shown_ && started_) std::fputc('\n', stderr);
    }
    void update(int32_t done, int32_t total) {
        if (!shown_ || total <= 0) return;
        // The product needs 64 bits: done * 100 passes the 32-bit range from 21474837 on. With a
        // total of 2000 the line is redrawn every 20 steps, and last_ starts at -1 so that 0% is
        // drawn too. The final step is drawn even if its percentage was already shown.
        const int percent = static_cast<int>(int64_t{done} * 100 / total);
        if (percent == last_ && done != total) return;
        last_ = percent;
        started_ = true;
        std::fprintf(stderr, "\r%s: %d of %d (%d%%)", what_, done, total, percent);
        std::fflush(stderr);
    }

private:
    const char* what_;
    bool shown_;
    bool started_ = false;
    int last_ = -1;
};

// argv starts after the command name. Each option but help takes one value, and a repeated option
// overrides the earlier one. The image is made completely in memory before the folder is touched,
// so a failed generation leaves an existing feed as it was.
int runGenerate(int argc, char** argv) {
    MarketOptions options;
    std::string out;
    static const char* const kValueOptions[] = {"--out", "--stocks", "--bars", "--end", "--seed"};
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        if (isHelp(arg)) {
            return printHelp("veltrasco-feed", kGenerateHelp);
        }
        bool known = false;
        // Checked before the value is looked for, so that an unknown last argument is reported as
        // unknown and not as lacking a value.
        for (const char* option : kValueOptions) known = known || std::strcmp(arg, option) == 0;
        if (!known) return usageError(std::string("generate: unknown argument ") + arg);
        if (i + 1 >= argc) return usageError(std::string(arg) + " needs a value");
        const char* value = argv[++i];
        long long number = 0;
        if (std::strcmp(arg, "--out") == 0) {
            out = value;
        } else if (std::strcmp(arg, "--stocks") == 0) {
            if (!parseCount(value, 0, 100000, number)) return usageError("--stocks takes 0 to 100000");
            options.stocks = static_cast<int32_t>(number);
        } else if (std::strcmp(arg, "--bars") == 0) {
            if (!parseCount(value, 1, 20000, number)) return usageError("--bars takes 1 to 20000");
            options.bars = static_cast<int32_t>(number);
        } else if (std::strcmp(arg, "--end") == 0) {
            options.endDate = parseDate(value);
            if (options.endDate < 0) return usageError(std::string("--end takes a date YYYY-MM-DD, not ") + value);
        } else {
            unsigned long long seed = 0;
            if (!parseSeed(value, seed)) return usageError(std::string("--seed takes an unsigned number, not ") + value);
            options.seed = seed;
        }
    }
    if (out.empty()) return usageError("generate needs --out DIR");
    std::vector<uint8_t> image;
    std::string error;
    {
        ConsoleProgress progress("generating stocks");
        if (!generateMarketImage(options, image, error,
                                 [&progress](int32_t done, int32_t total) { progress.update(done, total); })) {
            std::fprintf(stderr, "veltrasco-feed: %s\n", error.c_str());
            return kExitFailed;
        }
    }
    // The data date comes from the bars in the image and not from --end, which may fall on a
    // weekend: with --end 2008-10-26, a Sunday, the newest weekday is 2008-10-24.
    if (!writeFeedFolder(out, image, newestDate(image), error)) {
        std::fprintf(stderr, "veltrasco-feed: %s\n", error.c_str());
        return kExitFailed;
    }
    return 0;
}

// The feed folder's History.bin and data date, for --into.
bool readFeed(const std::string& root, std::vector<uint8_t>& image, int32_t& date, std::string& error) {
    std::string info, bytes;
    const std::string infoPath = root + "/" + kInfoPath, imagePath = root + "/" + kDatabasePath;
    if (!vt::platform::readWholeFile(infoPath, info) || !vt::platform::readWholeFile(imagePath, bytes)) {
        error = root + " is no feed folder: it needs " + kInfoPath + " and " + kDatabasePath;
        return false;
    }
    vt::InfoFile parsed;
    // The parser takes a 32-bit length, so the size is capped before the cast.
    vt::parseInfoFile(info.data(), static_cast<int32_t>(std::min<size_t>(info.size(), INT32_MAX)), parsed);
    date = parseDate(std::string(parsed.dataDate.data(), static_cast<size_t>(parsed.dataDate.length())));
    if (date < 0) {
        error = infoPath + ": line 3 holds no yyyymmdd date";
        return false;
    }
    // Filled only once the date is known to be valid. The bytes are not examined here;
    // mergeHistoryImages checks them before it uses them.
    image.assign(bytes.begin(), bytes.end());
    return true;
}

// Works in stages that each stop the run on failure: arguments, the existing feed for --into, the
// CSV files, the new image, the merge, and writing last. Everything before the last stage happens
// in memory.
int runBuild(int argc, char** argv) {
    std::string csv, out, into;
    CsvFolderOptions options;
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        // Only a look ahead, null at the last argument. A branch that uses the value must also
        // move i past it.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (isHelp(arg)) {
            return printHelp("veltrasco-feed", kBuildHelp);
        } else if (std::strcmp(arg, "--csv") == 0 || std::strcmp(arg, "--out") == 0 ||
                   std::strcmp(arg, "--into") == 0) {
            // The third character tells the three options apart: c for --csv, o for --out, i for
            // --into. A new option in this branch needs a letter of its own there.
            if (!value) return usageError(std::string(arg) + " needs a value");
            (arg[2] == 'c' ? csv : arg[2] == 'o' ? out : into) = value;
            ++i;
        } else if (std::strcmp(arg, "--adjusted") == 0) {
            options.adjusted = true;
        } else if (std::strcmp(arg, "--volume-divisor") == 0) {
            long long divisor = 0;
            if (!value || !parseCount(value, 1, 1000000000000LL, divisor)) {
                return usageError("--volume-divisor takes a number from 1 and then file names");
            }
            // Skips the option and its number to reach the first file name. For "--volume-divisor
            // 1000 _SPX.csv _DJI.csv --out D" starting at i = 0, the names are at 2 and 3 and the
            // loop stops at 4.
            i += 2;
            int files = 0;
            for (; i < argc && std::strncmp(argv[i], "--", 2) != 0; ++i, ++files) {
                std::string name = argv[i];
                // The divisors are looked up by bare file name, so "data/_SPX.csv" is stored as
                // "_SPX.csv". A name given twice keeps the later divisor.
                const size_t slash = name.find_last_of('/');
                if (slash != std::string::npos) name = name.substr(slash + 1);
                options.volumeDivisors[name] = divisor;
            }
            if (files == 0) return usageError("--volume-divisor needs at least one file name");
            // The outer loop adds 1 again; without this step back it would jump over the option
            // that ended the list.
            --i;
        } else {
            return usageError(std::string("build: unknown argument ") + arg);
        }
    }
    // The two empty() results are equal when both targets are given or neither is, and both cases
    // are refused.
    if (csv.empty() || out.empty() == into.empty())
        return usageError("build needs --csv DIR and --out DIR2 (or --into FEED, not both)");
    if (!vt::platform::folderExists(csv)) return usageError("--csv " + csv + " is not a folder");
    std::vector<uint8_t> oldImage;
    int32_t oldDate = 0;
    std::string error;
    // Read before the CSV files, so that a wrong --into folder is reported without first going
    // through all of them.
    if (!into.empty() && !readFeed(into, oldImage, oldDate, error)) {
        std::fprintf(stderr, "veltrasco-feed: %s\nveltrasco-feed: nothing written\n", error.c_str());
        return kExitFailed;
    }
    CsvFolderResult result;
    {
        ConsoleProgress progress("reading files");
        // The callback refers to the local progress object, so readCsvFolder has to run inside
        // this block. Leaving the block also ends the progress line before the notes below are
        // printed.
        options.progress = [&progress](int32_t done, int32_t total) { progress.update(done, total); };
        result = readCsvFolder(csv, options);
    }
    // Skipped rows are notes and not problems: they are printed on success as well and do not stop
    // the build.
    for (const std::string& note : result.skipped) std::fprintf(stderr, "%s\n", note.c_str());
    // With problems the records are empty, so going on would build a feed without the stocks.
    if (!result.ok()) {
        for (size_t k = 0; k < result.problems.size() && k < kProblemsShown; ++k) {
            std::fprintf(stderr, "%s\n", result.problems[k].c_str());
        }
        // For 73 problems this prints 50 of them and then "... and 23 more problems".
        if (result.problems.size() > kProblemsShown) {
            std::fprintf(stderr, "... and %zu more problems\n", result.problems.size() - kProblemsShown);
        }
        std::fprintf(stderr, "veltrasco-feed: nothing written\n");
        return kExitFailed;
    }
    std::vector<uint8_t> image;
    // Needed for --into as well, since the merge works on two finished images.
    if (!buildHistoryImage(result.records, image, error)) {
        std::fprintf(stderr, "veltrasco-feed: %s\n", error.c_str());
        return kExitFailed;
    }
    if (!into.empty()) {
        std::vector<uint8_t> merged;
        // The order of the images decides which wins: records of the second replace those of the
        // first. The || starts the writing only after a successful merge. The date is worked out
        // from the merged bars and oldDate, so that it differs from the old one even when the CSV
        // files bring no newer day.
        if (!mergeHistoryImages(oldImage, image, merged, error) ||
            !writeFeedFolder(into, merged, nextFeedDate(newestDate(merged), oldDate), error)) {
            std::fprintf(stderr, "veltrasco-feed: %s\nveltrasco-feed: nothing written\n", error.c_str());
            return kExitFailed;
        }
        return 0;
    }
    if (!writeFeedFolder(out, image, result.newestDate, error)) {
        std::fprintf(stderr, "veltrasco-feed: %s\n", error.c_str());
        return kExitFailed;
    }
    return 0;
}

} // namespace

// The count is tested before argv[1] is read. Each command gets the arguments after its own name,
// and its return value becomes the exit status.
int main(int argc, char** argv) {
    if (argc < 2) return usageError("a command is needed");
    if (isHelp(argv[1])) {
        return printHelp("veltrasco-feed", kToolHelp);
    }
    const std::string command = argv[1];
    if (command == "generate") return runGenerate(argc - 2, argv + 2);
    if (command == "build") return runBuild(argc - 2, argv + 2);
    if (command == "serve") return runServe(argc - 2, argv + 2);
    return usageError("unknown command " + command);
}
