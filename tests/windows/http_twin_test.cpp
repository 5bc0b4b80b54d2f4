/*
 * Runs HttpConnection against a real loopback socket server whose replies are scripted byte for
 * byte. A test builds replies with response, starts a ScriptedServer, usually requests through
 * fetch, and then compares the result, the collected body and the request lines the server saw.
 * The server works on its own thread and shares the request list under a mutex and the stop flag
 * as an atomic. A connection uses up one reply, so a followed redirect needs two.
 */
#include "platform/http.h"

#include <gtest/gtest.h>

#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace vt::platform {
namespace {

// A server on 127.0.0.1 that answers each connection with the next scripted reply, as raw
// bytes, and closes it. It records each request's first line.
class ScriptedServer {
public:
    // Compared by content with each reply; a match means the connection is held open and this text
    // is not sent.
    static constexpr const char* kSilent = "<silent>";

    // The socket is already listening when the constructor returns, so a client may connect at
    // once and wait in the backlog until serve accepts it.
    explicit ScriptedServer(std::vector<std::string> replies) : replies_(std::move(replies)) {
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
        listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;  // any free port
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 8);
        int length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        // Binding to port 0 lets the system choose, so the real port has to be read back from the
        // socket, in network byte order.
        port_ = ntohs(address.sin_port);
        // Started in the body, not in the initializer list: mutex_ and requests_ are declared
        // after thread_ and must exist before serve runs.
        thread_ = std::thread([this] { serve(); });
    }
    // The flag ends a silent wait, and closing the listener makes a blocked accept fail, so the
    // join can finish. serve also waits for its current client to close, so connections must be
    // over before the server is destroyed. Winsock is released only after the thread is done with
    // it.
    ~ScriptedServer() {
        stopping_.store(true);
        ::closesocket(listener_);
        thread_.join();
        ::WSACleanup();
    }
    int port() const { return port_; }
    // Returns a copy taken under the lock, so a test can poll it while the server thread is still
    // adding lines.
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> guard(mutex_);
        return requests_;
    }

