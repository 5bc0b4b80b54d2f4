/*
 * Carries out GET requests over libcurl, with one easy handle per connection object that is kept
 * between requests. A request passes through the shared redirect loop, which calls back into
 * perform once per hop; perform sets the options, blocks in libcurl and turns its outcome into a
 * result with a readable reason. While it blocks, the callbacks record their findings in the
 * Request held by the connection's state. Another thread can end the transfer through an atomic
 * flag and a shutdown of the socket, whose number is guarded by a mutex.
 */
#include "platform/http_common.h"

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>

namespace vt::platform {
namespace {

// curl_global_init has to run before any handle is made; call_once makes threads that arrive
// together wait for that single run.
void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The request under way, as the callbacks see it.
struct Request {
    CURL* curl = nullptr;
    // Sink and result belong to the caller of perform and are only borrowed; perform clears the
    // pointers once the transfer is over.
    const HttpBodySink* sink = nullptr;
    HttpResult* result = nullptr;
    // Set just before the request is sent. Without a status it tells a silent server from one that
    // was not reached.
    bool connected = false;
    // Adds up over all the response heads of one perform, interim ones included.
    std::size_t headBytes = 0;
    // Needed because refusing a header line reaches perform only as a general write error.
    bool headTooLarge = false;
    std::string location; // of the last response head
    const std::atomic<bool>* abort = nullptr;
};

// Called by libcurl for one header line at a time. Returning anything but the number of bytes
// received makes the transfer fail, which is how an oversized head is refused.
std::size_t onHeader(char* bytes, std::size_t size, std::size_t count, void* user) {
    auto* state = static_cast<Request*>(user);
    const std::size_t total = size * count;
    state->headBytes += total;
    if (state->headBytes > kHttpMaxHeadBytes) {
        state->headTooLarge = true;
        return 0;
    }
    std::string line(bytes, total);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // An interim response such as 100 is followed by another head, so a Location from the earlier
    // one must not survive.
    if (line.rfind("HTTP/", 0) == 0) state->location.clear();  // a new response head
    // "location:" is 9 characters long; header names are compared without regard to case. A value
    // of nothing but blanks becomes an empty location.
    if (httpLowerCase(line.substr(0, 9)) == "location:") {
        const std::size_t start = line.find_first_not_of(" \t", 9);
        state->location = start == std::string::npos ? std::string() : line.substr(start);
    }
    return total;
}

// Hands the body on in pieces of at most kHttpPieceSize. Returning 0 makes libcurl end the
// transfer with an error; perform does not report that as a broken body for other statuses or when
// the sink stopped it.
std::size_t onWrite(char* bytes, std::size_t size, std::size_t count, void* user) {
    auto* state = static_cast<Request*>(user);
    const std::size_t total = size * count;
    long code = 0;
    curl_easy_getinfo(state->curl, CURLINFO_RESPONSE_CODE, &code);
    if (code != 200) return 0;  // another status: its body is not wanted
    // A block of 20000 bytes goes out as 8192, 8192 and 3616.
    for (std::size_t at = 0; at < total; at += kHttpPieceSize) {
        const std::size_t piece = std::min(kHttpPieceSize, total - at);
        // Counted before the sink is asked, so a piece on which it stops is included. With an
        // empty sink the bytes are only counted.
        state->result->bodyBytes += piece;
        if (*state->sink && !(*state->sink)(bytes + at, piece)) {
            state->result->stopped = true;
            return 0;  // ends the transfer; no more pieces come
        }
    }
    return total;
}

// Asked about once a second and at every piece; a non-zero answer ends the transfer.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* request = static_cast<Request*>(user);
    return request->abort && request->abort->load() ? 1 : 0;
}

// libcurl calls this once a connection is ready, new or reused, and before it sends the request.
int onConnected(void* user, char*, char*, int, int) {
    static_cast<Request*>(user)->connected = true;
    return CURL_PREREQFUNC_OK;
}

}  // namespace

