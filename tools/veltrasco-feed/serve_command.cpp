// veltrasco-feed serve DIR [--host H] [--port N]: GET and HEAD of the files below DIR.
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

#include <httplib.h>

#include "tools/veltrasco-feed/feed_help.h"

namespace vt::feed {
namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kDefaultPort = 80;
constexpr const char* kDefaultHost = "127.0.0.1";
// Idle keep-alive connections hold a worker; a short wait lets a stop finish promptly.
constexpr time_t kKeepAliveSeconds = 2;
constexpr size_t kReadPiece = 64 * 1024;

const char* const kServeHelp =
    "Usage: veltrasco-feed serve DIR [--host ADDRESS] [--port N]\n"
    "\n"
    "Serves the files below DIR over HTTP (GET and HEAD; other methods get 405) on ADDRESS\n"
    "(default 127.0.0.1) and port N (default 80, the program's default data server; ports\n"
    "below 1024 need privileges, so pick another and point the program at it with\n"
    "--feed http://127.0.0.1:N/). With --port 0 a free port is chosen. Once listening it\n"
    "prints \"serving DIR on http://ADDRESS:PORT/\" on stdout. One line per request goes to\n"
    "stderr. Paths that would leave DIR are refused. SIGINT or SIGTERM stops it (exit 0).\n";

int usageError(const std::string& message) {
    std::fprintf(stderr, "veltrasco-feed serve: %s\n(veltrasco-feed serve --help for usage)\n", message.c_str());
    return kExitUsage;
}

// Closes the descriptor when the last response that streams from it is gone.
struct OpenFile {
    explicit OpenFile(int descriptor) : fd(descriptor) {}
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd;
};

// Control bytes and bytes above 126 as \xHH, so a request cannot write to the terminal.
std::string printable(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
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
    if (decoded.size() > 1 && decoded[1] == '/') return 400;
    if (decoded.find('\0') != std::string::npos || decoded.find('\\') != std::string::npos) return 400;
    relative.clear();
    size_t start = 1;
    while (start <= decoded.size()) {
        size_t end = decoded.find('/', start);
        if (end == std::string::npos) end = decoded.size();
        const std::string segment = decoded.substr(start, end - start);
        if (segment == "." || segment == "..") return 400;
        if (!segment.empty()) {
            if (!relative.empty()) relative += '/';
            relative += segment;
        }
        start = end + 1;
    }
    return relative.empty() ? 404 : 200;
}

const char* contentType(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const std::string ext = dot == std::string::npos ? std::string() : path.substr(dot);
    if (ext == ".txt" || ext == ".csv") return "text/plain";
    if (ext == ".html" || ext == ".htm") return "text/html";
    return "application/octet-stream";
}

void refuse(httplib::Response& res, int status, const char* text) {
    res.status = status;
    res.set_content(std::string(text) + "\n", "text/plain");
}

class FeedServer {
public:
    // root is a resolved path: no trailing "/" unless it is "/" itself.
    explicit FeedServer(const std::string& root) : prefix_(root == "/" ? root : root + "/") {}

