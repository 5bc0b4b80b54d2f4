#pragma once
// An HTTP/1.1 client connection to one host and port, on libcurl: plain GET requests whose
// bodies are handed over in order, in pieces of at most 8192 bytes. The connection is kept
// open between requests when the server allows it. Proxies come from the environment
// (http_proxy, no_proxy), as libcurl reads them. Redirects are followed up to five times
// while they stay on http with the same host and port; any other is reported with its
// status and a reason. "Accept-Encoding: identity" is sent, and a gzip or deflate body that
// comes anyway is decoded: the callback always sees the decoded bytes.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vt::platform {

enum class HttpFailure {
    None,            // a response arrived: see status
    BadRequest,      // the host or path cannot be sent safely; nothing was sent
    CouldNotConnect, // no connection: name not found, refused, unreachable, time-out
    NoResponse,      // connected, but no response headers came (send failed, closed, stalled)
};

struct HttpResult {
    HttpFailure failure = HttpFailure::None;
    int status = 0;              // the HTTP status code when failure is None
    bool stopped = false;        // the body callback asked to stop
    bool bodyCut = false;        // the body broke off (closed or stalled) before its end
    std::size_t bodyBytes = 0;   // bytes handed to the callback
    bool aborted = false;        // abort() ended the request
    long long contentLength = -1;  // the Content-Length met by the body; -1 when none came, or for a decoded body
    std::string reason;          // what went wrong, for a person; empty when nothing did
};

// Receives the next piece of a 200 response's body; returns false to stop the transfer.
using HttpBodySink = std::function<bool(const char* bytes, std::size_t count)>;

inline constexpr std::size_t kHttpPieceSize = 8192;
// A trickle below this over the whole stall time holds the caller for nothing.
inline constexpr int kHttpStallBytesPerSecond = 1024;
// A response head beyond this is refused; real ones are a few hundred bytes.
inline constexpr std::size_t kHttpMaxHeadBytes = 64 * 1024;
inline constexpr int kHttpMaxRedirects = 5;

class HttpConnection {
public:
    // host: a name or an address (IPv6 in brackets or bare); port 1 to 65535.
    explicit HttpConnection(std::string host, int port = 80);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    void setUserAgent(std::string agent);       // none by default
    void setConnectTimeout(int milliseconds);   // default 10 s
    // The transfer fails as stalled when fewer than the stall speed's bytes a second arrive
    // over this long (rounded up to whole seconds); default 30 s.
    void setStallTimeout(int milliseconds);
    // Default kHttpStallBytesPerSecond; at least 1.
    void setStallSpeed(int bytesPerSecond);

    // GET path on the host. The body of a 200 response goes to onBody (which may be empty);
    // other responses' bodies are dropped. The path is sent as given, with a leading "/"
    // added when missing; blanks, control bytes, bytes 127 and above and "#" are sent
    // percent-encoded, so no text can add a header or end the request line.
    HttpResult get(std::string_view path, const HttpBodySink& onBody);

    // From any thread: the request under way (or the next one) ends soon, with aborted set.
    // Stays in force until clearAbort.
    void abort() noexcept;
    void clearAbort() noexcept;

    // The request target that get sends for a path; empty when it cannot be sent.
    static std::string requestTarget(std::string_view path);

    struct State;
    // One request and response on the connection; result filled in, the response's Location
    // (empty without one), libcurl's code back.
    int perform(const std::string& address, const HttpBodySink& onBody, HttpResult& result, std::string& location);

private:
    std::unique_ptr<State> state_;
};

}  // namespace vt::platform
