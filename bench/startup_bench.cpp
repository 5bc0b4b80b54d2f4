// A first start of the built program (headless, a fresh profile, the feed served by
// veltrasco-feed serve on this machine) beside the parts it cannot do without, each measured
// alone in the same run: the HTTP download into memory, the image check, one scoring pass
// and one save. The counters give each part in seconds and the start over their sum.
//   VELTRASCO_BENCH_STOCKS / VELTRASCO_BENCH_BARS change the universe (20000 x 2500);
//   VELTRASCO_BENCH_PROGRAM runs another build of the program (an older one, to compare).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/command_target.h"
#include "core/mem_handle.h"
#include "core/ref_ptr.h"
#include "database/image_check.h"
#include "database/stock_database.h"
#include "io/app_settings.h"
#include "io/file_location.h"
#include "io/http_session.h"
#include "io/settings_store.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "scoring/scoring_model.h"
#include "scoring/scoring_pass.h"

namespace {

// An unset variable, text without a leading number, zero and negative values all give the
// fallback. atoi stops at the first character that is not a digit, so "300x" gives 300.
int sizeFromEnvironment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

// Seconds on the monotonic clock, which setting the system time does not move. Only differences
// between two calls mean anything.
double now() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs a program with extra environment; its exit code, -1 when it did not exit.
int run(const std::vector<std::string>& args, const std::vector<std::string>& environment, int outFd = -1) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // putenv keeps the pointer instead of copying the text. That holds here because the
        // strings live until execv replaces the process, and the parent's environment is
        // untouched.
        for (const std::string& entry : environment) ::putenv(const_cast<char*>(entry.c_str()));
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(outFd >= 0 ? outFd : null, 1);
        ::dup2(null, 2);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        // execv needs a null pointer after the last argument. It does not search PATH, so the
        // first argument must be a path to the program.
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    // A result of 127 can mean that execv failed in the child, since the child then leaves with
    // that code.
    return WEXITSTATUS(status);
}

// The feed folder and its server, made once.
struct Feed {
    // The temporary folder that holds the generated feed, the program's profile and the files of
    // the separately measured parts.
    std::string root;
    std::string url;
    pid_t server = -1;
    int port = 0;

