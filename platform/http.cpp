#include "platform/http.h"

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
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
    const std::atomic<bool>* abort = nullptr;
};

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
        return result;
    }
    CURL* curl = state_->curl;
    if (!curl) {
        result.failure = HttpFailure::CouldNotConnect;
        return result;
    }
    const std::string url = "http://" + host + ":" + std::to_string(state_->port) + requestTarget(path);

    Request& request = state_->request;
    request = Request{curl, &onBody, &result, false, &state_->abort};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);  // no folding of "../": the path goes as given
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, state_->connectMs);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, state_->stallSeconds);
    // No real limit, but with one set libcurl refuses a Content-Length too large to read
    // instead of taking the server's close for the end of the body.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(INT64_MAX));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, state_->agent.empty() ? nullptr : state_->agent.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &request);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, onConnected);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &request);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, onSocketOpened);
    curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, state_.get());
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, onSocketClosing);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, state_.get());
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &request);

    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    const bool connected = request.connected;
    request = Request{};
    // A shut-down socket ends the transfer with a receive error rather than the callback's code.
    result.aborted = code != CURLE_OK && state_->abort.load();
    curl_off_t announced = -1;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK && announced >= 0)
        result.contentLength = static_cast<long long>(announced);

    if (status > 0) {
        result.status = static_cast<int>(status);
        result.bodyCut = status == 200 && code != CURLE_OK && !result.stopped && !result.aborted;
    } else {
        result.failure = connected ? HttpFailure::NoResponse : HttpFailure::CouldNotConnect;
        result.bodyBytes = 0;
    }
    return result;
}

void HttpConnection::abort() noexcept {
    state_->abort.store(true);
    std::lock_guard<std::mutex> lock(state_->socketMutex);
    if (state_->socket != CURL_SOCKET_BAD) ::shutdown(state_->socket, SHUT_RDWR);
}

void HttpConnection::clearAbort() noexcept { state_->abort.store(false); }

}  // namespace vt::platform