// Deriving from HttpSettings lets the shared setters change host, timeouts and agent through
// httpSettingsOf without knowing about libcurl.
struct HttpConnection::State : HttpSettings {
    // Null when curl_easy_init failed; get passes that on as not ready, and perform is then not
    // reached.
    CURL* curl = nullptr;
    Request request;
    // Written by abort from any thread and read by the transfer's callback, hence atomic. It stays
    // set until clearAbort.
    std::atomic<bool> abort{false};
    // The open socket, so that abort can wake a transfer waiting on a silent server at once.
    std::mutex socketMutex;
    curl_socket_t socket = CURL_SOCKET_BAD;
};

namespace {

// Runs after the socket is created and before it connects, so abort can also reach a connection
// still being set up.
int onSocketOpened(void* user, curl_socket_t socket, curlsocktype) {
    auto* state = static_cast<HttpConnection::State*>(user);
    std::lock_guard<std::mutex> lock(state->socketMutex);
    state->socket = socket;
    return CURL_SOCKOPT_OK;
}

// Setting this callback makes closing the socket our job. The number is forgotten only if it is
// the recorded one, as libcurl may try several addresses and drop an older socket after a newer
// one was noted. Closing under the lock keeps abort from shutting down a number the system has
// already given to something else.
int onSocketClosing(void* user, curl_socket_t socket) {
    auto* state = static_cast<HttpConnection::State*>(user);
    std::lock_guard<std::mutex> lock(state->socketMutex);
    if (state->socket == socket) state->socket = CURL_SOCKET_BAD;
    return ::close(socket);
}

}  // namespace

HttpConnection::HttpConnection(std::string host, int port) : state_(std::make_unique<State>()) {
    initialiseCurl();
    state_->host = std::move(host);
    state_->port = port;
    state_->curl = curl_easy_init();
}

// Cleanup may close the kept connection and so call onSocketClosing, which uses the state; it
// therefore has to happen here, before state_ is destroyed.
HttpConnection::~HttpConnection() {
    if (state_->curl) curl_easy_cleanup(state_->curl);
}

HttpSettings& httpSettingsOf(HttpConnection::State& state) { return state; }

// Each hop of the redirect loop comes back through the lambda as one call of perform, with the
// same body sink.
HttpResult HttpConnection::get(std::string_view path, const HttpBodySink& onBody) {
    return httpGetFollowingRedirects(state_->host, state_->port, path, state_->curl != nullptr,
                                     [&](const std::string& address, HttpResult& result, std::string& location) {
                                         perform(address, onBody, result, location);
                                     });
}

