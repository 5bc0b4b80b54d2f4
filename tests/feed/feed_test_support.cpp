/*
 * Gives the feed tests their servers, raw client and feed folders. FaultyServer runs an accept
 * loop on its own thread, records each complete request head and then acts out the Reply its
 * handler returns; its destructor writes to a pipe that all of the thread's polls watch, joins the
 * thread and closes the descriptors after that. ServeProcess starts the real server and learns the
 * port from its first output line, so running() has to be checked before url() is of use. Sockets
 * stay on loopback, and reads from a peer are bounded by kSafetyMs.
 */
#include "tests/feed/feed_test_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "database/history_format.h"
#include "platform/registry.h"
#include "tools/veltrasco-feed/market_generator.h"

namespace vt::feedtest {
namespace {

// Safety limits only, so that a broken build fails a test instead of hanging it.
constexpr int kSafetyMs = 15000;

// The port is left at 0 in the zeroed address, so bind picks a free one and getsockname reads it
// back. With listening false the socket is bound but refuses connections. The caller owns the
// descriptor; on failure the result is -1 and port is untouched.
int listenOnLoopback(int& port, bool listening) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        (listening && ::listen(fd, 16) != 0) ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// send may take fewer bytes than asked, hence the loop. MSG_NOSIGNAL turns a client that has hung
// up into a false result; without it SIGPIPE would end the test process.
bool sendAll(int fd, const char* bytes, size_t n) {
    size_t done = 0;
    while (done < n) {
        const ssize_t sent = ::send(fd, bytes + done, n - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        done += static_cast<size_t>(sent);
    }
    return true;
}

bool sendAll(int fd, const std::string& bytes) { return sendAll(fd, bytes.data(), bytes.size()); }

const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Other";
    }
}

} // namespace

// ---- FaultyServer ----

FaultyServer::FaultyServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = listenOnLoopback(port_, true);
    if (::pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
    // Started last, since run() uses listener_ and wake_. The socket already listens, so a client
    // that connects before the thread gets going waits in the backlog.
    thread_ = std::thread([this] { run(); });
}

FaultyServer::~FaultyServer() {
    if (wake_[1] >= 0 && ::write(wake_[1], "x", 1) < 0) {
    }
    // Joined before the descriptors are closed, so the thread cannot poll a number that has been
    // closed or reused.
    thread_.join();
    for (int fd : {listener_, wake_[0], wake_[1]})
        if (fd >= 0) ::close(fd);
}

std::vector<std::string> FaultyServer::requests() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return requests_;
}

std::vector<std::string> FaultyServer::paths() const {
    std::vector<std::string> out;
    for (const std::string& head : requests()) {
        // In "GET /a HTTP/1.1" the spaces are at 3 and 6, so substr(4, 2) gives "/a". A head
        // without a space gives an empty path.
        const size_t first = head.find(' ');
        const size_t second = head.find(' ', first + 1);
        out.push_back(first == std::string::npos ? std::string() : head.substr(first + 1, second - first - 1));
    }
    return out;
}

int FaultyServer::closedPort() {
    int port = 0;
    const int fd = listenOnLoopback(port, false);
    if (fd >= 0) ::close(fd);
    return port;
}

