// The HTTP transport on WinHTTP, with the same rules as the libcurl one: pieces of at most
// 8192 bytes in order, redirects followed here only while they stay on the server, the same
// time-outs and stall speed, a cut body reported as such. Proxies are the system's.
#include "platform/http_common.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <windows.h>
#include <winhttp.h>

#include "platform/win32/text_utf16.h"

namespace vt::platform {
namespace {

// One request's asynchronous calls, waited for one at a time: the transport stays as simple
// as a blocking one, and abort() can end any wait at once. The callback owns it at the end.
struct Pending {
    HANDLE done = nullptr;  // an operation finished (auto-reset)
    // 0 when the last operation succeeded, otherwise its WinHTTP error.
    DWORD error = 0;
    DWORD bytes = 0;
    // Set once this request has reached the server; perform() uses it to tell a failed connection
    // from a missing answer.
    bool connected = false;
};

// Runs on WinHTTP's threads while perform() waits. Results are stored before the event is set,
// because the waiting thread reads them as soon as it wakes.
void CALLBACK onStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
    auto* pending = reinterpret_cast<Pending*>(context);
    if (!pending) return;
    switch (status) {
        case WINHTTP_CALLBACK_STATUS_CONNECTED_TO_SERVER: pending->connected = true; break;
        case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
        case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
            pending->error = 0;
            ::SetEvent(pending->done);
            break;
        case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
            pending->error = 0;
            // For this status the length is the number of bytes read; 0 marks the end of the body.
            pending->bytes = length;
            ::SetEvent(pending->done);
            break;
        case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
            pending->error = static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError;
            ::SetEvent(pending->done);
            break;
        case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
            // The last callback of the request: after an abort it may come long after perform() left.
            ::CloseHandle(pending->done);
            delete pending;
            break;
        default: break;
    }
}

// Asks twice, first for the size and then for the text. A header that is absent gives an empty
// string, the same as any failure.
std::string queryText(HINTERNET request, DWORD what) {
    DWORD size = 0;
    ::WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                          WINHTTP_NO_HEADER_INDEX);
    // The sizing call is meant to fail with this error; anything else means there is no text to
    // fetch.
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::string();
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    if (!::WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                               WINHTTP_NO_HEADER_INDEX))
        return std::string();
    // The second call sets size to the bytes of text without the terminator, so the spare
    // characters are cut off.
    text.resize(size / sizeof(wchar_t));
    return win32::toUtf8(text);
}

}  // namespace

// Derives from the settings so that httpSettingsOf can hand out the state itself, and changes made
// there reach the next request.
struct HttpConnection::State : HttpSettings {
    HINTERNET session = nullptr;
    HINTERNET connection = nullptr;  // kept between requests: WinHTTP keeps the socket alive
    // The flag records that a stop was asked for, while the event below wakes the wait; both are
    // set and cleared together.
    std::atomic<bool> abort{false};
    // Manual reset: once set it ends every later wait too, until clearAbort().
    HANDLE abortEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);  // ends any wait

    void closeHandles() {
        // Handles go in the reverse order of their making: the connection belongs to the session.
        if (connection) ::WinHttpCloseHandle(connection);
        if (session) ::WinHttpCloseHandle(session);
        connection = session = nullptr;
        if (abortEvent) ::CloseHandle(abortEvent);
        abortEvent = nullptr;
    }
};

HttpConnection::HttpConnection(std::string host, int port) : state_(std::make_unique<State>()) {
    state_->host = std::move(host);
    state_->port = port;
    // The asynchronous flag is what makes finished() in perform() work, since operations then
    // report through the callback. A null session is not an error yet; get() passes that fact on.
    state_->session = ::WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                    WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
}

HttpConnection::~HttpConnection() { state_->closeHandles(); }

HttpSettings& httpSettingsOf(HttpConnection::State& state) { return state; }

HttpResult HttpConnection::get(std::string_view path, const HttpBodySink& onBody) {
    // The helper decides on redirects and calls back for each address. The code perform() returns
    // is dropped here; the outcome travels in result and location.
    return httpGetFollowingRedirects(state_->host, state_->port, path, state_->session != nullptr,
                                     [&](const std::string& address, HttpResult& result, std::string& location) {
                                         perform(address, onBody, result, location);
                                     });
}

