// veltrasco-feed serve DIR [--host H] [--port N] [--head-timeout S]: GET and HEAD of the
// files below DIR, on the small server of http_server.h.
//
// Every request path is decoded first and then checked, so encoded forms ("%2e%2e",
// "%2f") meet the same rules: no "." or ".." segment, no backslash, no NUL, no "//" start.
// The file is then resolved with realpath and served only when it lies below DIR's own
// resolved path, so a symbolic link cannot lead out of it either.
#include "tools/veltrasco-feed/serve_command.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "tools/veltrasco-feed/feed_help.h"
#include "tools/veltrasco-feed/http_server.h"

namespace vt::feed {
namespace {

// Exit codes: 1 when the folder or the server fails, 2 for faulty arguments. A stop by signal
// gives 0.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kDefaultPort = 80;
// The loopback address: other machines reach the server only when --host says so.
constexpr const char* kDefaultHost = "127.0.0.1";

// The defaults are written out here as text, so a change to kDefaultPort, kDefaultHost or
// HttpServerLimits has to be made here too.
const char* const kServeHelp =
    "Usage: veltrasco-feed serve DIR [--host ADDRESS] [--port N] [--head-timeout S]\n"
    "                            [--max-connections N]\n"
    "\n"
    "Serves the files below DIR over HTTP (GET and HEAD; other methods get 405) on ADDRESS\n"
    "(default 127.0.0.1) and port N (default 80, the program's default data server; ports\n"
    "below 1024 need privileges, so pick another and point the program at it with\n"
    "--feed http://127.0.0.1:N/). With --port 0 a free port is chosen. Once listening it\n"
    "prints \"serving DIR on http://ADDRESS:PORT/\" on stdout. One line per request goes to\n"
    "stderr. Paths that would leave DIR are refused. SIGINT or SIGTERM stops it (exit 0).\n"
    "\n"
    "Kept-alive and pipelined requests are answered in order. A request whose head has not\n"
    "arrived whole --head-timeout S seconds (default 10) after its first byte gets 408; past\n"
    "--max-connections N open connections (default 1000) a new one gets 503.\n";

// Returns the exit code so that a caller can report and leave in one statement.
int usageError(const std::string& message) {
    std::fprintf(stderr, "veltrasco-feed serve: %s\n(veltrasco-feed serve --help for usage)\n", message.c_str());
    return kExitUsage;
}

// Control bytes and bytes above 126 as \xHH, so a request cannot write to the terminal.
std::string printable(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // The backslash is escaped as well, so a request that literally contains "\x1B" cannot be
        // mistaken for an escaped byte. A real ESC, 27, gives digits 1 and B. The unsigned cast
        // above keeps bytes over 127 from becoming negative indices.
        if (c < 32 || c > 126 || c == '\\') {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

// The request's decoded path as a path relative to the root, or the status that refuses it.
int relativePath(const std::string& decoded, std::string& relative) {
    if (decoded.empty() || decoded.front() != '/') return 400;
    // Only a double slash at the start is refused. Later ones vanish, since empty segments are
    // skipped: "/a//b/" gives "a/b".
    if (decoded.size() > 1 && decoded[1] == '/') return 400;
    // realpath takes a C string and would stop at a NUL, so the path checked and the path opened
    // would differ.
    if (decoded.find('\0') != std::string::npos || decoded.find('\\') != std::string::npos) return 400;
    relative.clear();
    size_t start = 1;
    // start may equal the size, after a trailing "/": the segment is then empty and the loop ends
    // on the next test.
    while (start <= decoded.size()) {
        size_t end = decoded.find('/', start);
        if (end == std::string::npos) end = decoded.size();
        const std::string segment = decoded.substr(start, end - start);
        // Compares whole segments, so names such as "..a" or "a..b" are allowed.
        if (segment == "." || segment == "..") return 400;
        if (!segment.empty()) {
            if (!relative.empty()) relative += '/';
            relative += segment;
        }
        start = end + 1;
    }
    // The root itself has no file to send, and there is no folder listing, so "/" is a 404.
    return relative.empty() ? 404 : 200;
}

// The comparison is case-sensitive: ".TXT" is sent as plain bytes, like a name without an
// extension.
const char* contentType(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const std::string ext = dot == std::string::npos ? std::string() : path.substr(dot);
    if (ext == ".txt" || ext == ".csv") return "text/plain";
    if (ext == ".html" || ext == ".htm") return "text/html";
    return "application/octet-stream";
}

// fd keeps its default of -1, which makes the server send text as the body.
ServedAnswer refusal(int status, const char* text) {
    ServedAnswer answer;
    answer.status = status;
    answer.text = std::string(text) + "\n";
    return answer;
}

class FeedServer {
public:
    // root is a resolved path: no trailing "/" unless it is "/" itself.
    explicit FeedServer(const std::string& root) : prefix_(root == "/" ? root : root + "/") {}

    // GET and HEAD only reach here. Range is not looked at: the whole file is always a
    // correct answer.
    ServedAnswer handle(const ServedRequest& req) const {
        // Runs on many connection threads at once. It needs no lock because it only reads prefix_
        // and keeps the rest in locals.
        std::string relative;
        const int verdict = relativePath(req.path, relative);
        if (verdict != 200) return refusal(verdict, verdict == 404 ? "not found" : "bad path");
        const std::string candidate = prefix_ + relative;
        char resolved[PATH_MAX];
        // Fails for a missing file, and otherwise yields a path without symbolic links, which the
        // comparison below depends on.
        if (!::realpath(candidate.c_str(), resolved)) return refusal(404, "not found");
        const std::string real = resolved;
        // The prefix ends in "/", so with root "/srv/feed" a link to "/srv/feed-old/x" does not
        // pass as being inside.
        if (real.compare(0, prefix_.size(), prefix_) != 0) return refusal(403, "outside the served folder");
        // Without O_NONBLOCK, opening a FIFO waits for a writer and holds the worker for ever.
        const int fd = ::open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat info {};
        // fstat looks at the opened descriptor and not at the name, so the file tested is the one
        // that gets sent, even if the name is replaced in between. Folders, FIFOs and devices end
        // as 404.
        if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            if (fd >= 0) ::close(fd);
            return refusal(404, "not found");
        }
        ServedAnswer answer;
        answer.status = 200;
        // Goes by the resolved name, so behind a symbolic link it is the target's extension that
        // counts.
        answer.contentType = contentType(real);
        // From here the server owns the descriptor and closes it once the answer is dealt with.
        answer.fd = fd;
        answer.size = info.st_size;
        return answer;
    }

private:
    // The resolved root with exactly one "/" at its end, used both to build candidates and to test
    // them.
    std::string prefix_;
};

} // namespace

// argv holds only what follows the command word: index 0 is already read as an argument. The order
// after parsing matters: signals are blocked before any thread starts, and the address is
// announced only once the socket listens.
int runServe(int argc, char** argv) {
    std::string dir;
    std::string host = kDefaultHost;
    long port = kDefaultPort;
    HttpServerLimits limits;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            return printHelp("veltrasco-feed serve", kServeHelp);
        }
        if (arg == "--host" || arg == "--port" || arg == "--head-timeout" || arg == "--max-connections") {
            if (i + 1 >= argc) return usageError(arg + " needs a value");
            const char* value = argv[++i];
            if (arg == "--max-connections") {
                // strtol reports overflow only through errno and never clears it, so it is zeroed
                // first. The test then also refuses an empty value and trailing text such as
                // "80x".
                errno = 0;
                char* end = nullptr;
                const long count = std::strtol(value, &end, 10);
                if (errno != 0 || !*value || *end != '\0' || count < 1 || count > 100000)
                    return usageError(std::string("--max-connections takes 1 to 100000, not ") + value);
                limits.maxConnections = static_cast<int>(count);
            } else if (arg == "--head-timeout") {
                errno = 0;
                char* end = nullptr;
                const long seconds = std::strtol(value, &end, 10);
                if (errno != 0 || !*value || *end != '\0' || seconds < 1 || seconds > 3600)
                    return usageError(std::string("--head-timeout takes 1 to 3600 seconds, not ") + value);
                // At most 3600 * 1000 = 3600000, well within an int.
                limits.headTimeoutMs = static_cast<int>(seconds * 1000);
            } else if (arg == "--host") {
                host = value;
                if (host.empty()) return usageError("--host needs an address");
            } else {
                errno = 0;
                char* end = nullptr;
                port = std::strtol(value, &end, 10);
                if (errno != 0 || !*value || *end != '\0' || port < 0 || port > 65535) {
                    return usageError(std::string("--port takes 0 to 65535, not ") + value);
                }
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usageError("unknown argument " + arg);
        } else if (dir.empty()) {
            dir = arg;
        } else {
            return usageError("only one DIR can be served");
        }
    }
    if (dir.empty()) return usageError("serve needs a DIR");
    char resolved[PATH_MAX];
    struct stat info {};
    // Resolved the same way as each requested file later, so the two can be compared as text.
    if (!::realpath(dir.c_str(), resolved) || ::stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, "veltrasco-feed serve: %s is not a folder\n", dir.c_str());
        return kExitFailed;
    }