// Runs one request without following redirects and blocks until it ends. The handle keeps its
// options and its open connection from call to call, so every option that can change is set anew.
// Needs a non-null handle.
int HttpConnection::perform(const std::string& address, const HttpBodySink& onBody, HttpResult& result,
                            std::string& location) {
    CURL* curl = state_->curl;
    const std::string url = "http://" + address;
    Request& request = state_->request;
    // Starts with clean counters and flags, so nothing from an earlier hop counts. The object
    // itself stays at the same address, which keeps the pointers given to libcurl valid after this
    // call returns.
    request = Request{curl, &onBody, &result, false, 0, false, std::string(), &state_->abort};
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);  // followed here, where the target is checked
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);  // no folding of "../": the path goes as given
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, state_->connectMs);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, state_->stallSpeed);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, state_->stallSeconds);
    // Asks for the plain bytes, and still decodes a gzip or deflate body a server sends anyway.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "identity");
    // No real limit, but with one set libcurl refuses a Content-Length too large to read
    // instead of taking the server's close for the end of the body.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(INT64_MAX));
    // Passing null removes an agent that an earlier request left on the handle.
    curl_easy_setopt(curl, CURLOPT_USERAGENT, state_->agent.empty() ? nullptr : state_->agent.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &request);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &request);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, onConnected);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &request);
    // libcurl calls the progress function only when progress is switched on, and abort relies on
    // it.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, onSocketOpened);
    curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, state_.get());
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, onSocketClosing);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, state_.get());
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &request);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);

    const CURLcode code = curl_easy_perform(curl);
    // The buffer is local to this call while the handle lives on, so it has to be detached before
    // returning.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    long osError = 0;
    curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &osError);
    // Copied out because the request is reset just below, which drops the borrowed pointers to the
    // caller's sink and result.
    const bool connected = request.connected;
    const bool headTooLarge = request.headTooLarge;
    location = request.location;
    request = Request{};
    // A shut-down socket ends the transfer with a receive error rather than the callback's code.
    result.aborted = code != CURLE_OK && state_->abort.load();
    curl_off_t announced = -1;
    // Only a length that describes the bytes handed over counts: a decoded body has another.
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK && announced >= 0 &&
        static_cast<std::size_t>(announced) == result.bodyBytes)
        result.contentLength = static_cast<long long>(announced);

    const std::string stall = httpStallText(state_->stallSpeed, state_->stallSeconds);
    // Tested before the status, because the status line has usually been read by the time the head
    // grows too large, and the reply would otherwise pass as a normal response.
    if (headTooLarge) {
        result.failure = HttpFailure::NoResponse;
        result.reason = "the response header is larger than " + std::to_string(kHttpMaxHeadBytes) + " bytes";
        result.bodyBytes = 0;
        result.status = 0;
    } else if (status > 0) {
        result.status = static_cast<int>(status);
        // Only a 200 body can be cut. For other statuses onWrite itself causes the error, and a
        // stop by the sink or an abort is reported by its own flag.
        result.bodyCut = status == 200 && code != CURLE_OK && !result.stopped && !result.aborted;
        if (result.bodyCut) {
            curl_off_t announced = -1;
            curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
            // Asked for again without the match against bodyBytes, since here the announced length
            // is expected to differ from what arrived.
            const std::string received = httpReceivedText(result.bodyBytes, announced);
            if (code == CURLE_OPERATION_TIMEDOUT) result.reason = stall + " (" + received + ")";
            else if (code == CURLE_BAD_CONTENT_ENCODING) result.reason = "the compressed body is damaged (" + received + ")";
            else if (announced >= 0 || !error[0]) result.reason = "the connection closed " + received;
            else result.reason = "the connection closed " + received + ": " + error;
        }
    } else {
        // No status line came, so the connected flag decides the kind of failure.
        result.failure = connected ? HttpFailure::NoResponse : HttpFailure::CouldNotConnect;
        result.bodyBytes = 0;
        // The causes that can be named come first; the rest use libcurl's own message, or its
        // general text for the code when the buffer is empty. The time-out is rounded up to whole
        // seconds, so 1500 ms reads as 2 s.
        if (code == CURLE_COULDNT_RESOLVE_HOST) result.reason = "unknown host " + state_->host;
        else if (code == CURLE_COULDNT_RESOLVE_PROXY) result.reason = "unknown proxy host";
        else if (!connected && code == CURLE_OPERATION_TIMEDOUT)
            result.reason = "no connection to " + address.substr(0, address.find('/')) + " within " +
                            std::to_string((state_->connectMs + 999) / 1000) + " s (timed out)";
        else if (code == CURLE_COULDNT_CONNECT && osError == ECONNREFUSED)
            result.reason = "connection refused by " + address.substr(0, address.find('/'));
        else if (!connected) result.reason = std::string("no connection: ") + (error[0] ? error : curl_easy_strerror(code));
        else if (code == CURLE_OPERATION_TIMEDOUT) result.reason = "no answer: " + stall + " (timed out)";
        else if (code == CURLE_GOT_NOTHING) result.reason = "the server closed the connection without an answer";
        else result.reason = std::string("no answer: ") + (error[0] ? error : curl_easy_strerror(code));
    }
    return code;
}

// The flag is set before the socket is shut down: the transfer may wake at once with a receive
// error, and perform must then find the flag to report an abort. The socket is only shut down, not
// closed, because libcurl still holds it and closes it through onSocketClosing.
void HttpConnection::abort() noexcept {
    state_->abort.store(true);
    std::lock_guard<std::mutex> lock(state_->socketMutex);
    if (state_->socket != CURL_SOCKET_BAD) ::shutdown(state_->socket, SHUT_RDWR);
}

void HttpConnection::clearAbort() noexcept { state_->abort.store(false); }

}  // namespace vt::platform