private:
    void serve() {
        for (const std::string& reply : replies_) {
            SOCKET peer = ::accept(listener_, nullptr, nullptr);
            if (peer == INVALID_SOCKET) return;
            std::string head;
            char buffer[1024];
            // The request head can arrive in several reads, so they are joined until the blank
            // line that ends the headers. If the client closes early, whatever came is still
            // recorded.
            while (head.find("\r\n\r\n") == std::string::npos) {
                const int n = ::recv(peer, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                head.append(buffer, static_cast<std::size_t>(n));
            }
            {
                // Recorded before anything is sent, so a client that has its answer can rely on
                // its request line being in the list.
                std::lock_guard<std::mutex> guard(mutex_);
                requests_.push_back(head.substr(0, head.find("\r\n")));
            }
            if (reply == kSilent) {  // says nothing until the client goes or the test ends
                while (!stopping_.load()) {
                    fd_set readable;
                    FD_ZERO(&readable);
                    FD_SET(peer, &readable);
                    // Waking every 50 ms lets the loop notice stopping_ even when the client sends
                    // nothing and stays connected.
                    timeval pause{0, 50000};
                    if (::select(0, &readable, nullptr, nullptr, &pause) > 0 && ::recv(peer, buffer, sizeof buffer, 0) <= 0)
                        break;
                }
            }
            // send may accept fewer bytes than offered, so the loop goes on from where the last
            // call ended. The silent marker skips it altogether.
            for (std::size_t at = 0; at < reply.size() && reply != kSilent;) {
                const int n = ::send(peer, reply.data() + at, static_cast<int>(reply.size() - at), 0);
                if (n <= 0) break;
                at += static_cast<std::size_t>(n);
            }
            ::shutdown(peer, SD_SEND);
            // Reads until the client closes. Closing a socket with unread data can reset the
            // connection, and the client could then lose the end of the reply.
            while (::recv(peer, buffer, sizeof buffer, 0) > 0) {
            }
            ::closesocket(peer);
        }
    }

    std::vector<std::string> replies_;
    std::atomic<bool> stopping_{false};
    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

// A negative announced length means the true body size. A larger one promises bytes that never
// come, which is how a cut body is made. Each header line in extra must bring its own line break.
std::string response(const std::string& statusLine, const std::string& body, const std::string& extra = "",
                     long long announced = -1) {
    return "HTTP/1.1 " + statusLine + "\r\nContent-Length: " +
           std::to_string(announced < 0 ? static_cast<long long>(body.size()) : announced) +
           "\r\nConnection: close\r\n" + extra + "\r\n" + body;
}

// The i / 251 term keeps the pattern from repeating every 256 bytes, so lost or swapped pieces are
// noticed. Byte 0 is 0, while byte 8192 is 57344 + 32, whose low byte is 32.
std::string patterned(std::size_t size) {
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>(i * 7 + i / 251);
    return body;
}

struct Received {
    std::string bytes;
    std::vector<std::size_t> pieces;
};

// The receiver returns false once stopAfter pieces have come: with 1, the first piece already
// gives 1 < 1. The default lets the whole body through.
HttpResult fetch(int port, const std::string& path, Received& received, std::size_t stopAfter = SIZE_MAX) {
    HttpConnection connection("127.0.0.1", port);
    connection.setConnectTimeout(5000);
    connection.setStallTimeout(5000);
    return connection.get(path, [&](const char* bytes, std::size_t count) {
        received.bytes.append(bytes, count);
        received.pieces.push_back(count);
        return received.pieces.size() < stopAfter;
    });
}

TEST(WindowsHttpTest, BodiesArriveWholeInOrderInPiecesOfAtMost8192) {
    // The sizes cover no body, a single byte, exactly one full piece, and a body that needs at
    // least 13 pieces.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kHttpPieceSize, std::size_t{100000}}) {
        const std::string body = patterned(size);
        ScriptedServer server({response("200 OK", body)});
        Received received;
        const HttpResult result = fetch(server.port(), "Tarnwell/Info.txt", received);
        SCOPED_TRACE(size);
        EXPECT_EQ(result.failure, HttpFailure::None) << result.reason;
        EXPECT_EQ(result.status, 200);
        EXPECT_FALSE(result.bodyCut);
        EXPECT_EQ(result.bodyBytes, size);
        EXPECT_TRUE(received.bytes == body);
        for (std::size_t piece : received.pieces) EXPECT_LE(piece, kHttpPieceSize);
        // The path was given without a leading slash; the request line must carry one.
        EXPECT_EQ(server.requests().at(0), "GET /Tarnwell/Info.txt HTTP/1.1");
    }
}

TEST(WindowsHttpTest, ACutBodyAStopAndOtherStatusesAreTold) {
    {
        ScriptedServer server({response("200 OK", patterned(3000), "", 10000)});
        Received received;
        const HttpResult result = fetch(server.port(), "/History.bin", received);
        EXPECT_EQ(result.status, 200);
        EXPECT_TRUE(result.bodyCut);
        EXPECT_EQ(result.bodyBytes, 3000u);
        EXPECT_NE(result.reason.find("after 3000 of 10000 bytes"), std::string::npos) << result.reason;
    }
    {
        ScriptedServer server({response("200 OK", patterned(50000))});
        Received received;
        const HttpResult result = fetch(server.port(), "/History.bin", received, 1);
        EXPECT_TRUE(result.stopped);
        // Stopping by choice is told apart from a cut, although most of the body was left unread.
        EXPECT_FALSE(result.bodyCut);
        EXPECT_EQ(received.pieces.size(), 1u);  // no piece after the one that said stop
    }
    {
        ScriptedServer server({response("404 Not Found", "not here")});
        Received received;
        const HttpResult result = fetch(server.port(), "/missing", received);
        EXPECT_EQ(result.failure, HttpFailure::None);
        EXPECT_EQ(result.status, 404);
        EXPECT_EQ(result.bodyBytes, 0u);
        EXPECT_TRUE(received.pieces.empty());  // only a 200's body is handed over
    }
}

