#pragma once
// What the feed tests share: a data server that misbehaves on purpose, the real feed server
// run as a process, a raw HTTP client that sends request lines exactly as written, feed
// folders, and a sandbox of user folders so no test touches the real user's settings.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/base_object.h"
#include "core/ref_ptr.h"
#include "core/text_string.h"
#include "io/file_location.h"
#include "io/http_session.h"
#include "tests/platform/scratch_folder.h"
#include "tests/tools/run_tool.h"

namespace vt::feedtest {

using platform::testing::ScopedEnvironment;
using platform::testing::ScratchFolder;
// Built tools run with the test's environment, output captured through files in scratch.
using tooltest::readFile;
using tooltest::runTool;
using tooltest::ToolRun;

// A server on 127.0.0.1 that answers one connection at a time and closes each after one
// response, doing whatever the handler says for the request's path.
class FaultyServer {
public:
    enum class Act {
        Respond,            // status line, Content-Length of the body, the body
        CloseBeforeHeaders, // read the request, close
        Stall,              // read the request, send nothing until the client gives up
        CutBody,            // announce the whole body, send cutAt bytes of it, close
        Trickle,            // the body in pieces of pieceSize bytes, each sent on its own
        NoLength,           // no Content-Length: the body, then close
    };
    struct Reply {
        Act act = Act::Respond;
        int status = 200;
        std::string body;
        size_t cutAt = 0;
        size_t pieceSize = 1000;
    };
    // path: the request target as sent (with its leading "/").
    using Handler = std::function<Reply(const std::string& path)>;

    explicit FaultyServer(Handler handler);
    ~FaultyServer();
    FaultyServer(const FaultyServer&) = delete;
    FaultyServer& operator=(const FaultyServer&) = delete;

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // The request heads, in order of arrival.
    std::vector<std::string> requests() const;
    // Only the request targets.
    std::vector<std::string> paths() const;

    // A port on 127.0.0.1 where nothing listens.
    static int closedPort();

private:
    void run();
    void serve(int fd);

    Handler handler_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// Routes for a FaultyServer: exact paths, 404 for the rest.
struct Route {
    std::string path;
    FaultyServer::Reply reply;
};
FaultyServer::Handler routes(std::vector<Route> table);

// The six lines of Info.txt (label, TAB, value), with the given line end.
std::string infoText(const std::string& databasePath, const std::string& date, const std::string& version,
                     const std::string& size, const std::string& lineEnd = "\r\n");

// A small generated market packed as History.bin (scores 0): stocks with enough bars to be
// scored, the three indices.
std::string marketImage(int32_t stocks = 12, int32_t bars = 80, uint64_t seed = 7);

// "veltrasco-feed serve DIR --port 0" as a process; the port is read from its first line.
class ServeProcess {
public:
    explicit ServeProcess(const std::string& dir, const std::vector<std::string>& extra = {});
    ~ServeProcess();
    ServeProcess(const ServeProcess&) = delete;
    ServeProcess& operator=(const ServeProcess&) = delete;

    bool running() const { return pid_ > 0 && port_ > 0; }
    int port() const { return port_; }
    const std::string& banner() const { return banner_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // Sends the signal and waits: the exit status, or -1 when it did not exit normally.
    int stop(int signal);
    // What it wrote to stderr so far.
    std::string log() const;

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string banner_;
    std::string logPath_;
    ScratchFolder scratch_;
};

struct RawResponse {
    int status = 0; // 0 when no status line came
    std::string head;
    std::string body;
    std::string header(const std::string& name) const; // "" when absent
};

// Sends the request text as it is to 127.0.0.1:port and reads until the server closes.
RawResponse rawRequest(int port, const std::string& request);
// "METHOD target HTTP/1.1" with Host and Connection: close.
RawResponse rawRequest(int port, const std::string& method, const std::string& target);

// XDG folders and the registry file inside a scratch folder, no proxy between the client
// and the test servers.
class FeedSandbox : public ::testing::Test {
protected:
    FeedSandbox();
    ~FeedSandbox() override;

    std::string dataFolder() const { return dir_ / "data/KVR/Stock Data"; }
    std::string historyFile() const { return dataFolder() + "/History.bin"; }
    // A feed folder below the scratch folder holding Tarnwell/Info.txt and History.bin.
    std::string writeFeed(const std::string& name, const std::string& image, const std::string& date);

    ScratchFolder dir_;
    ScopedEnvironment env_;
};

void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);

struct RecordScores {
    std::string symbol;
    int32_t shortTerm = 0;
    int32_t longTerm = 0;
};
// The symbol and the two score fields of every record before the terminator, in order.
std::vector<RecordScores> scoreFields(const std::string& image);

// An HTTP session on a URL (with a user agent when given), released at the end of the scope.
class Session {
public:
    explicit Session(const std::string& url, const char* agent = nullptr) {
        RefPtr<FileLocation> location = AdoptRef(new FileLocation(url.c_str()));
        if (agent) location->setUserAgent(agent);
        session_ = AdoptRef(new HttpSession(*location));
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    HttpSession* operator->() const { return session_.get(); }

private:
    RefPtr<HttpSession> session_;
};

inline std::string text(const TextString& s) { return std::string(s.data(), static_cast<size_t>(s.length())); }

// Bytes that show it when a piece goes missing or comes twice; the pattern is the seed's.
inline std::string patterned(size_t n, size_t multiplier = 131, size_t period = 8191) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * multiplier + i / period) & 0xff);
    return s;
}

} // namespace vt::feedtest
