/*
 * Accepts TCP connections on one thread and answers GET and HEAD requests on a detached thread for
 * each admitted connection. listen() has to succeed before run(), which polls the listener
 * together with a pipe that stop() writes to. Each connection thread collects bytes until a head
 * is whole, has it parsed, asks the handler for an answer or makes a refusal itself, logs it,
 * sends it, and goes round again while the connection is kept. The state both sides need sits in a
 * reference-counted block, whose count of live connections tells run() when it may return.
 */
#include "tools/veltrasco-feed/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

namespace vt::feed {
namespace {

using Clock = std::chrono::steady_clock;

// Unlisted codes fall back on their class, so a handler's 500 reads "Server Error" and a 410
// "Client Error".
const char* reasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 414: return "URI Too Long";
        case 431: return "Request Header Fields Too Large";
        case 503: return "Service Unavailable";
        case 505: return "HTTP Version Not Supported";
        default: return status < 500 ? "Client Error" : "Server Error";
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One pass, never repeated: "%2541" becomes "%41", not "A". An escape needs both hex digits, so
// "%4" at the end of the text and "%zz" are copied unchanged. The result may hold any byte, NUL
// included, and it is for the handler to judge it.
std::string percentDecoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == '%' && i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// ASCII letters only, so the process locale has no influence on how header names compare.
std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Milliseconds left until the deadline, at least 0.
int remainingMs(Clock::time_point deadline) {
    // The cast drops the fraction: with 0.7 ms left this gives 0, and the poll that uses it
    // returns at once instead of waiting past the deadline.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(0, left));
}

// The accepted socket is a blocking one, so MSG_DONTWAIT is what makes a full send buffer come
// back as EAGAIN and lets poll bound the wait. The timeout starts afresh at every wait: it limits
// a stall, not the whole transfer. MSG_NOSIGNAL turns a closed peer into an error return instead
// of SIGPIPE.
bool sendAll(int fd, const char* bytes, size_t count, int timeoutMs) {
    while (count > 0) {
        const ssize_t sent = ::send(fd, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            bytes += sent;
            count -= static_cast<size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd wait{fd, POLLOUT, 0};
            if (::poll(&wait, 1, timeoutMs) <= 0) return false;
            continue;
        }
        return false;
    }
    return true;
}

// Stays "?" for a family other than IPv4 and IPv6.
std::string peerAddress(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = "?";
    if (address.ss_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    return text;
}

// What the head of one request says.
struct Head {
    // 0 means the request is fit for the handler.
    int refusal = 0; // a status that answers it without the handler
    bool close = false;
    ServedRequest request;
};

// Takes the head without its closing blank line. Each early return leaves a refusal with close
// still true; only a request that passes every check reaches the end, where close follows what the
// client asked for.
Head parseHead(const std::string& text, const HttpServerLimits& limits) {
    Head head;
    std::vector<std::string> lines;
    // Splits at LF and drops one CR before it, so CRLF and bare LF lines both work, even mixed in
    // one head.
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    head.close = true;
    if (lines.empty()) {
        head.refusal = 400;
        return head;
    }
    const std::string& start = lines[0];
    // The reading loop measures the line only while the head is incomplete. A head that arrives
    // whole in one read gets its check here.
    if (start.size() > limits.maxRequestLine) {
        head.refusal = 414;
        return head;
    }
    const size_t first = start.find(' ');
    const size_t second = first == std::string::npos ? first : start.find(' ', first + 1);
    // Exactly two spaces are allowed: "GET /a b HTTP/1.1" is a 400, as is a line that begins with
    // a space.
    if (second == std::string::npos || start.find(' ', second + 1) != std::string::npos || first == 0) {
        head.refusal = 400;
        return head;
    }
    ServedRequest& request = head.request;
    request.method = start.substr(0, first);
    request.target = start.substr(first + 1, second - first - 1);
    const std::string version = start.substr(second + 1);
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        // "HTTP/2.0" is a version not spoken here and gets 505; "FTP/1.0" is not HTTP at all and
        // gets 400.
        head.refusal = version.rfind("HTTP/", 0) == 0 ? 505 : 400;
        return head;
    }
    // HTTP/1.1 keeps the connection unless told to close; HTTP/1.0 closes it unless told to keep
    // it.
    bool keepAlive = version == "HTTP/1.1";
    bool body = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty()) continue;
        const size_t colon = line.find(':');
        // Refuses continuation lines, which begin with a blank, and blanks before the colon: in
        // "Host : x" the blank at 4 comes before the colon at 5. Without a blank the search gives
        // npos, which is never below colon.
        if (colon == std::string::npos || colon == 0 || line[0] == ' ' || line[0] == '\t' ||
            line.find_first_of(" \t") < colon) {
            head.refusal = 400;
            return head;
        }
        const std::string name = lower(line.substr(0, colon));
        const std::string value = lower(trimmed(line.substr(colon + 1)));
        if (name == "connection") {
            // When one header names both, close wins.
            if (value.find("close") != std::string::npos) keepAlive = false;
            else if (value.find("keep-alive") != std::string::npos) keepAlive = true;
        } else if (name == "transfer-encoding" || (name == "content-length" && value != "0")) {
            // Bodies are never read, so their bytes would be taken for the next request on the
            // connection. A request that announces one is refused below, and the refusal closes.
            body = true;
        }
    }
    // Tested before the body, so a POST gets 405 and not 400. The comparison is case-sensitive:
    // "get" is refused too.
    if (request.method != "GET" && request.method != "HEAD") {
        head.refusal = 405; // and closed: whatever body it has is not read
        return head;
    }
    if (body || request.target.empty() || request.target.front() != '/') {
        head.refusal = 400;
        return head;
    }
    // The query is cut off before decoding, so an encoded "%3F" stays in the path as a plain
    // question mark.
    request.path = percentDecoded(request.target.substr(0, request.target.find_first_of("?#")));
    head.close = !keepAlive;
    return head;
}

} // namespace

