// veltrasco-cli update [--feed URL]: the data-feed update the program runs at start-up, with
// the user's settings and data folder, its status texts printed one per line.
#include <cstdio>
#include <vector>

#include "core/progress_sink.h"
#include "core/ref_ptr.h"
#include "database/feed_update.h"
#include "database/stock_database.h"
#include "io/app_settings.h"
#include "io/settings_store.h"
#include "scoring/scoring_model.h"
#include "scoring/scoring_pass.h"
#include "tools/veltrasco-cli/cli_args.h"
#include "tools/veltrasco-cli/cli_output.h"
#include "tools/veltrasco-cli/commands.h"

namespace vt::cli {

namespace {

// A status of its own lets a script tell that no database was loaded from a failure to write the
// output, which gives kExitFailed.
constexpr int kExitNoDatabase = 4;

constexpr const char* kUpdateHelp =
    "Usage: veltrasco-cli update [--feed URL]\n"
    "\n"
    "Runs the data-feed update with the user's settings and data folder, as the program does\n"
    "at start-up (on the first run it stores the first-run settings and makes the data\n"
    "folder): reads Tarnwell/Info.txt from the data server, loads the local History.bin when\n"
    "its date is the one offered or else downloads the offered database, and computes and\n"
    "saves the scores when the data carries none. Every status text the update shows is\n"
    "printed on its own line.\n"
    "\n"
    "  --feed URL  the data server for this run (http://HOST[:PORT][/BASE/], or a feed folder:\n"
    "              file:///PATH/ or /PATH) instead of the setting DataServer (default\n"
    "              http://localhost/)\n"
    "\n"
    "When the data server cannot be reached, answers an error or the download fails, a local\n"
    "History.bin that passes its checks is loaded instead, and the reason goes to stderr.\n"
    "\n"
    "Exit status: 0 when a database was loaded, 4 when none was (the reason on stderr), 2 on\n"
    "bad arguments.\n";

// The status line as text: every message and every status field, one per line.
class PrintedStatus : public ProgressSink {
public:
    void SetMessage(const char* text) override { print(text); }
    void SetProgressRange(int32_t) override {}
    void SetProgress(int32_t, bool) override {}
    void SetProgressMode(bool) override {}
    // Hands out part numbers from 1 upwards. The number is not needed later, because a changed
    // part is printed as a new line and not redrawn in place.
    int AddPart(int32_t, const char* text) override {
        print(text);
        return ++parts_;
    }
    void SetPartText(int, const char* text) override { print(text); }

private:
    // A null text prints nothing. Each line is flushed at once, so a reader on a pipe can follow
    // the update while it runs.
    static void print(const char* text) {
        if (!text) return;
        std::fprintf(stdout, "%s\n", text);
        std::fflush(stdout);
    }

    int parts_ = 0;
};

} // namespace

// Builds the settings, database, model and feed by hand, joins them through pointers and hooks,
// and lets updateDataFeed do the work. Afterwards it only turns the outcome into messages and an
// exit status.
int runUpdate(int argc, char** argv) {
    const std::vector<CliOption> options = {
        {"--feed", true},
    };
    CliArgs args;
    if (!args.parse(argc, argv, options)) return usageError("update", args.error());
    if (args.help()) {
        return printHelp("veltrasco-cli update", kUpdateHelp);
    }
    if (!args.positional().empty()) return usageError("update", "takes no DB");

    const NonnullRefPtr<SettingsStore> settings = MakeRef<SettingsStore>(kSettingsKeyPath, kSettingsVersion);
    // The first-run values go in before the database, model and feed are given the store.
    fillFirstRunSettings(*settings);
    // Declared before the database and the feed, which both receive its address. Locals are
    // destroyed in reverse order, so it is still there when they drop their references.
    PrintedStatus status;
    const NonnullRefPtr<StockDatabase> database = MakeRef<StockDatabase>();
    database->setSettingsStore(settings.get());
    database->setProgressSink(&status);
    const NonnullRefPtr<ScoringModel> model = MakeRef<ScoringModel>(settings.get());

    const NonnullRefPtr<DataFeed> feed = MakeRef<DataFeed>(settings.get(), database.get(), &status);
    // Has to come before updateDataFeed. Without the option the feed keeps the server it takes
    // from the settings.
    if (const char* url = args.value("--feed")) feed->setServerUrl(url);
    DataFeedHooks hooks;
    // Both hooks capture local variables by reference, so they may be called only while this
    // function is running. They connect the feed to the scoring code and must be set before the
    // update starts.
    hooks.loadMarketSeries = [&] { model->rebuildReferenceSeries(*database); };
    hooks.computeScores = [&] { computeAllScores(*database, *model, &status); };
    feed->setHooks(hooks);
    const FeedUpdateResult result = feed->updateDataFeed();

    // The exit status follows from whether a database is loaded, not from the update result.
    // Falling back to local data therefore still counts as success, with the reason on stderr.
    const bool loaded = database->loaded();
    // The local data stands in for the server's: said where a script looks for trouble.
    if (result == FeedUpdateResult::LoadedOffline) std::fprintf(stderr, "veltrasco-cli update: %s\n", feed->notice().c_str());
    if (!loaded) std::fprintf(stderr, "veltrasco-cli update: no database loaded: %s\n", feed->lastError());
    // print flushes after every line, so an earlier failed write may leave nothing for this flush
    // to fail on. ferror still reports it, because the stream keeps its error mark.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("veltrasco-cli update: cannot write the output\n", stderr);
        return kExitFailed;
    }
    return loaded ? kExitOk : kExitNoDatabase;
}

} // namespace vt::cli