// Makes one request without following redirects. It returns 0 or the system's error code, and puts
// what a caller should show in result. The request handle and its Pending are made anew each time,
// while the connection is reused.
int HttpConnection::perform(const std::string& address, const HttpBodySink& onBody, HttpResult& result,
                            std::string& location) {
    // For "[::1]:8080/feed" the server is "[::1]:8080" and the target "/feed". The last colon
    // splits off the port, and the brackets are then removed, leaving "::1" for WinHttpConnect.
    const std::size_t slash = address.find('/');
    const std::string server = address.substr(0, slash);
    const std::wstring target = win32::toUtf16(address.substr(slash));
    std::string host = server.substr(0, server.rfind(':'));
    if (host.size() >= 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
    // An existing connection is used whatever host the address names, so addresses must stay on
    // the same server.
    if (!state_->connection) {
        state_->connection = ::WinHttpConnect(state_->session, win32::toUtf16(host).c_str(),
                                              static_cast<INTERNET_PORT>(state_->port), 0);
    }
    if (!state_->connection) {
        result.failure = HttpFailure::CouldNotConnect;
        result.reason = "no connection: " + win32::errorText(::GetLastError());
        return static_cast<int>(::GetLastError());
    }
    // With both escape flags WinHTTP sends the target as given, so it must arrive already escaped.
    HINTERNET request = ::WinHttpOpenRequest(state_->connection, L"GET", target.c_str(), nullptr, WINHTTP_NO_REFERER,
                                             WINHTTP_DEFAULT_ACCEPT_TYPES,
                                             WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY);
    if (!request) {
        result.failure = HttpFailure::CouldNotConnect;
        result.reason = "the HTTP transport could not be set up";
        return static_cast<int>(::GetLastError());
    }
    // On the heap because the closing callback may run after perform() has returned.
    auto* owned = new Pending;
    Pending& pending = *owned;
    // Auto-reset, so each wait uses up one completion and the next operation starts with a clear
    // event.
    pending.done = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // Set before anything is sent, so that even a request closed unsent gives the closing callback
    // the pointer to free.
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(owned);
    ::WinHttpSetOption(request, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context);
    ::WinHttpSetStatusCallback(request, onStatus,
                               WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES |
                                   WINHTTP_CALLBACK_FLAG_CONNECT_TO_SERVER,
                               0);
    // Waits for the operation just started; false on its failure or an abort (error says which).
    DWORD error = 0;
    // A start that fails outright sends no completion, so it must not be waited for. If the
    // operation and the abort are both signalled, the lower index wins and the completed operation
    // counts.
    auto finished = [&](BOOL started) {
        if (!started) {
            error = ::GetLastError();
            return false;
        }
        HANDLE handles[2] = {pending.done, state_->abortEvent};
        if (::WaitForMultipleObjects(2, handles, FALSE, INFINITE) != WAIT_OBJECT_0) {
            error = ERROR_WINHTTP_OPERATION_CANCELLED;
            return false;
        }
        error = pending.error;
        return error == 0;
    };
    // Pending is not touched after this: the closing callback frees it.
    auto closeRequest = [&] { ::WinHttpCloseHandle(request); };

    // Redirects are followed by get(), where the target is checked.
    DWORD option = WINHTTP_DISABLE_REDIRECTS;
    ::WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &option, sizeof option);
    option = WINHTTP_DECOMPRESSION_FLAG_ALL;  // a gzip or deflate body sent anyway is decoded
    ::WinHttpSetOption(request, WINHTTP_OPTION_DECOMPRESSION, &option, sizeof option);
    option = static_cast<DWORD>(kHttpMaxHeadBytes);
    ::WinHttpSetOption(request, WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE, &option, sizeof option);
    // Name lookup and connecting get connectMs each, sending and receiving the stall time. A
    // stallSeconds of 30 becomes 30000 ms.
    const int stallMs = static_cast<int>(state_->stallSeconds * 1000);
    ::WinHttpSetTimeouts(request, static_cast<int>(state_->connectMs), static_cast<int>(state_->connectMs), stallMs,
                         stallMs);
    // Asking for an unencoded body keeps the bytes received comparable with Content-Length.
    std::wstring headers = L"Accept-Encoding: identity\r\n";
    if (!state_->agent.empty()) headers += L"User-Agent: " + win32::toUtf16(state_->agent) + L"\r\n";

    const std::string stall = httpStallText(state_->stallSpeed, state_->stallSeconds);
    // The order matters: an abort made beforehand sends nothing, and the response is awaited only
    // once the request has gone out.
    const bool answered =
        !state_->abort.load() &&
        finished(::WinHttpSendRequest(request, headers.c_str(), static_cast<DWORD>(headers.size()),
                                      WINHTTP_NO_REQUEST_DATA, 0, 0, context)) &&
        finished(::WinHttpReceiveResponse(request, nullptr));
    if (!answered) {
        // Copied first, because closing the request lets the callback free pending.
        const bool connected = pending.connected;
        closeRequest();
        result.bodyBytes = 0;
        // The abort is tested before the error codes, as a cancelled wait would otherwise be
        // reported as a network failure.
        if (state_->abort.load()) {
            result.aborted = true;
            result.failure = connected ? HttpFailure::NoResponse : HttpFailure::CouldNotConnect;
            result.reason = "the request was stopped";
        } else if (error == ERROR_WINHTTP_HEADER_SIZE_OVERFLOW) {
            result.failure = HttpFailure::NoResponse;
            result.reason = "the response header is larger than " + std::to_string(kHttpMaxHeadBytes) + " bytes";
        } else if (error == ERROR_WINHTTP_NAME_NOT_RESOLVED) {
            result.failure = HttpFailure::CouldNotConnect;
            result.reason = "unknown host " + state_->host;
        } else if (!connected && error == ERROR_WINHTTP_TIMEOUT) {
            result.failure = HttpFailure::CouldNotConnect;
            // Rounded up to whole seconds: 1500 ms reads as 2 s, and 200 ms as 1 s rather than 0.
            result.reason = "no connection to " + server + " within " +
                            std::to_string((state_->connectMs + 999) / 1000) + " s (timed out)";
        } else if (!connected && error == ERROR_WINHTTP_CANNOT_CONNECT) {
            result.failure = HttpFailure::CouldNotConnect;
            result.reason = "connection refused by " + server;
        } else if (!connected) {
            result.failure = HttpFailure::CouldNotConnect;
            result.reason = "no connection: " + win32::errorText(error);
        } else if (error == ERROR_WINHTTP_TIMEOUT) {
            result.failure = HttpFailure::NoResponse;
            result.reason = "no answer: " + stall + " (timed out)";
        } else {
            result.failure = HttpFailure::NoResponse;
            result.reason = error == ERROR_WINHTTP_INVALID_SERVER_RESPONSE
                                ? "the server closed the connection without an answer"
                                : "no answer: " + win32::errorText(error);
        }
        ::WinHttpCloseHandle(state_->connection);
        // After a failure the next request makes a new connection instead of reusing this one.
        state_->connection = nullptr;
        return static_cast<int>(error);
    }

    DWORD status = 0;
    DWORD size = sizeof status;
    ::WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                          WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
    result.status = static_cast<int>(status);
    // Empty when the header is absent.
    location = queryText(request, WINHTTP_QUERY_LOCATION);
    const std::string lengthText = queryText(request, WINHTTP_QUERY_CONTENT_LENGTH);
    // -1 stands for a length the server did not announce, which keeps it apart from an announced
    // 0.
    const long long announced = lengthText.empty() ? -1 : std::strtoll(lengthText.c_str(), nullptr, 10);

    // Only a 200 has its body read; for other answers the sink is not called and status and
    // location are the result.
    if (status == 200) {
        char piece[kHttpPieceSize];
        // The stall speed is measured over windows as long as the stall time.
        ULONGLONG windowStart = ::GetTickCount64();
        std::size_t windowBytes = 0;
        bool stalled = false;
        for (;;) {
            // Leaves the loop with error set; at a normal end error is 0.
            if (!finished(::WinHttpReadData(request, piece, sizeof piece, nullptr))) break;
            const DWORD got = pending.bytes;
            if (got == 0) break;
            result.bodyBytes += got;
            // The buffer is reused for the next read, so a sink that needs the bytes later must
            // copy them. A piece that the sink refuses is still counted in bodyBytes.
            if (onBody && !onBody(piece, got)) {
                result.stopped = true;
                break;
            }
            windowBytes += got;
            const ULONGLONG now = ::GetTickCount64();
            // Checked only when data arrives; complete silence is ended by the receive time-out
            // instead. With a speed of 100 and 30 seconds, a window that brought 2999 bytes is a
            // stall and one with 3000 is not.
            if (now - windowStart >= static_cast<ULONGLONG>(state_->stallSeconds) * 1000) {
                if (windowBytes < static_cast<std::size_t>(state_->stallSpeed * state_->stallSeconds)) {
                    stalled = true;
                    break;
                }
                // Each window starts from zero, so a fast beginning cannot make up for a later
                // stall.
                windowStart = now;
                windowBytes = 0;
            }
        }
        result.aborted = state_->abort.load();
        // A clean end is still short if the server promised more: 600 bytes of an announced 1000.
        const bool shortBody = announced >= 0 && static_cast<long long>(result.bodyBytes) < announced;
        // A stop by the sink or an abort was asked for, so it is not reported as a cut.
        result.bodyCut = !result.stopped && !result.aborted && (error != 0 || stalled || shortBody);
        // Only a length that describes the bytes handed over counts: a decoded body has another.
        if (announced >= 0 && static_cast<long long>(result.bodyBytes) == announced) result.contentLength = announced;
        if (result.bodyCut) {
            const std::string received = httpReceivedText(result.bodyBytes, announced);
            // A stall and a time-out share one wording. The system's error text is added only when
            // no length was announced to explain the cut.
            if (stalled || error == ERROR_WINHTTP_TIMEOUT) result.reason = stall + " (" + received + ")";
            else if (announced >= 0 || error == 0) result.reason = "the connection closed " + received;
            else result.reason = "the connection closed " + received + ": " + win32::errorText(error);
        }
    }
    closeRequest();
    // A request that ended early leaves the socket in an unknown state: the next one starts afresh.
    if (result.stopped || result.bodyCut || result.aborted) {
        ::WinHttpCloseHandle(state_->connection);
        // Null makes the next perform() connect again.
        state_->connection = nullptr;
    }
    return static_cast<int>(error);
}

void HttpConnection::abort() noexcept {
    // The flag is set before the event, so a wait that wakes finds it already true.
    state_->abort.store(true);
    ::SetEvent(state_->abortEvent);
}

// Needed before the connection can be used again after abort(); until then requests end as aborted
// without being sent.
void HttpConnection::clearAbort() noexcept {
    state_->abort.store(false);
    ::ResetEvent(state_->abortEvent);
}

}  // namespace vt::platform