// Each connection thread holds a reference, so this outlives the server object if a thread is
// still on its last lines. mutex guards connections, live and stopping; logging has its own lock,
// so a slow logger does not hold up accepting.
struct StaticHttpServer::Shared {
    std::mutex mutex;
    std::condition_variable ended;
    // Sockets of the admitted connections, kept so run() can shut them down. A descriptor in here
    // is still open, because its thread erases and closes it under one lock.
    std::set<int> connections;
    int live = 0;
    bool stopping = false;
    // Read end, then write end. The server's destructor closes them, not this struct.
    int wake[2] = {-1, -1};
    std::mutex logMutex;
};

StaticHttpServer::StaticHttpServer(HttpHandler handler, HttpLogger logger, HttpServerLimits limits)
    : handler_(std::move(handler)), logger_(std::move(logger)), limits_(limits), shared_(std::make_shared<Shared>()) {
    // The ends do not block, so stop() cannot hang on a full pipe. After a failure, -1 makes
    // stop() and the destructor leave them alone.
    if (::pipe2(shared_->wake, O_CLOEXEC | O_NONBLOCK) != 0) shared_->wake[0] = shared_->wake[1] = -1;
}

// Waits for nothing, so run() must have returned before the server is destroyed.
StaticHttpServer::~StaticHttpServer() {
    if (listener_ >= 0) ::close(listener_);
    for (int fd : shared_->wake)
        if (fd >= 0) ::close(fd);
}

// Tries the resolved addresses in order and keeps the first that both binds and listens. error is
// filled even on the way to success, so callers must go by the return value.
bool StaticHttpServer::listen(const std::string& host, int port, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int failed = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); failed != 0) {
        error = gai_strerror(failed);
        return false;
    }
    error = "no address";
    for (addrinfo* at = found; at && listener_ < 0; at = at->ai_next) {
        const int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
        // The host may lack this address family; a later address can still work.
        if (fd < 0) continue;
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd, at->ai_addr, at->ai_addrlen) == 0 && ::listen(fd, limits_.backlog) == 0) {
            listener_ = fd;
            sockaddr_storage bound{};
            socklen_t length = sizeof bound;
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
            // Read back from the socket, because for port 0 the kernel makes the choice. Ports are
            // stored in network byte order, hence ntohs.
            port_ = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6&>(bound).sin6_port)
                                                : ntohs(reinterpret_cast<sockaddr_in&>(bound).sin_port);
        } else {
            // Taken before the close, which may overwrite errno.
            error = std::strerror(errno);
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    return listener_ >= 0;
}

// The flag is set before the byte is written, so a woken run() is sure to find it. Nobody reads
// the byte: the pipe stays readable, which is why a stop() made before run() still takes effect.
void StaticHttpServer::stop() {
    {
        std::lock_guard<std::mutex> guard(shared_->mutex);
        shared_->stopping = true;
    }
    if (shared_->wake[1] >= 0 && ::write(shared_->wake[1], "x", 1) < 0) {
        // The pipe is full: a wake-up is pending already.
    }
}

