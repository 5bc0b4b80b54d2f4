#pragma once
// A small HTTP server on 127.0.0.1 for the client's tests, on plain sockets in a thread of its
// own, with the misbehaviours the client must survive. One connection is served at a time.
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vt::platform::testing {

class TestHttpServer {
public:
    enum class Behaviour {
        Respond,             // status line, headers with the length, the body
        CloseBeforeHeaders,  // read the request, then close
        NeverAnswer,         // read the request, then wait until the client gives up
        CloseMidBody,        // announce the whole body, send half of it, close
    };
    struct Reply {
        Behaviour behaviour = Behaviour::Respond;
        int status = 200;
        std::string body;
        std::string extraHeaders;  // whole lines, each ending in "\r\n"
    };
    using Handler = std::function<Reply(const std::string& requestHead)>;

    explicit TestHttpServer(Handler handler);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int port() const { return port_; }
    int connections() const { return connections_; }
    std::vector<std::string> requests() const;

    // A port on 127.0.0.1 where nothing listens.
    static int closedPort();

private:
    void run();
    // Answers one request; false when the connection is to be closed.
    bool serve(int fd, const std::string& head);

    Handler handler_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

}  // namespace vt::platform::testing
