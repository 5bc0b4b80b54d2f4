/*
 * Gives tests a loopback HTTP peer whose response bytes all come from a callback. The constructor
 * binds a free port and starts a thread that takes one connection after another, cuts the incoming
 * bytes into request heads, records each head and passes it to the script. The script writes to
 * the socket itself, and its return value decides whether the connection is kept, closed or reset.
 * A mutex guards the recorded requests, and a pipe tells the thread to stop.
 */
#pragma once
// A peer that writes raw bytes, for the HTTP tests: framings, interim responses, odd heads,
// resets and kept-alive connections that FaultyServer cannot produce.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <fcntl.h>

#include <cerrno>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vt::feedtest {

constexpr int kScriptSafetyMs = 15000;

// The bytes in pieces of piece bytes, each sent on its own (0: all at once).
inline bool sendBytes(int fd, const std::string& bytes, size_t piece = 0) {
    if (piece > 0) {
        // Without TCP_NODELAY the kernel could hold small pieces back and join them, and the
        // client would not see them apart.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    } else {
        piece = bytes.size();
    }
    for (size_t at = 0; at < bytes.size(); at += piece) {
        const size_t n = std::min(piece, bytes.size() - at);
        size_t done = 0;
        // send may take only part of a piece, so the rest is offered again. MSG_NOSIGNAL makes a
        // closed peer an error return here, not a SIGPIPE that ends the test process.
        while (done < n) {
            const ssize_t sent = ::send(fd, bytes.data() + at + done, n - done, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR) continue;
            if (sent <= 0) return false;
            done += static_cast<size_t>(sent);
        }
    }
    return true;
}

// Answers each request with whatever bytes the script writes; one connection at a time.
class ScriptedServer {
public:
    enum class Then { Close, Reset, KeepOpen };
    struct Request {
        int connection; // 0 for the first accepted connection
        std::string head;
        std::string target() const {
            // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so this takes 2 characters from 4:
            // "/a".
            const size_t first = head.find(' ');
            const size_t second = head.find(' ', first + 1);
            return first == std::string::npos ? std::string() : head.substr(first + 1, second - first - 1);
        }
    };
    using Script = std::function<Then(int fd, const Request& request)>;

    explicit ScriptedServer(Script script) : script_(std::move(script)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        auto* raw = reinterpret_cast<sockaddr*>(&address);
        if (listener_ >= 0 && ::bind(listener_, raw, length) == 0 && ::listen(listener_, 16) == 0 &&
            ::getsockname(listener_, raw, &length) == 0)
            port_ = ntohs(address.sin_port);
        if (::pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
        thread_ = std::thread([this] { run(); });
    }
    ~ScriptedServer() {
        // The byte is never read, so the pipe stays readable and every later wait fails at once.
        // The descriptors are closed only after the join, when the thread can no longer be polling
        // them.
        if (wake_[1] >= 0 && ::write(wake_[1], "x", 1) < 0) {
        }
        thread_.join();
        for (int fd : {listener_, wake_[0], wake_[1]})
            if (fd >= 0) ::close(fd);
    }
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    std::vector<Request> requests() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return requests_;
    }

private:
    // False when the server is shutting down or the client closed.
    bool readable(int fd) const {
        // A wait that runs out also gives false. A client's close makes fd readable instead, and
        // the read that follows returns 0.
        pollfd fds[2] = {{wake_[0], POLLIN, 0}, {fd, POLLIN, 0}};
        return ::poll(fds, 2, kScriptSafetyMs) > 0 && !fds[0].revents;
    }

    void run() {
        for (int connection = 0;; ++connection) {
            if (!readable(listener_)) return;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return;
            Then then = Then::KeepOpen;
            std::string pending;
            while (then == Then::KeepOpen) {
                char buffer[4096];
                bool closed = false;
                while (pending.find("\r\n\r\n") == std::string::npos) {
                    const ssize_t n = readable(fd) ? ::read(fd, buffer, sizeof buffer) : 0;
                    if (n <= 0) {
                        closed = true;
                        break;
                    }
                    pending.append(buffer, static_cast<size_t>(n));
                }
                if (closed) break;
                const size_t end = pending.find("\r\n\r\n") + 4;
                const Request request{connection, pending.substr(0, end)};
                // Bytes after the blank line stay in pending, so a pipelined request is answered
                // without another read. Bodies are not skipped: their bytes would count as the
                // start of the next head.
                pending.erase(0, end);
                {
                    // Recorded before the script runs, so a test that has seen the answer also
                    // finds the request in requests().
                    std::lock_guard<std::mutex> guard(mutex_);
                    requests_.push_back(request);
                }
                then = script_(fd, request);
            }
            if (then == Then::Reset) {
                // Lingering for zero seconds makes close send a reset in place of the normal end
                // of stream.
                const linger abort{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            } else {
                ::shutdown(fd, SHUT_RDWR);
            }
            ::close(fd);
        }
    }

    Script script_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::thread thread_;
};

using Then = ScriptedServer::Then;

// chunkSize is the loop's step and must be at least 1. A 26-byte chunk gets the size line "1a":
// digit 10 first, then 1 put in front of it.
inline std::string chunked(const std::string& body, size_t chunkSize) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t at = 0; at < body.size(); at += chunkSize) {
        const size_t n = std::min(chunkSize, body.size() - at);
        std::string hex;
        for (size_t v = n; v > 0; v >>= 4) hex.insert(hex.begin(), digits[v & 15]);
        out += hex + "\r\n" + body.substr(at, n) + "\r\n";
    }
    return out + "0\r\n\r\n";
}

} // namespace vt::feedtest