    // Every thread, the server's workers included, leaves the two signals to the waiter.
    sigset_t signals;
    // A thread inherits the mask of its creator, so this has to precede both the waiter and run().
    // A signal that arrives before the waiter is ready stays pending until sigwait takes it.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    // Declared before the server, whose handler refers to it, and so destroyed after it.
    const FeedServer feed{std::string(resolved)};
    StaticHttpServer server([&feed](const ServedRequest& req) { return feed.handle(req); },
                            [](const ServedRequest& req, int status) {
                                // Method and target are empty when the head was refused before
                                // parsing, and "-" keeps the columns in place. The server calls
                                // this under its log lock, so lines do not mix.
                                std::fprintf(stderr, "%s %s %s %d\n", req.peer.c_str(),
                                             printable(req.method.empty() ? "-" : req.method).c_str(),
                                             printable(req.target.empty() ? "-" : req.target).c_str(), status);
                                std::fflush(stderr);
                            },
                            limits);
    std::string error;
    if (!server.listen(host, static_cast<int>(port), error)) {
        std::fprintf(stderr, "veltrasco-feed serve: cannot listen on %s port %ld: %s%s\n", host.c_str(), port,
                     error.c_str(),
                     port > 0 && port < 1024 ? " (ports below 1024 need privileges; try --port 8080)" : "");
        return kExitFailed;
    }
    // Differs from port when that was 0.
    const int bound = server.port();
    const bool v6 = host.find(':') != std::string::npos;
    std::fprintf(stdout, "serving %s on http://%s%s%s:%d/\n", dir.c_str(), v6 ? "[" : "", host.c_str(),
                 v6 ? "]" : "", bound);
    // Into a pipe stdout is buffered, and run() does not return for a long time; without the flush
    // a script waiting for this line would not see it.
    std::fflush(stdout);

    std::atomic<bool> signalled{false};
    std::atomic<bool> runEnded{false};
    std::thread waiter([&] {
        int received = 0;
        sigwait(&signals, &received);
        // run() had already ended, so the signal was only the wake-up sent below and is not
        // counted as a request to stop.
        if (runEnded) return;
        signalled = true;
        server.stop();
    });
    server.run();
    // Set before the signal is sent, so the waiter cannot take that one for a user's.
    runEnded = true;
    // Without a signal the waiter would sit in sigwait for ever and the join would hang. The
    // signal is blocked, so it ends the wait and not the process.
    if (!signalled) pthread_kill(waiter.native_handle(), SIGTERM);
    // The waiter refers to locals of this function, so it must be finished before they go.
    waiter.join();
    if (signalled) return 0;
    std::fprintf(stderr, "veltrasco-feed serve: the server stopped unexpectedly\n");
    return kExitFailed;
}

} // namespace vt::feed