TEST(WindowsHttpTest, RedirectsAreFollowedOnlyOnTheSameServer) {
    {
        ScriptedServer server({response("302 Found", "", "Location: data/History.bin\r\n"),
                               response("200 OK", "moved")});
        Received received;
        const HttpResult result = fetch(server.port(), "/feed/Info.txt", received);
        EXPECT_EQ(result.status, 200);
        EXPECT_EQ(received.bytes, "moved");
        EXPECT_EQ(server.requests().at(1), "GET /feed/data/History.bin HTTP/1.1");
    }
    {
        ScriptedServer server({response("301 Moved", "", "Location: http://elsewhere.example:81/x\r\n")});
        Received received;
        const HttpResult result = fetch(server.port(), "/x", received);
        // A redirect to another server is handed back as the final answer, and the recorded list
        // confirms that no second request was made here.
        EXPECT_EQ(result.status, 301);
        EXPECT_NE(result.reason.find("was not followed"), std::string::npos) << result.reason;
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

TEST(WindowsHttpTest, AbortFromAnotherThreadEndsARequestASilentServerHolds) {
    ScriptedServer server({ScriptedServer::kSilent});
    HttpConnection connection("127.0.0.1", server.port());
    connection.setStallTimeout(60000);  // far longer than the test may wait
    // Waits until the server has recorded the request, so the abort hits a get that is already
    // waiting for its reply.
    std::thread stopper([&] {
        while (server.requests().empty()) std::this_thread::yield();
        connection.abort();
    });
    const HttpResult result = connection.get("/Tarnwell/Info.txt", nullptr);
    stopper.join();
    EXPECT_TRUE(result.aborted);
    EXPECT_NE(result.failure, HttpFailure::None);
    EXPECT_FALSE(result.bodyCut);
    // Abort stays in force until it is cleared.
    EXPECT_TRUE(connection.get("/again", nullptr).aborted);
    connection.clearAbort();
    ScriptedServer next({response("200 OK", "fine")});
    HttpConnection fresh("127.0.0.1", next.port());
    // Aborting with no request under way and then clearing it must leave the connection usable.
    fresh.abort();
    fresh.clearAbort();
    Received received;
    EXPECT_EQ(fresh.get("/x", [&](const char* b, std::size_t n) { received.bytes.append(b, n); return true; }).status, 200);
    EXPECT_EQ(received.bytes, "fine");
}

TEST(WindowsHttpTest, ABodyThatMeetsItsLengthReportsIt) {
    ScriptedServer server({response("200 OK", "12345")});
    Received received;
    EXPECT_EQ(fetch(server.port(), "/x", received).contentLength, 5);
}

TEST(WindowsHttpTest, RequestsThatCannotBeSentOrConnectFailPlainly) {
    Received received;
    // An invalid host name and port 0 are reported as BadRequest, distinct from the failed
    // connection below.
    HttpConnection badHost("bad host/x", 80);
    EXPECT_EQ(badHost.get("/", nullptr).failure, HttpFailure::BadRequest);
    HttpConnection badPort("127.0.0.1", 0);
    EXPECT_EQ(badPort.get("/", nullptr).failure, HttpFailure::BadRequest);
    int freePort = 0;
    { ScriptedServer closed({}); freePort = closed.port(); }  // a port nobody listens on now
    const HttpResult refused = fetch(freePort, "/", received);
    EXPECT_EQ(refused.failure, HttpFailure::CouldNotConnect);
    EXPECT_FALSE(refused.reason.empty());
    // The leading slash is added, and the space, the hash and the line break are escaped, so a
    // path cannot end the request line early.
    EXPECT_EQ(HttpConnection::requestTarget("a b#c\r\n"), "/a%20b%23c%0D%0A");
}

}  // namespace
}  // namespace vt::platform