    Feed() {
        char pattern[] = "/tmp/veltrasco_bench_startup_XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        root = pattern;
        const std::string stocks = std::to_string(sizeFromEnvironment("VELTRASCO_BENCH_STOCKS", 20000));
        const std::string bars = std::to_string(sizeFromEnvironment("VELTRASCO_BENCH_BARS", 2500));
        // The generator runs to its end before the server is forked, so the server finds a
        // complete feed folder.
        if (run({VELTRASCO_FEED_TOOL, "generate", "--out", root + "/feed", "--stocks", stocks, "--bars", bars, "--seed",
                 "7"},
                {}) != 0)
            std::abort();
        // The pipe carries the server's standard output, where it announces its port: it is
        // started with port 0, so the number is known only from that line.
        int out[2];
        if (::pipe(out) != 0) std::abort();
        server = ::fork();
        if (server == 0) {
            ::dup2(out[1], 1);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
            ::execl(VELTRASCO_FEED_TOOL, VELTRASCO_FEED_TOOL, "serve", (root + "/feed").c_str(), "--port", "0",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        std::string line;
        char ch = 0;
        // Reads one byte at a time up to the first newline, waiting at most 20 seconds for each.
        // The parent has closed its own write end, so a server that dies early ends the input
        // instead of leaving the loop to wait.
        while (line.find('\n') == std::string::npos) {
            pollfd fds{out[0], POLLIN, 0};
            if (::poll(&fds, 1, 20000) <= 0 || ::read(out[0], &ch, 1) != 1) break;
            line += ch;
        }
        ::close(out[0]);
        // The port is the number after the last colon: a line ending in ":8123/" gives 8123, as
        // atoi stops at the slash. A line without a colon aborts the run.
        const size_t colon = line.rfind(':');
        if (colon == std::string::npos) std::abort();
        port = std::atoi(line.c_str() + colon + 1);
        url = "http://127.0.0.1:" + std::to_string(port) + "/";
    }
    // The server is stopped and waited for before its folder is deleted. The check on server
    // matters because kill with -1 would signal every process it may reach.
    ~Feed() {
        if (server > 0) {
            ::kill(server, SIGTERM);
            ::waitpid(server, nullptr, 0);
        }
        run({"/bin/rm", "-rf", root}, {});
    }
};

// Chunks appended to a block that grows by the announced size, as the program receives them.
class Receiver : public vt::CommandTarget {
public:
    // The block starts with no elements, so mem::Count later gives the number of bytes received,
    // which the benchmark compares with the expected size.
    explicit Receiver(int32_t announced) : block(vt::mem::Alloc(1, 0, announced, false)) {}
    intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override {
        // Other commands and empty chunks are answered with 1 and leave the block alone; 0 is
        // returned only when the block could not grow.
        if (command != vt::HttpSession::kDataChunkCommand || argument <= 0) return 1;
        void* at = vt::mem::Append(block, static_cast<int32_t>(argument), false);
        if (!at) return 0;
        std::memcpy(at, source, static_cast<size_t>(argument));
        vt::mem::Unlock(block);
        return 1;
    }
    vt::MemHandle block;
};

void BM_FirstStartBesideItsParts(benchmark::State& state) {
    // Static, so the feed is generated and its server started once, outside the timed part, and
    // both are cleared away at normal exit.
    static Feed feed;
    const std::string home = feed.root + "/home";
    // Points the program's config, data, cache and runtime folders below the temporary root, so
    // the user's own profile is neither read nor changed.
    const std::vector<std::string> environment = {
        "XDG_CONFIG_HOME=" + home + "/config", "XDG_DATA_HOME=" + home + "/data", "XDG_CACHE_HOME=" + home + "/cache",
        "XDG_RUNTIME_DIR=" + home + "/run", "HOME=" + home};
    std::string history;
    if (!vt::platform::readWholeFile(feed.root + "/feed/Tarnwell/History.bin", history)) std::abort();
    // The file is read only for its length, which serves as the receiver's growth step and as the
    // expected byte count. The text is then released before anything is measured.
    const auto size = static_cast<int32_t>(history.size());
    history.clear();
    history.shrink_to_fit();

    for (auto _ : state) {
        // The first start, on a profile that does not exist yet.
        run({"/bin/rm", "-rf", home}, {});
        // The runtime folder must be open to its owner alone, as the XDG rules ask. It is made
        // before the clock starts.
        vt::platform::createFolders(home + "/run", 0700);
        const double started = now();
        // A variable that is set but empty counts as unset.
        const char* other = std::getenv("VELTRASCO_BENCH_PROGRAM");
        const std::string program = other && *other ? other : VELTRASCO_PROGRAM;
        const int code = run({program, "--backend", "headless", "--exit-after-start", "--feed", feed.url},
                             environment);
        const double start = now() - started;
        if (code != 0) state.SkipWithError("the program failed");
        // An exit code of 0 is not enough: the start must also have left a saved history file in
        // the fresh profile.
        if (!vt::platform::fileExists(home + "/data/KVR/Stock Data/History.bin")) state.SkipWithError("nothing saved");

        // The parts alone.
        double t = now();
        // Making the session falls inside the download time, as does letting it go below.
        vt::RefPtr<vt::HttpSession> session = vt::MakeRef<vt::HttpSession>(
            *vt::MakeRef<vt::FileLocation>(("http://127.0.0.1:" + std::to_string(feed.port) + "/x").c_str()));
        Receiver receiver(size);
        if (session->get("Tarnwell/History.bin", &receiver) != 0 || vt::mem::Count(receiver.block) != size)
            state.SkipWithError("download failed");
        session = nullptr;  // letting the connection go is part of the download
        const double download = now() - t;

        t = now();
        const vt::ImageCheck check =
            vt::checkHistoryImage(static_cast<const uint8_t*>(vt::mem::Lock(receiver.block)), size);
        vt::mem::Unlock(receiver.block);
        const double checked = now() - t;
        if (!check.ok()) state.SkipWithError("image rejected");

        // Sends the settings to a scratch file before the store is made. The path is reset only
        // after the inner block ends, when the store and the model have gone out of scope.
        vt::platform::setRegistryFilePath(feed.root + "/parts/registry");
        double scored = 0;
        double saved = 0;
        {
            const vt::NonnullRefPtr<vt::SettingsStore> settings =
                vt::MakeRef<vt::SettingsStore>(vt::kSettingsKeyPath, vt::kSettingsVersion);
            vt::storeDefaults(*settings);
            const vt::NonnullRefPtr<vt::ScoringModel> model = vt::MakeRef<vt::ScoringModel>(settings.get());
            const vt::NonnullRefPtr<vt::StockDatabase> db = vt::MakeRef<vt::StockDatabase>();
            if (!db->adoptImage(receiver.block)) state.SkipWithError("adopt failed");
            // Scoring uses the reference series, so they are built first, and outside the time
            // taken for the scoring pass.
            model->rebuildReferenceSeries(*db);
            t = now();
            vt::computeAllScores(*db, *model, nullptr);
            scored = now() - t;

            vt::platform::createFolders(feed.root + "/parts", 0700);
            t = now();
            if (!db->saveFile(feed.root + "/parts/History.bin")) state.SkipWithError("save failed");
            saved = now() - t;
        }
        vt::platform::setRegistryFilePath("");
        vt::platform::removeFile(feed.root + "/parts/History.bin");

        const double parts = download + checked + scored + saved;
        // Only the program's start becomes the benchmark's time; the parts appear as counters. A
        // start of 3.0 s beside parts of 2.5 s gives start_over_parts 1.2.
        state.SetIterationTime(start);
        state.counters["start_s"] = start;
        state.counters["download_s"] = download;
        state.counters["check_s"] = checked;
        state.counters["score_s"] = scored;
        state.counters["save_s"] = saved;
        state.counters["parts_s"] = parts;
        state.counters["start_over_parts"] = start / parts;
    }
    state.counters["bytes"] = size;
}
// UseManualTime makes the library take the time from SetIterationTime, so preparing the profile
// and measuring the parts do not count.
BENCHMARK(BM_FirstStartBesideItsParts)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
