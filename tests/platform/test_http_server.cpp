/*
 * Runs a small HTTP server on a loopback port, with a background thread that polls a wake pipe,
 * the listener and at most one client connection. Bytes gather until a blank line completes a
 * request head, which is recorded and then given to the caller's handler; the reply selects a
 * normal answer or a staged failure. The handler runs on the server thread, so data it shares with
 * a test needs its own protection.
 */
#include "tests/platform/test_http_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vt::platform::testing {
namespace {

int listenOnLoopback(int& port, bool listening) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one it was.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        (listening && ::listen(fd, 8) != 0) ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// send may accept only part of the data, so the loop continues from what has gone out.
// MSG_NOSIGNAL turns a vanished client into an error return instead of a SIGPIPE that would end
// the test process.
bool sendAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 302: return "Found";
        case 404: return "Not Found";
        default: return "Other";
    }
}

}  // namespace

TestHttpServer::TestHttpServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = listenOnLoopback(port_, true);
    if (::pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
    // Started last, because run uses the listener and the pipe without a lock.
    thread_ = std::thread([this] { run(); });
}

// The byte in the pipe wakes a poll that has no time limit. Descriptors are closed only after the
// join, since the thread may use them until then.
TestHttpServer::~TestHttpServer() {
    if (wake_[1] >= 0 && ::write(wake_[1], "x", 1) < 0) {
    }
    thread_.join();
    for (int fd : {listener_, wake_[0], wake_[1]})
        if (fd >= 0) ::close(fd);
}

// Returns a copy made under the lock, as the server thread may be appending meanwhile.
std::vector<std::string> TestHttpServer::requests() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return requests_;
}

// Binds without listening and releases the port at once, giving a number where a connection should
// be refused; 0 means binding failed.
int TestHttpServer::closedPort() {
    int port = 0;
    int fd = listenOnLoopback(port, false);
    if (fd >= 0) ::close(fd);
    return port;
}

// The result tells run whether to keep the connection: true leaves it open for another request,
// false has it closed.
bool TestHttpServer::serve(int fd, const std::string& head) {
    const Reply reply = handler_(head);
    switch (reply.behaviour) {
        case Behaviour::CloseBeforeHeaders: return false;
        case Behaviour::NeverAnswer: return true;  // the client's time-out ends it
        case Behaviour::Respond:
        case Behaviour::CloseMidBody: break;
    }
    // The closing blank line follows extraHeaders directly, so a header given there must bring its
    // own line ending.
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n" +
                      "Content-Length: " + std::to_string(reply.body.size()) + "\r\n" + reply.extraHeaders + "\r\n";
    // Content-Length still announces the full body. For 10 bytes, 5 are sent before the connection
    // closes, so the client sees a body cut short.
    if (reply.behaviour == Behaviour::CloseMidBody) {
        sendAll(fd, out + reply.body.substr(0, reply.body.size() / 2));
        return false;
    }
    return sendAll(fd, out + reply.body);
}

void TestHttpServer::run() {
    int connection = -1;
    std::string pending;
    for (;;) {
        pollfd fds[3] = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}, {connection, POLLIN, 0}};
        if (::poll(fds, connection >= 0 ? 3 : 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents) break;
        if (fds[1].revents & POLLIN) {
            int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                ++connections_;
                if (connection >= 0) ::close(connection);  // the client moved on
                connection = fd;
                // A half-received head belonged to the old connection and must not be joined to
                // bytes from the new one.
                pending.clear();
            }
            // fds[2] still describes the previous connection, so its events must not be applied to
            // the one just accepted; polling again refreshes them.
            continue;
        }
        if (connection >= 0 && fds[2].revents) {
            char buffer[4096];
            ssize_t n = ::read(connection, buffer, sizeof buffer);
            if (n <= 0) {
                ::close(connection);
                connection = -1;
                continue;
            }
            pending.append(buffer, static_cast<std::size_t>(n));
            std::size_t end;
            // One read may bring part of a head or several heads, so complete ones are served in
            // turn and the rest waits in pending. The loop also stops once serve has asked for the
            // connection to be closed.
            while (connection >= 0 && (end = pending.find("\r\n\r\n")) != std::string::npos) {
                const std::string head = pending.substr(0, end + 4);
                pending.erase(0, end + 4);
                {
                    // Recording comes before the reply, so a client that has its answer will find
                    // its request listed. The lock ends before the handler runs, which lets the
                    // handler call requests() without deadlock.
                    std::lock_guard<std::mutex> guard(mutex_);
                    requests_.push_back(head);
                }
                if (!serve(connection, head)) {
                    ::close(connection);
                    connection = -1;
                }
            }
        }
    }
    if (connection >= 0) ::close(connection);
}

}  // namespace vt::platform::testing