void StaticHttpServer::run() {
    Shared& shared = *shared_;
    for (;;) {
        // Built anew each turn with revents at 0, so after an interrupted poll the test below sees
        // no connection and the loop goes round.
        pollfd fds[2] = {{listener_, POLLIN, 0}, {shared.wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
        {
            std::lock_guard<std::mutex> guard(shared.mutex);
            if (shared.stopping) break;
        }
        if (!(fds[0].revents & POLLIN)) continue;
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
        if (fd < 0) {
            // Out of descriptors: let the queue wait a moment rather than spin.
            if (errno == EMFILE || errno == ENFILE) ::poll(nullptr, 0, 50);
            continue;
        }
        // Answers go out as soon as written; a pipelining client does not wait on Nagle.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        bool admitted = false;
        {
            std::lock_guard<std::mutex> guard(shared.mutex);
            // Test and count happen under one lock, and before the thread exists: run() can then
            // not see live at 0 while a connection is about to start.
            if (shared.live < limits_.maxConnections) {
                ++shared.live;
                shared.connections.insert(fd);
                admitted = true;
            }
        }
        const std::string peer = peerAddress(address);
        if (admitted) {
            try {
                // The captured this stays valid because run() waits for live to reach 0. That
                // count takes the place of a join. fd and peer are copied, as the loop moves on at
                // once.
                std::thread([this, fd, peer] { serveConnection(fd, peer); }).detach();
                continue;
            } catch (const std::system_error&) {
                // No thread will undo the admission, so it is undone here, and the client gets the
                // busy answer below.
                std::lock_guard<std::mutex> guard(shared.mutex);
                --shared.live;
                shared.connections.erase(fd);
            }
        }
        static const std::string busy =
            "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 31\r\n"
            "Retry-After: 1\r\nConnection: close\r\n\r\ntoo many connections; try again\n";
        // This runs on the accepting thread, so a client that does not read may hold up the others
        // for only a short wait.
        sendAll(fd, busy.data(), busy.size(), 100);
        ::close(fd);
    }
    std::unique_lock<std::mutex> lock(shared.mutex);
    shared.stopping = true;
    // Shut down, not closed: the threads still use these numbers, and a closed one could be handed
    // out again. The shutdown wakes a thread waiting in poll, which then ends by itself. The wait
    // below releases the mutex that those threads need to sign off.
    for (int fd : shared.connections) ::shutdown(fd, SHUT_RDWR);
    shared.ended.wait(lock, [&] { return shared.live == 0; });
}

void StaticHttpServer::serveConnection(int fd, const std::string& peer) {
    // run() may return, and the server go, as soon as the count drops: this thread keeps
    // what it touches after that.
    const std::shared_ptr<Shared> hold = shared_;
    Shared& shared = *hold;
    // Bytes received but not yet used. Pipelined requests wait here for the next turn.
    std::string pending;
    bool firstRequest = true;
    char buffer[16 * 1024];
    bool keep = true;
    bool linger = false;
    while (keep) {
        // Until the head is whole: the idle wait of a kept connection, then the head's deadline
        // from its first byte (from the connection's start for the first request).
        auto deadline = Clock::now() + std::chrono::milliseconds(firstRequest ? limits_.headTimeoutMs
                                                                               : limits_.idleTimeoutMs);
        // The first request counts as begun on connecting, so a client that says nothing gets a
        // 408, whereas a kept connection that goes quiet is just closed.
        bool started = firstRequest;
        size_t end = std::string::npos;
        int refusal = 0;
        for (;;) {
            while (!pending.empty() && (pending[0] == '\r' || pending[0] == '\n')) pending.erase(0, 1);
            if (!pending.empty() && !started) {
                started = true;
                deadline = Clock::now() + std::chrono::milliseconds(limits_.headTimeoutMs);
            }
            end = pending.find("\r\n\r\n");
            const size_t bare = pending.find("\n\n");
            // The earlier of the two endings counts; otherwise a later pipelined head could be
            // swallowed with this one.
            if (bare != std::string::npos && (end == std::string::npos || bare < end)) end = bare;
            if (end != std::string::npos) break;
            const size_t lineEnd = pending.find('\n');
            // Measures up to the first LF, or everything so far when there is none: with the limit
            // at 8192, 8193 bytes without LF give 414 without waiting for more.
            if ((lineEnd == std::string::npos ? pending.size() : lineEnd) > limits_.maxRequestLine) refusal = 414;
            else if (pending.size() > limits_.maxHead) refusal = 431;
            if (refusal) break;
            pollfd wait{fd, POLLIN, 0};
            // The time left is worked out again for each wait, so bytes that trickle in do not
            // extend the deadline.
            const int ready = ::poll(&wait, 1, remainingMs(deadline));
            if (ready < 0 && errno == EINTR) continue;
            if (ready == 0) {
                refusal = started ? 408 : -1;
                break;
            }
            const ssize_t n = ready < 0 ? -1 : ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                refusal = -1;
                break;
            }
            pending.append(buffer, static_cast<size_t>(n));
        }
        if (refusal < 0) break; // closed or idle: nothing to answer
        firstRequest = false;
        Head head;
        if (refusal) {
            // The head was never parsed, so method and target are empty in the log, and pending
            // still holds its bytes. The connection cannot be used further.
            head.refusal = refusal;
            head.close = true;
        } else {
            // For "GET / HTTP/1.1" with CRLF endings, end is 14 and 18 bytes are consumed; a bare
            // LF ending takes 2 instead of 4. What follows belongs to the next request.
            const size_t headLength = end + (pending.compare(end, 4, "\r\n\r\n") == 0 ? 4 : 2);
            head = parseHead(pending.substr(0, end), limits_);
            pending.erase(0, headLength);
        }
        head.request.peer = peer;
        ServedAnswer answer;
        if (head.refusal) {
            answer.status = head.refusal;
            answer.text = std::string(reasonPhrase(head.refusal)) + "\n";
            if (head.refusal == 405) answer.allow = "GET, HEAD";
        } else {
            // Called on the connection's own thread with no lock held, so the handler must bear
            // concurrent calls and must not throw.
            answer = handler_(head.request);
        }
        // A status of 500 or above ends the connection even when the client asked to keep it.
        keep = !head.close && answer.status < 500;
        linger = head.refusal != 0;
        std::string top = "HTTP/1.1 " + std::to_string(answer.status) + " " + reasonPhrase(answer.status) + "\r\n";
        // HEAD gets the length a GET would have, though no body follows.
        const int64_t length = answer.fd >= 0 ? answer.size : static_cast<int64_t>(answer.text.size());
        top += "Content-Type: " + answer.contentType + "\r\nContent-Length: " + std::to_string(length) + "\r\n";
        if (!answer.allow.empty()) top += "Allow: " + answer.allow + "\r\n";
        top += keep ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
        const bool body = head.request.method != "HEAD";
        if (body && answer.fd < 0) top += answer.text; // one write: no wait between head and body
        // Logged before the answer goes out, so whoever has read the answer finds its line.
        if (logger_) {
            std::lock_guard<std::mutex> guard(shared.logMutex);
            logger_(head.request, answer.status);
        }
        bool sent = sendAll(fd, top.data(), top.size(), limits_.writeTimeoutMs);
        if (sent && body && answer.fd >= 0) {
            for (int64_t offset = 0; sent && offset < answer.size;) {
                // A file of 40000 bytes goes out as 16384, 16384 and 7232. Reading stops at the
                // announced size, so a file that grows meanwhile still matches its Content-Length.
                const size_t want = static_cast<size_t>(std::min<int64_t>(sizeof buffer, answer.size - offset));
                const ssize_t got = ::pread(answer.fd, buffer, want, static_cast<off_t>(offset));
                // A file that shrank cuts the response: the client sees it short of its length.
                sent = got > 0 && sendAll(fd, buffer, static_cast<size_t>(got), limits_.writeTimeoutMs);
                offset += got > 0 ? got : 0;
            }
        }
        // Reached for HEAD and for failed sends as well, so the handler's descriptor is closed on
        // every path.
        if (answer.fd >= 0) ::close(answer.fd);
        if (!sent) {
            linger = false;
            break;
        }
    }
    if (linger) {
        // The unread rest of a refused request would turn the close into a reset that can
        // destroy the answer before the client reads it.
        ::shutdown(fd, SHUT_WR);
        const auto until = Clock::now() + std::chrono::milliseconds(1000);
        // Ends at whichever comes first: one second, 1 MiB read, or the client's own close.
        for (size_t drained = 0; drained < (1u << 20);) {
            pollfd wait{fd, POLLIN, 0};
            if (::poll(&wait, 1, remainingMs(until)) <= 0) break;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            drained += static_cast<size_t>(n);
        }
    }
    {
        // Erase, close and count go together. Once closed, the number can be given to a new
        // connection, and erasing it later would remove that one's entry. After the lock is
        // released the server may be gone, so nothing here goes through this.
        std::lock_guard<std::mutex> guard(shared.mutex);
        shared.connections.erase(fd);
        ::close(fd);
        --shared.live;
        shared.ended.notify_all();
    }
}

} // namespace vt::feed
