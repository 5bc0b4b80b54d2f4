// veltrasco-feed serve, run as a process and spoken to over real sockets.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/feed/feed_test_support.h"

namespace vt::feedtest {
namespace {

// Planted beside the served folder. Tests search responses for its "secret:" prefix, so changing
// this text means changing that search too.
constexpr const char* kSecret = "secret: must never be served";
// Limit in milliseconds for a single wait in fill(), not for a whole response: each chunk that
// arrives starts a new wait.
constexpr int kSafetyMs = 15000;

// A connection kept open across requests, read one response at a time.
class Connection {
public:
    // Connects to the loopback address. A failure is not reported here but leaves fd_ at -1, which
    // makes send() return false and read() return an unfilled response.
    explicit Connection(int port) {
        // SOCK_CLOEXEC keeps the descriptor out of programs started meanwhile. An inherited copy
        // would hold the connection open after this object closed its own.
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Connection() {
        if (fd_ >= 0) ::close(fd_);
    }
    // Two copies would close the same descriptor, and the second close could hit an unrelated one
    // that had reused the number.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // MSG_NOSIGNAL turns a connection closed by the server into an error return instead of a
    // SIGPIPE that would end the test program. A partial send counts as failure and is not
    // continued, so this suits short requests.
    bool send(const std::string& bytes) {
        return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // The head, then as many bytes as Content-Length says unless the response is to a HEAD.
    RawResponse read(bool toHead) {
        // Returned unfilled when the head does not arrive complete or does not start with
        // "HTTP/1.1 ". In the latter case the bytes stay in pending_.
        RawResponse response;
        while (pending_.find("\r\n\r\n") == std::string::npos)
            if (!fill()) return response;
        const size_t end = pending_.find("\r\n\r\n");
        if (pending_.compare(0, 9, "HTTP/1.1 ") != 0) return response;
        // The compared prefix is nine characters long, so the status digits begin at offset 9, and
        // atoi stops at the blank behind them.
        response.status = std::atoi(pending_.c_str() + 9);
        // Keeps the line end of the last header and drops the empty line. For "HTTP/1.1 200
        // OK\r\nA: b\r\n\r\n" end is 21, the head takes 23 bytes and the erase below removes 25.
        response.head = pending_.substr(0, end + 2);
        pending_.erase(0, end + 4);
        // The answer to a HEAD announces a length whose bytes never follow; waiting for them would
        // run into the time limit.
        const size_t length = toHead ? 0 : std::strtoul(response.header("Content-Length").c_str(), nullptr, 10);
        // If the connection ends early the shorter body is still returned, so a caller that
        // compares it with Content-Length notices the gap.
        while (pending_.size() < length)
            if (!fill()) break;
        response.body = pending_.substr(0, length);
        // Removes what was really taken, which can be less than the announced length. Anything
        // beyond it stays for the next read().
        pending_.erase(0, response.body.size());
        return response;
    }
    // Bytes that came after the last response read.
    const std::string& pending() const { return pending_; }

    // One request on a connection of its own, its response read without waiting for the close
    // (a server may keep the connection after refusing a request).
    static RawResponse exchange(int port, const std::string& request, bool toHead = false) {
        Connection connection(port);
        if (!connection.send(request)) return RawResponse();
        return connection.read(toHead);
    }

private:
    // Appends one chunk of up to 8192 bytes to pending_. Returns false on a timeout, an error or
    // an orderly close, which callers cannot tell apart.
    bool fill() {
        pollfd fds{fd_, POLLIN, 0};
        char buffer[8192];
        // The descriptor is tested first because poll() ignores a negative one and would sit out
        // the whole time limit.
        if (fd_ < 0 || ::poll(&fds, 1, kSafetyMs) <= 0) return false;
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) return false;
        pending_.append(buffer, static_cast<size_t>(n));
        return true;
    }

    int fd_ = -1;
    // Bytes received but not yet handed out. They survive between calls to read(), since one chunk
    // may hold the end of one response and the start of the next.
    std::string pending_;
};

// Builds the folder tree before each test. The framework makes a new fixture object per test, so
// files a test adds to root_ do not reach the others.
class ServeTest : public FeedSandbox {
protected:
    ServeTest() {
        root_ = writeFeed("feed", marketImage(4, 60, 3), "20081024");
        dir_.write("secret.txt", kSecret);
        dir_.write("feed/empty.bin", "");
        dir_.write("feed/inner/file.txt", "inside");
        // Two links leave the served folder, this one to a file and the next to the whole sandbox
        // folder. They look like ordinary entries inside the root, so a check of the request
        // path's text alone would not catch them.
        std::filesystem::create_symlink(dir_ / "secret.txt", dir_ / "feed/outside.txt");
        std::filesystem::create_directory_symlink(dir_.path(), dir_ / "feed/up");
        // Counterpart to the links above: its target lies inside the root, so it has to be served.
        std::filesystem::create_symlink(dir_ / "feed/inner/file.txt", dir_ / "feed/alias.txt");
    }

