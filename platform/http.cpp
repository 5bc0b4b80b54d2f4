#include "platform/http.h"

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>

namespace vt::platform {
namespace {

void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool hostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

bool addressChar(char c) {
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' || c == '.';
}

// The host as it goes into the URL, or empty when it could smuggle in anything else
// (a user name, a path, another port).
std::string urlHost(const std::string& host) {
    std::string bare = host;
    if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
    if (bare.empty()) return std::string();
    if (std::count(bare.begin(), bare.end(), ':') >= 2) {  // an IPv6 address
        if (!std::all_of(bare.begin(), bare.end(), addressChar)) return std::string();
        return "[" + bare + "]";
    }
    if (!std::all_of(bare.begin(), bare.end(), hostChar)) return std::string();
    return bare;
}

// The request under way, as the callbacks see it.
struct Request {
    CURL* curl = nullptr;
    const HttpBodySink* sink = nullptr;
    HttpResult* result = nullptr;
    bool connected = false;
    std::size_t headBytes = 0;
    bool headTooLarge = false;
    std::string location; // of the last response head
    const std::atomic<bool>* abort = nullptr;
};

bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string lowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The request target of a redirect that stays on http://host:port; empty when it leaves it.
std::string sameServerTarget(const std::string& location, const std::string& host, int port) {
    const std::string scheme = "http://";
    if (lowerCase(location.substr(0, scheme.size())) != scheme) return std::string();
    const std::string rest = location.substr(scheme.size());
    const std::size_t slash = rest.find_first_of("/?#");
    const std::string authority = lowerCase(rest.substr(0, slash));
    const std::string target = slash == std::string::npos ? "/" : rest.substr(slash);
    if (target.front() != '/') return std::string();
    const std::string origin = lowerCase(host);
    if (authority == origin + ":" + std::to_string(port) || (port == 80 && authority == origin)) return target;
    return std::string();
}

// A Location relative to the request target, made absolute on the server.
std::string resolveLocation(const std::string& location, const std::string& target) {
    if (location.find("://") != std::string::npos || location.front() == '/') return location;
    const std::string base = target.substr(0, target.find('?'));
    return base.substr(0, base.rfind('/') + 1) + location;
}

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
    if (line.rfind("HTTP/", 0) == 0) state->location.clear();  // a new response head
    if (lowerCase(line.substr(0, 9)) == "location:") {
        const std::size_t start = line.find_first_not_of(" \t", 9);
        state->location = start == std::string::npos ? std::string() : line.substr(start);
    }
    return total;
}

std::size_t onWrite(char* bytes, std::size_t size, std::size_t count, void* user) {
    auto* state = static_cast<Request*>(user);
    const std::size_t total = size * count;
    long code = 0;
    curl_easy_getinfo(state->curl, CURLINFO_RESPONSE_CODE, &code);
    if (code != 200) return 0;  // another status: its body is not wanted
    for (std::size_t at = 0; at < total; at += kHttpPieceSize) {
        const std::size_t piece = std::min(kHttpPieceSize, total - at);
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

int onConnected(void* user, char*, char*, int, int) {
    static_cast<Request*>(user)->connected = true;
    return CURL_PREREQFUNC_OK;
}

}  // namespace

struct HttpConnection::State {
    std::string host;
    int port = 80;
    std::string agent;
    long connectMs = 10000;
    long stallSeconds = 30;
    long stallSpeed = kHttpStallBytesPerSecond;
    CURL* curl = nullptr;
    Request request;
    std::atomic<bool> abort{false};
    // The open socket, so that abort can wake a transfer waiting on a silent server at once.
    std::mutex socketMutex;
    curl_socket_t socket = CURL_SOCKET_BAD;
};

namespace {

int onSocketOpened(void* user, curl_socket_t socket, curlsocktype) {
    auto* state = static_cast<HttpConnection::State*>(user);
    std::lock_guard<std::mutex> lock(state->socketMutex);
    state->socket = socket;
    return CURL_SOCKOPT_OK;
}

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

HttpConnection::~HttpConnection() {
    if (state_->curl) curl_easy_cleanup(state_->curl);
}

void HttpConnection::setUserAgent(std::string agent) { state_->agent = std::move(agent); }

void HttpConnection::setConnectTimeout(int milliseconds) { state_->connectMs = std::max(1, milliseconds); }

void HttpConnection::setStallTimeout(int milliseconds) {
    state_->stallSeconds = std::max(1L, (static_cast<long>(milliseconds) + 999) / 1000);
}

void HttpConnection::setStallSpeed(int bytesPerSecond) { state_->stallSpeed = std::max(1, bytesPerSecond); }

std::string HttpConnection::requestTarget(std::string_view path) {
    static const char digits[] = "0123456789ABCDEF";
    std::string target;
    if (path.empty() || path.front() != '/') target += '/';
    for (char ch : path) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7f || c == '#') {
            target += '%';
            target += digits[c >> 4];
            target += digits[c & 15];
        } else {
            target += ch;
        }
    }
    return target;
}

HttpResult HttpConnection::get(std::string_view path, const HttpBodySink& onBody) {
    HttpResult result;
    const std::string host = urlHost(state_->host);
    if (host.empty() || state_->port < 1 || state_->port > 65535) {
        result.failure = HttpFailure::BadRequest;
        result.reason = "the host \"" + state_->host + "\" or port " + std::to_string(state_->port) + " is not usable";
        return result;
    }
    CURL* curl = state_->curl;
    if (!curl) {
        result.failure = HttpFailure::CouldNotConnect;
        result.reason = "the HTTP transport could not be set up";
        return result;
    }
    const std::string server = host + ":" + std::to_string(state_->port);
    std::string target = requestTarget(path);
    for (int redirects = 0;; ++redirects) {
        result = HttpResult();
        std::string location;
        perform(server + target, onBody, result, location);
        if (result.failure != HttpFailure::None || !isRedirect(result.status)) return result;
        if (location.empty()) {
            result.reason = "a redirect without a Location";
            return result;
        }
        if (redirects == kHttpMaxRedirects) {
            result.reason = "more than " + std::to_string(kHttpMaxRedirects) + " redirects, the last to " + location;
            return result;
        }
        location = resolveLocation(location, target);
        // "//host/path" names a server too.
        if (location.rfind("//", 0) == 0) location = "http:" + location;
        const std::string next = location.front() == '/' ? location : sameServerTarget(location, host, state_->port);
        if (next.empty()) {
            result.reason = "a redirect to " + location + " was not followed: it leaves http://" + server;
            return result;
        }
        // Sent as any path is: no blank or control byte can end the request line.
        target = requestTarget(next.substr(0, next.find('#')));
    }
}

int HttpConnection::perform(const std::string& address, const HttpBodySink& onBody, HttpResult& result,
                            std::string& location) {
    CURL* curl = state_->curl;
    const std::string url = "http://" + address;
    Request& request = state_->request;
    request = Request{curl, &onBody, &result, false, 0, false, std::string(), &state_->abort};
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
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
    curl_easy_setopt(curl, CURLOPT_USERAGENT, state_->agent.empty() ? nullptr : state_->agent.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &request);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &request);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, onConnected);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &request);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, onSocketOpened);
    curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, state_.get());
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, onSocketClosing);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, state_.get());
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &request);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);

    const CURLcode code = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    long osError = 0;
    curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &osError);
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

    const std::string stall = "the transfer stalled: under " + std::to_string(state_->stallSpeed) +
                              " bytes a second for " + std::to_string(state_->stallSeconds) + " s";
    if (headTooLarge) {
        result.failure = HttpFailure::NoResponse;
        result.reason = "the response header is larger than " + std::to_string(kHttpMaxHeadBytes) + " bytes";
        result.bodyBytes = 0;
        result.status = 0;
    } else if (status > 0) {
        result.status = static_cast<int>(status);
        result.bodyCut = status == 200 && code != CURLE_OK && !result.stopped && !result.aborted;
        if (result.bodyCut) {
            curl_off_t announced = -1;
            curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
            std::string received = "after " + std::to_string(result.bodyBytes);
            if (announced >= 0) received += " of " + std::to_string(announced);
            received += " bytes";
            if (code == CURLE_OPERATION_TIMEDOUT) result.reason = stall + " (" + received + ")";
            else if (code == CURLE_BAD_CONTENT_ENCODING) result.reason = "the compressed body is damaged (" + received + ")";
            else if (announced >= 0 || !error[0]) result.reason = "the connection closed " + received;
            else result.reason = "the connection closed " + received + ": " + error;
        }
    } else {
        result.failure = connected ? HttpFailure::NoResponse : HttpFailure::CouldNotConnect;
        result.bodyBytes = 0;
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

void HttpConnection::abort() noexcept {
    state_->abort.store(true);
    std::lock_guard<std::mutex> lock(state_->socketMutex);
    if (state_->socket != CURL_SOCKET_BAD) ::shutdown(state_->socket, SHUT_RDWR);
}

void HttpConnection::clearAbort() noexcept { state_->abort.store(false); }

}  // namespace vt::platform