void FaultyServer::serve(int fd) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        pollfd fds[2] = {{wake_[0], POLLIN, 0}, {fd, POLLIN, 0}};
        if (::poll(fds, 2, kSafetyMs) <= 0 || fds[0].revents) return;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return;
        head.append(buffer, static_cast<size_t>(n));
    }
    // Cuts off anything read beyond the blank line, so requests() holds heads alone.
    head.resize(head.find("\r\n\r\n") + 4);
    {
        // Recorded before the handler is asked, so requests that are then stalled or dropped are
        // counted too. The lock ends with this block and is not held while the handler runs or the
        // reply is sent.
        std::lock_guard<std::mutex> guard(mutex_);
        requests_.push_back(head);
    }
    const size_t first = head.find(' ');
    const size_t second = head.find(' ', first + 1);
    const std::string path = first == std::string::npos ? std::string() : head.substr(first + 1, second - first - 1);
    const Reply reply = handler_(path);
    if (reply.act == Act::CloseBeforeHeaders) return;
    if (reply.act == Act::Stall) {
        // Until the client closes its end, or the server is shut down.
        for (;;) {
            pollfd fds[2] = {{wake_[0], POLLIN, 0}, {fd, POLLIN, 0}};
            if (::poll(fds, 2, kSafetyMs) <= 0 || fds[0].revents) return;
            if (::read(fd, buffer, sizeof buffer) <= 0) return;
        }
    }
    // The length is that of the whole body even for CutBody; the gap between it and the bytes sent
    // is what lets the client notice the cut.
    const std::string length =
        reply.act == Act::NoLength ? std::string() : "\r\nContent-Length: " + std::to_string(reply.body.size());
    const std::string top = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + length +
                            "\r\nConnection: close\r\n\r\n";
    if (!sendAll(fd, top)) return;
    switch (reply.act) {
        case Act::CutBody: sendAll(fd, reply.body.data(), std::min(reply.cutAt, reply.body.size())); return;
        case Act::Trickle: {
            // Without TCP_NODELAY the kernel could join small pieces into one segment.
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            // pieceSize must be above 0 for Trickle, or at would never advance.
            for (size_t at = 0; at < reply.body.size(); at += reply.pieceSize) {
                if (!sendAll(fd, reply.body.data() + at, std::min(reply.pieceSize, reply.body.size() - at))) return;
            }
            return;
        }
        default: sendAll(fd, reply.body); return;
    }
}

void FaultyServer::run() {
    for (;;) {
        pollfd fds[2] = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents) return;
        if (!(fds[1].revents & POLLIN)) continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        serve(fd);
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
}

FaultyServer::Handler routes(std::vector<Route> table) {
    // The closure owns the table, so the caller's may go away. The first route with the exact path
    // wins, and a query string counts as part of the path.
    return [table = std::move(table)](const std::string& path) {
        for (const Route& route : table) {
            if (route.path == path) return route.reply;
        }
        return FaultyServer::Reply{FaultyServer::Act::Respond, 404, "missing", 0, 0};
    };
}

std::string infoText(const std::string& databasePath, const std::string& date, const std::string& version,
                     const std::string& size, const std::string& lineEnd) {
    return "Database\t" + databasePath + lineEnd + "Stocks\t12" + lineEnd + "Date\t" + date + lineEnd +
           "Version\t" + version + lineEnd + "Notes\tgenerated" + lineEnd + "Size\t" + size + lineEnd;
}

std::string marketImage(int32_t stocks, int32_t bars, uint64_t seed) {
    feed::MarketOptions options;
    options.stocks = stocks;
    options.bars = bars;
    options.seed = seed;
    std::vector<uint8_t> image;
    std::string error;
    if (!feed::generateMarketImage(options, image, error)) return std::string();
    return std::string(image.begin(), image.end());
}

// ---- ServeProcess ----

ServeProcess::ServeProcess(const std::string& dir, const std::vector<std::string>& extra) {
    logPath_ = scratch_ / "serve.log";
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    std::vector<std::string> all = {VELTRASCO_FEED_TOOL, "serve", dir, "--port", "0"};
    all.insert(all.end(), extra.begin(), extra.end());
    // The child gets the write end of the pipe. The parent closes its own copy right after, so the
    // loop below sees end of file if the child dies before its banner.
    pid_ = tooltest::spawnTool(all, out[1], "", logPath_);
    ::close(out[1]);
    if (pid_ <= 0) {
        pid_ = -1;
        ::close(out[0]);
        return;
    }
    // The banner line: "serving DIR on http://127.0.0.1:PORT/".
    std::string line;
    char ch = 0;
    // Reads byte by byte up to the line feed. On a timeout or end of file port_ stays 0 unless the
    // partial line holds a port, and running() is then false.
    while (line.find('\n') == std::string::npos) {
        pollfd fds{out[0], POLLIN, 0};
        if (::poll(&fds, 1, kSafetyMs) <= 0 || ::read(out[0], &ch, 1) != 1) break;
        line += ch;
    }
    ::close(out[0]);
    banner_ = line;
    // The last colon is the one before the port: from ":8080/" atoi reads 8080 and stops at the
    // slash.
    const size_t colon = line.rfind(':');
    if (colon != std::string::npos) port_ = std::atoi(line.c_str() + colon + 1);
}