    std::string root_;
};

// Besides plain files, the rows cover an ignored query, a doubled slash treated as one, a link
// that stays inside the root and a percent-encoded letter (%54 is "T").
TEST_F(ServeTest, ServesFilesWithTheirLengthAndAnswersHeadWithoutABody) {
    ServeProcess serve(root_);
    // Stops the test here if the process did not start, since the requests below need its port.
    ASSERT_TRUE(serve.running());
    EXPECT_EQ(serve.banner(), "serving " + root_ + " on http://127.0.0.1:" + std::to_string(serve.port()) + "/\n");

    const std::string info = readFile(root_ + "/Tarnwell/Info.txt");
    const std::string image = readFile(root_ + "/Tarnwell/History.bin");
    const struct {
        const char* method;
        const char* target;
        std::string content;
        // False for HEAD, where Content-Length must still give the full content size although the
        // body is empty.
        bool bodySent;
    } cases[] = {
        {"GET", "/Tarnwell/Info.txt", info, true},
        {"GET", "/Tarnwell/History.bin", image, true},
        {"HEAD", "/Tarnwell/History.bin", image, false},
        {"GET", "/empty.bin", "", true},
        {"HEAD", "/empty.bin", "", false},
        {"GET", "/Tarnwell/Info.txt?x=1", info, true},
        {"GET", "/Tarnwell//Info.txt", info, true},
        {"GET", "/alias.txt", "inside", true},
        {"GET", "/%54arnwell/Info.txt", info, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.target);
        const RawResponse response = rawRequest(serve.port(), c.method, c.target);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.header("Content-Length"), std::to_string(c.content.size()));
        EXPECT_EQ(response.body, c.bodySent ? c.content : std::string());
    }
}

TEST_F(ServeTest, OnlyGetAndHeadAreAllowed) {
    ServeProcess serve(root_);
    for (const char* method : {"POST", "PUT", "DELETE", "OPTIONS", "PATCH"}) {
        SCOPED_TRACE(method);
        const RawResponse response = rawRequest(
            serve.port(), std::string(method) +
                              " /Tarnwell/Info.txt HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(response.status, 405);
        EXPECT_EQ(response.header("Allow"), "GET, HEAD");
        // An error answer needs a length too, because a client on a kept connection could not
        // otherwise tell where it ends.
        EXPECT_FALSE(response.header("Content-Length").empty());
    }
    // PUT and DELETE were aimed at this file, so it must still exist and begin with its
    // nine-character label and tab.
    EXPECT_EQ(readFile(root_ + "/Tarnwell/Info.txt").substr(0, 9), "Database\t");
}

TEST_F(ServeTest, NoPathLeadsOutOfTheFolder) {
    ServeProcess serve(root_);
    const std::string absolute = "/" + dir_.path() + "/secret.txt"; // "//tmp/.../secret.txt"
    const std::string asIs = dir_.path() + "/secret.txt";          // "/tmp/.../secret.txt" inside the root
    // Covers parent steps written plainly, percent-encoded in either case or half encoded,
    // backslashes as separators, absolute paths, links that lead outside, encoded NUL bytes, a
    // full URL as target, and folders or names that are not files.
    const std::string targets[] = {
        "/../secret.txt",
        "/Tarnwell/../../secret.txt",
        "/%2e%2e/secret.txt",
        "/%2E%2E/secret.txt",
        "/.%2e/secret.txt",
        "/Tarnwell/%2e%2e%2f%2e%2e%2fsecret.txt",
        "/..%5csecret.txt",
        "/Tarnwell\\..\\..\\secret.txt",
        "/%5c..%5csecret.txt",
        absolute,
        asIs,
        "/outside.txt",
        "/up/secret.txt",
        "/Tarnwell/Info.txt%00.bin",
        "/secret.txt%00",
        "http://127.0.0.1/../secret.txt",
        "/./Tarnwell/Info.txt",
        "/",
        "/Tarnwell",
        "/Tarnwell/",
        "/missing.txt",
    };
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        const RawResponse response = rawRequest(serve.port(), "GET", target);
        // Any 4xx will do, because the forms are refused for different reasons. What counts is
        // that no file content comes back.
        EXPECT_GE(response.status, 400);
        EXPECT_LT(response.status, 500);
        // The colon matters: an error page that repeats the requested name "secret.txt" does not
        // match, but the planted content does.
        EXPECT_EQ(response.body.find("secret:"), std::string::npos);
        // Some targets resemble a real feed file, such as "/Tarnwell/Info.txt%00.bin". Cutting the
        // name at the NUL would serve Info.txt.
        EXPECT_EQ(response.body.find("Database\t"), std::string::npos);
    }
}

TEST_F(ServeTest, OddPathsGetAPlainAnswer) {
    ServeProcess serve(root_);
    const std::string info = readFile(root_ + "/Tarnwell/Info.txt");
    // An endless device behind a link: a server that tried to read it to its end would never
    // finish.
    std::filesystem::create_symlink("/dev/zero", root_ + "/zero");
    // Creating a device node usually needs extra rights. Where mknod fails, the table asks for
    // "/missing" instead, which expects the same 404.
    const bool device = ::mknod((root_ + "/null").c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
    // Grows by nine characters until 5000 is reached, giving 5004 characters in 556 levels. That
    // is longer than Linux accepts as one path, so the failing file call must end in a 404.
    std::string deep;
    while (deep.size() < 5000) deep += "/abcdefgh";
    const struct {
        // Percent signs are decoded once: "%2500" becomes the literal name part "%00", not a NUL,
        // and such a file does not exist. The 300-letter name exceeds the usual limit of 255 for a
        // file name, while the 9000-letter target is already refused as too long, with 414.
        std::string target;
        int status;
    } cases[] = {
        {"/Tarnwell/Info.txt.", 404},
        {"/Tarnwell/.", 400},
        {"/Tarnwell/%2e", 400},
        {"/Tarnwell/Info.txt%2500", 404},
        {"/Tarnwell/Info.txt%", 404},
        {"/%2fTarnwell/Info.txt", 400},
        // Decoded before it is checked: an encoded "/" separates like a plain one.
        {"/Tarnwell%2fInfo.txt", 200},
        {"/inner", 404},
        {"/inner/", 404},
        {"/" + std::string(300, 'a'), 404},
        {deep, 404},
        {"/" + std::string(9000, 'a'), 414},
        {"/zero", 403},
        {device ? "/null" : "/missing", 404},
        {"*", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.substr(0, 60));
        // HEAD must give the same status as GET, although its answer carries no body to compare.
        for (const char* method : {"GET", "HEAD"}) {
            SCOPED_TRACE(method);
            const RawResponse response = Connection::exchange(
                serve.port(), std::string(method) + " " + c.target + " HTTP/1.1\r\nHost: x\r\n\r\n",
                std::string(method) == "HEAD");
            EXPECT_EQ(response.status, c.status);
            if (c.status == 200 && std::string(method) == "GET") {
                EXPECT_EQ(response.body, info);
            } else if (c.status != 200) {
                EXPECT_EQ(response.body.find("Database\t"), std::string::npos);
            }
        }
    }
    // Still serving.
    EXPECT_EQ(rawRequest(serve.port(), "GET", "/Tarnwell/Info.txt").body, info);
}

// Includes a lower-case "get", since HTTP method names are case-sensitive, a request line without
// a version, an unknown version and a chunked POST whose body must not be taken for a further
// request.
TEST_F(ServeTest, OtherMethodsAndMalformedRequestsServeNothing) {
    ServeProcess serve(root_);
    const std::string requests[] = {
        "TRACE /Tarnwell/Info.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
        "CONNECT 127.0.0.1:80 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
        "get /Tarnwell/Info.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
        "BREW /Tarnwell/Info.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
        "GET /Tarnwell/Info.txt\r\n\r\n",
        "GET /Tarnwell/Info.txt HTTP/9.9\r\nHost: x\r\nConnection: close\r\n\r\n",
        "POST /Tarnwell/Info.txt HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
        "5\r\nhello\r\n0\r\n\r\n",
    };
    for (const std::string& request : requests) {
        SCOPED_TRACE(request.substr(0, request.find('\r')));
        const RawResponse response = Connection::exchange(serve.port(), request);
        // No upper bound, unlike the path tests: 5xx codes such as 501 for an unknown method or
        // 505 for a version are proper answers too.
        EXPECT_GE(response.status, 400);
        EXPECT_EQ(response.body.find("Database\t"), std::string::npos);
    }
    EXPECT_EQ(rawRequest(serve.port(), "GET", "/Tarnwell/Info.txt").status, 200);
}

// On one kept connection: HEAD announces the length GET then sends, and sends no body of its
// own that the next response would be read from.
TEST_F(ServeTest, HeadAndGetAgreeOnAKeptConnection) {
    ServeProcess serve(root_);
    const std::string image = readFile(root_ + "/Tarnwell/History.bin");
    // A file with content, an empty one and a missing one. For the last, the length of the error
    // page has to agree between HEAD and GET.
    for (const char* target : {"/Tarnwell/History.bin", "/empty.bin", "/missing.bin"}) {
        SCOPED_TRACE(target);
        Connection connection(serve.port());
        const std::string line = std::string(" ") + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        // Sent without "Connection: close", since the GET below goes out on the same connection.
        ASSERT_TRUE(connection.send("HEAD" + line + "\r\n"));
        // Takes no body. If the server sent one after all, those bytes would stay in pending_ and
        // the next read() would not find "HTTP/1.1 " at its start.
        const RawResponse head = connection.read(true);
        ASSERT_TRUE(connection.send("GET" + line + "Connection: close\r\n\r\n"));
        const RawResponse get = connection.read(false);
        // Two failed reads would also have equal statuses, so the comparison below proves
        // something only together with this check.
        EXPECT_NE(head.status, 0);
        EXPECT_EQ(head.status, get.status);
        EXPECT_EQ(head.header("Content-Length"), get.header("Content-Length"));
        EXPECT_EQ(get.header("Content-Length"), std::to_string(get.body.size()));
        // Bytes left after the second response would mean the server sent more than it announced.
        EXPECT_TRUE(connection.pending().empty());
        if (std::string(target) == "/Tarnwell/History.bin") {
            // Compared inside EXPECT_TRUE so that a mismatch does not print the binary image into
            // the test output.
            EXPECT_TRUE(get.body == image);
        }
    }
}

// A partial answer says so (206 and its Content-Range) and is as long as it claims; a range
// the file cannot satisfy gets 416. A server may also ignore Range and send the whole file.
TEST_F(ServeTest, RangeRequestsGetWhatTheyAnnounce) {
    ServeProcess serve(root_);
    const std::string image = readFile(root_ + "/Tarnwell/History.bin");
    const size_t n = image.size();
    const std::string total = "/" + std::to_string(n);
    const struct {
        std::string range;
        // The value n doubles as the mark for a range that cannot be satisfied, as no byte has
        // that offset; last is then unused.
        size_t first; // n: unsatisfiable
        // Inclusive, as in the header: "bytes=-5" asks for the last five bytes, n - 5 to n - 1,
        // and an end beyond the file is pulled back to n - 1.
        size_t last;
    } cases[] = {
        {"bytes=10-19", 10, 19},
        {"bytes=-5", n - 5, n - 1},
        {"bytes=" + std::to_string(n - 5) + "-", n - 5, n - 1},
        {"bytes=0-99999999", 0, n - 1},
        {"bytes=" + std::to_string(n) + "-", n, 0},
        {"bytes=99999999-", n, 0},
        {"bytes=19-10", n, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        const std::string head = " /Tarnwell/History.bin HTTP/1.1\r\nHost: x\r\nRange: " + c.range +
                                 "\r\nConnection: close\r\n\r\n";
        const RawResponse get = rawRequest(serve.port(), "GET" + head);
        // The same range sent with HEAD has to announce the status and length of the GET answer,
        // so both are requested for each row.
        const RawResponse onlyHead = rawRequest(serve.port(), "HEAD" + head);
        EXPECT_EQ(get.header("Content-Length"), std::to_string(get.body.size()));
        EXPECT_EQ(onlyHead.status, get.status);
        EXPECT_EQ(onlyHead.header("Content-Length"), get.header("Content-Length"));
        // Taken when the server ignores Range. It must then send the whole file and no
        // Content-Range, even for a range that could not be satisfied.
        if (get.status == 200) {
            EXPECT_EQ(get.header("Content-Range"), "");
            EXPECT_TRUE(get.body == image);
        } else if (c.first < n) {
            EXPECT_EQ(get.status, 206);
            EXPECT_EQ(get.header("Content-Range"),
                      "bytes " + std::to_string(c.first) + "-" + std::to_string(c.last) + total);
            // Both ends are included, hence the + 1: 10-19 is ten bytes.
            EXPECT_TRUE(get.body == image.substr(c.first, c.last - c.first + 1));
        } else {
            EXPECT_EQ(get.status, 416);
        }
    }
}

TEST_F(ServeTest, ServesManyClientsAtOnceWhileOthersSitIdle) {
    ServeProcess serve(root_);
    const std::string image = readFile(root_ + "/Tarnwell/History.bin");
    // Connected, and nothing sent, or half a request line.
    std::vector<std::unique_ptr<Connection>> idle;
    // Two connections stay silent and two stop in the middle of the request line. The vector keeps
    // them open until the end of the test, so the server has to work around them.
    for (int i = 0; i < 4; ++i) {
        idle.push_back(std::make_unique<Connection>(serve.port()));
        if (i % 2) idle.back()->send("GET /Tarnwell/Hist");
    }
    constexpr int kClients = 32;
    // Sized before the threads start. Each thread writes its own element and nothing resizes the
    // vector, so no lock is needed; the results are read after the joins.
    std::vector<RawResponse> responses(kClients);
    std::vector<std::thread> clients;
    // The index is captured by value because the loop changes it while threads run. Every fourth
    // client sends HEAD, which makes 8 HEAD and 24 GET requests.
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back([&, i] {
            responses[i] = rawRequest(serve.port(), i % 4 ? "GET" : "HEAD", "/Tarnwell/History.bin");
        });
    for (std::thread& t : clients) t.join();
    for (int i = 0; i < kClients; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(responses[i].status, 200);
        EXPECT_EQ(responses[i].header("Content-Length"), std::to_string(image.size()));
        EXPECT_TRUE(responses[i].body == (i % 4 ? image : std::string()));
    }
}

// A FIFO opened for reading waits for a writer: the server must not wait with it, neither the
// worker that answers nor the stop.
TEST_F(ServeTest, AFifoInTheFolderIsRefusedWithoutBlockingTheServer) {
    const std::string fifo = root_ + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    ServeProcess serve(root_);
    // Whatever happens, the readers a blocked server left behind are let go before the stop.
    struct Releaser {
        ServeProcess& serve;
        std::string fifo;
        // Stays -1 until a stop has returned an exit code, so a stop that never ran cannot pass
        // for a clean exit with 0.
        int code = -1;
        // Also covers a test that ends early. The object is declared after serve and so destroyed
        // before it, while the process can still be stopped; running() keeps a second call from
        // stopping it again.
        ~Releaser() { stopNow(); }
        int stopNow() {
            std::atomic<bool> stopped{false};
            // Opening the write end lets a reader blocked in open() continue. This is repeated
            // every 5 ms during the stop, as further blocked readers may turn up.
            std::thread writer([&] {
                while (!stopped) {
                    // With O_NONBLOCK the open fails at once when nobody reads the FIFO, instead
                    // of blocking this thread as well.
                    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (fd >= 0) ::close(fd);
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            });
            if (serve.running()) code = serve.stop(SIGTERM);
            // Set after the stop has returned, so readers are released for as long as the server
            // needs. The join must follow before the flag goes out of scope, because the thread
            // refers to it.
            stopped = true;
            writer.join();
            return code;
        }
    } releaser{serve, fifo};

    // More than the server has workers.
    const int clientCount = static_cast<int>(std::thread::hardware_concurrency()) + 8;
    std::vector<int> statuses(static_cast<size_t>(clientCount));
    std::vector<std::thread> clients;
    for (int i = 0; i < clientCount; ++i)
        clients.emplace_back([&, i] {
            statuses[i] = rawRequest(serve.port(), i % 2 ? "GET" : "HEAD", "/pipe").status;
        });
    for (std::thread& t : clients) t.join();
    for (int status : statuses) EXPECT_EQ(status, 404);
    // If the FIFO requests had tied up the workers, this ordinary request would find none free.
    EXPECT_EQ(rawRequest(serve.port(), "GET", "/Tarnwell/Info.txt").status, 200);
    EXPECT_EQ(releaser.stopNow(), 0);
}

TEST_F(ServeTest, LogsOneLinePerRequest) {
    ServeProcess serve(root_);
    rawRequest(serve.port(), "GET", "/Tarnwell/Info.txt");
    rawRequest(serve.port(), "HEAD", "/Tarnwell/History.bin");
    rawRequest(serve.port(), "GET", "/../secret.txt");
    // The target begins with an escape byte that a terminal would take as a colour command if it
    // were logged unchanged.
    rawRequest(serve.port(), "GET", "/\x1b[31mred");
    // The process is stopped before its log is read, so no line is still to come.
    EXPECT_EQ(serve.stop(SIGTERM), 0);
    const std::string log = serve.log();
    std::vector<std::string> lines;
    // Splits at line feeds. Without one, substr takes the rest and the position jumps to the end;
    // adding 1 to npos would wrap to 0 and loop forever.
    for (size_t at = 0; at < log.size();) {
        const size_t end = log.find('\n', at);
        lines.push_back(log.substr(at, end - at));
        at = end == std::string::npos ? log.size() : end + 1;
    }
    // An assertion, not an expectation, because the lines are indexed below. The requests ran one
    // after another, so line i belongs to request i.
    ASSERT_EQ(lines.size(), 4u) << log;
    EXPECT_NE(lines[0].find("GET /Tarnwell/Info.txt 200"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("HEAD /Tarnwell/History.bin 200"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("GET /../secret.txt 400"), std::string::npos) << lines[2];
    // No control byte of a request reaches the terminal.
    EXPECT_EQ(log.find('\x1b'), std::string::npos);
}

TEST_F(ServeTest, StopsCleanlyOnInterruptAndTerminate) {
    // Each signal gets a process of its own, which first answers a request, so the signal arrives
    // while it is known to be serving.
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        ServeProcess serve(root_);
        ASSERT_TRUE(serve.running());
        EXPECT_EQ(rawRequest(serve.port(), "GET", "/Tarnwell/Info.txt").status, 200);
        EXPECT_EQ(serve.stop(signal), 0);
    }
}

TEST_F(ServeTest, RefusesBadArguments) {
    const struct {
        std::vector<std::string> args;
        // 2 stands for a command line that is wrong in itself, 1 for a well-formed one whose
        // folder cannot be served because it is missing or is a file.
        int exitCode;
    } cases[] = {
        {{"serve"}, 2},
        {{"serve", root_, "--port", "70000"}, 2},
        {{"serve", root_, "--port", "x"}, 2},
        {{"serve", root_, "--bogus"}, 2},
        {{"serve", root_, root_}, 2},
        {{"serve", dir_ / "no-such-folder", "--port", "0"}, 1},
        {{"serve", root_ + "/Tarnwell/Info.txt", "--port", "0"}, 1},
    };
    for (const auto& c : cases) {
        // The first row has no second argument, so the size is checked before indexing.
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "(none)");
        const ToolRun run = runTool(VELTRASCO_FEED_TOOL, c.args, dir_.path());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_FALSE(run.err.empty());
    }
}

} // namespace
} // namespace vt::feedtest
