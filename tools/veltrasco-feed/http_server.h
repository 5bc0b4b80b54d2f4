#pragma once
// A small HTTP/1.1 server for static answers: a thread per connection, up to a limit past
// which a new connection gets a 503 at once; keep-alive and pipelined requests answered in
// order on their connection; a deadline for each request's head, so clients that send it a
// byte at a time cannot hold the server; a lingering close, so a client whose request body
// is refused still reads the answer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vt::feed {

struct HttpServerLimits {
    int backlog = 1024;             // the listen queue (the kernel may cap it)
    int maxConnections = 1000;      // open at once; more get 503
    int headTimeoutMs = 10000;      // from a request's first byte to the end of its head
    int idleTimeoutMs = 5000;       // a kept connection waiting for its next request
    int writeTimeoutMs = 30000;     // a client that reads nothing for this long is dropped
    std::size_t maxRequestLine = 8192; // longer: 414
    std::size_t maxHead = 64 * 1024;   // longer: 431
};

struct ServedRequest {
    std::string method;
    std::string target; // as sent
    std::string path;   // the target's path, %XX decoded (an invalid escape stays as it is)
    std::string peer;   // the client's address
};

struct ServedAnswer {
    int status = 500;
    std::string contentType = "text/plain";
    std::string text;  // the body, unless fd is a file to send
    int fd = -1;       // a file owned by the answer from here on, sent whole
    int64_t size = 0;  // its size
    std::string allow; // an Allow header, for 405
};

using HttpHandler = std::function<ServedAnswer(const ServedRequest&)>;
// One line per answered request.
using HttpLogger = std::function<void(const ServedRequest&, int status)>;

class StaticHttpServer {
public:
    StaticHttpServer(HttpHandler handler, HttpLogger logger, HttpServerLimits limits = HttpServerLimits());
    ~StaticHttpServer();
    StaticHttpServer(const StaticHttpServer&) = delete;
    StaticHttpServer& operator=(const StaticHttpServer&) = delete;

    // Binds host (an address or a name) and port (0: a free one) and listens. False with a
    // reason when it cannot.
    bool listen(const std::string& host, int port, std::string& error);
    int port() const { return port_; }
    // Accepts and serves until stop(); then closes every connection and returns once their
    // threads have ended.
    void run();
    // From any thread, also before run().
    void stop();

private:
    struct Shared;
    void serveConnection(int fd, const std::string& peer);

    HttpHandler handler_;
    HttpLogger logger_;
    HttpServerLimits limits_;
    int listener_ = -1;
    int port_ = 0;
    std::shared_ptr<Shared> shared_;
};

} // namespace vt::feed