ServeProcess::~ServeProcess() {
    if (pid_ > 0) stop(SIGTERM);
}

int ServeProcess::stop(int signal) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, signal);
    const int code = tooltest::waitForExit(pid_);
    // Forgotten once waited for, so neither a second stop() nor the destructor signals a process
    // id that may belong to another process by then.
    pid_ = -1;
    return code;
}

std::string ServeProcess::log() const { return readFile(logPath_); }

// ---- raw client ----

std::string RawResponse::header(const std::string& name) const {
    std::string lower = head;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The leading CR LF ties the name to the start of a line, so "Length" does not match inside
    // "Content-Length". Lowering the case keeps the length, so an offset found in lower is valid
    // in head, from which the value is taken unchanged.
    std::string key = "\r\n" + name + ":";
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t at = lower.find(key);
    if (at == std::string::npos) return std::string();
    size_t start = at + key.size();
    while (start < head.size() && head[start] == ' ') ++start;
    const size_t end = head.find("\r\n", start);
    return head.substr(start, end - start);
}

RawResponse rawRequest(int port, const std::string& request) {
    RawResponse response;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || !sendAll(fd, request)) {
        if (fd >= 0) ::close(fd);
        return response;
    }
    std::string all;
    char buffer[8192];
    for (;;) {
        pollfd fds{fd, POLLIN, 0};
        if (::poll(&fds, 1, kSafetyMs) <= 0) break;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        all.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    const size_t end = all.find("\r\n\r\n");
    if (all.compare(0, 9, "HTTP/1.1 ") != 0 || end == std::string::npos) return response;
    response.status = std::atoi(all.c_str() + 9);
    // Keeps the CR LF of the last header line, which header() needs to find the end of that value.
    response.head = all.substr(0, end + 2);
    response.body = all.substr(end + 4);
    return response;
}

RawResponse rawRequest(int port, const std::string& method, const std::string& target) {
    return rawRequest(port, method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

// ---- sandbox ----

FeedSandbox::FeedSandbox()
    : env_({{"XDG_CONFIG_HOME", dir_ / "config"},
            {"XDG_DATA_HOME", dir_ / "data"},
            {"http_proxy", std::nullopt},
            {"HTTP_PROXY", std::nullopt},
            {"all_proxy", std::nullopt},
            {"ALL_PROXY", std::nullopt},
            {"no_proxy", std::nullopt},
            {"NO_PROXY", std::nullopt}}) {
    // Lies below the XDG_CONFIG_HOME that env_ sets, so that stores opened in the test and tools
    // started by it meet in the same file.
    platform::setRegistryFilePath(dir_ / "config/veltrasco/registry");
}

FeedSandbox::~FeedSandbox() { platform::setRegistryFilePath(""); }

std::string FeedSandbox::writeFeed(const std::string& name, const std::string& image, const std::string& date) {
    dir_.write(name + "/Tarnwell/History.bin", image);
    dir_.write(name + "/Tarnwell/Info.txt",
               infoText("Tarnwell/History.bin", date, "1.4", std::to_string(image.size())));
    return dir_ / name;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

bool fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::vector<RecordScores> scoreFields(const std::string& image) {
    std::vector<RecordScores> out;
    const auto* p = reinterpret_cast<const uint8_t*>(image.data());
    // Stops at the terminator, a record whose first byte is 0, or where no whole record is left,
    // so an image cut short is not read past its end.
    for (size_t at = 0; at + history::kIndexRecordSize <= image.size() && p[at] != 0; at += history::kIndexRecordSize) {
        RecordScores record;
        record.symbol.assign(reinterpret_cast<const char*>(p + at),
                             static_cast<size_t>(history::fieldLength(p + at, history::kSymbolSize)));
        record.shortTerm = history::readI32(p + at + history::kShortTermScoreOffset);
        record.longTerm = history::readI32(p + at + history::kLongTermScoreOffset);
        out.push_back(record);
    }
    return out;
}

} // namespace vt::feedtest