    httplib::Server::HandlerResponse handle(const httplib::Request& req, httplib::Response& res) const {
        if (req.method != "GET" && req.method != "HEAD") {
            res.set_header("Allow", "GET, HEAD");
            refuse(res, 405, "method not allowed");
            return httplib::Server::HandlerResponse::Handled;
        }
        std::string relative;
        const int verdict = relativePath(req.path, relative);
        if (verdict != 200) {
            refuse(res, verdict, verdict == 404 ? "not found" : "bad path");
            return httplib::Server::HandlerResponse::Handled;
        }
        const std::string candidate = prefix_ + relative;
        char resolved[PATH_MAX];
        if (!::realpath(candidate.c_str(), resolved)) {
            refuse(res, 404, "not found");
            return httplib::Server::HandlerResponse::Handled;
        }
        const std::string real = resolved;
        if (real.compare(0, prefix_.size(), prefix_) != 0) {
            refuse(res, 403, "outside the served folder");
            return httplib::Server::HandlerResponse::Handled;
        }
        // Without O_NONBLOCK, opening a FIFO waits for a writer and holds the worker for ever.
        const int fd = ::open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat info {};
        if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            if (fd >= 0) ::close(fd);
            refuse(res, 404, "not found");
            return httplib::Server::HandlerResponse::Handled;
        }
        auto file = std::make_shared<OpenFile>(fd);
        const auto size = static_cast<size_t>(info.st_size);
        // The library would cut a Range out of the answer without checking it against the file
        // (a 200 with a Content-Range, or lengths never sent). The whole file is always a
        // correct answer; the request object is ours to change, it is only handed over as const.
        const_cast<httplib::Request&>(req).ranges.clear();
        res.status = 200;
        if (size == 0) {
            res.set_content("", contentType(real));
        } else {
            res.set_content_provider(size, contentType(real),
                                     [file](size_t offset, size_t length, httplib::DataSink& sink) {
                                         char buffer[kReadPiece];
                                         const size_t want = std::min(length, sizeof buffer);
                                         const ssize_t got =
                                             ::pread(file->fd, buffer, want, static_cast<off_t>(offset));
                                         if (got <= 0) return false;  // the file shrank: cut the response
                                         return sink.write(buffer, static_cast<size_t>(got));
                                     });
        }
        return httplib::Server::HandlerResponse::Handled;
    }

private:
    std::string prefix_;
};

} // namespace

int runServe(int argc, char** argv) {
    std::string dir;
    std::string host = kDefaultHost;
    long port = kDefaultPort;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            return printHelp("veltrasco-feed serve", kServeHelp);
        }
        if (arg == "--host" || arg == "--port") {
            if (i + 1 >= argc) return usageError(arg + " needs a value");
            const char* value = argv[++i];
            if (arg == "--host") {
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
    if (!::realpath(dir.c_str(), resolved) || ::stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, "veltrasco-feed serve: %s is not a folder\n", dir.c_str());
        return kExitFailed;
    }

    // Every thread, the server's workers included, leaves the two signals to the waiter.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    const FeedServer feed{std::string(resolved)};
    httplib::Server server;
    server.set_keep_alive_timeout(kKeepAliveSeconds);
    server.set_pre_routing_handler(
        [&feed](const httplib::Request& req, httplib::Response& res) { return feed.handle(req, res); });
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::fprintf(stderr, "%s %s %s %d\n", req.remote_addr.c_str(), printable(req.method).c_str(),
                     printable(req.target).c_str(), res.status);
        std::fflush(stderr);
    });

    int bound = -1;
    if (port == 0) {
        bound = server.bind_to_any_port(host);
    } else if (server.bind_to_port(host, static_cast<int>(port))) {
        bound = static_cast<int>(port);
    }
    if (bound <= 0) {
        std::fprintf(stderr, "veltrasco-feed serve: cannot listen on %s port %ld%s\n", host.c_str(), port,
                     port > 0 && port < 1024 ? " (ports below 1024 need privileges; try --port 8080)" : "");
        return kExitFailed;
    }
    const bool v6 = host.find(':') != std::string::npos;
    std::fprintf(stdout, "serving %s on http://%s%s%s:%d/\n", dir.c_str(), v6 ? "[" : "", host.c_str(),
                 v6 ? "]" : "", bound);
    std::fflush(stdout);

    std::atomic<bool> listenEnded{false};
    std::atomic<bool> stoppedBySignal{false};
    std::thread waiter([&] {
        int received = 0;
        sigwait(&signals, &received);
        if (listenEnded) return;
        stoppedBySignal = true;
        // A stop before the accept loop runs would be lost: wait until it does.
        while (!server.is_running() && !listenEnded) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!listenEnded) server.stop();
    });
    const bool listened = server.listen_after_bind();
    listenEnded = true;
    if (!stoppedBySignal) pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    if (stoppedBySignal) return 0;
    if (!listened) std::fprintf(stderr, "veltrasco-feed serve: the server stopped unexpectedly\n");
    return kExitFailed;
}

} // namespace vt::feed
