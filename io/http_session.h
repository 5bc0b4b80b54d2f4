#pragma once
// One HTTP client session: a connection to one host, plain GET requests on paths of that
// host, and the status code of the last request that was answered. A body is either
// collected into responseText or handed to a listener in chunks of exactly kChunkSize
// bytes (the last one shorter), whatever sizes the transport delivers it in.
//
// Listener protocol: listener->OnCommand(kDataChunkCommand, byte count, bytes), where the
// source is a const char* to the chunk's bytes, valid only during the call. A non-zero
// answer lets the transfer go on; zero stops it after this chunk.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/base_object.h"
#include "core/text_string.h"

namespace vt {

namespace platform {
class FolderConnection;
class HttpConnection;
}

class CommandTarget;
class FileLocation;

class HttpSession : public BaseObject {
public:
    static constexpr int32_t kChunkSize = 8192;
    static constexpr int32_t kDataChunkCommand = 156;
    static constexpr int32_t kDefaultPort = 80;
    // A server that accepts and never answers must not hold the program for ever.
    static constexpr int kDefaultConnectTimeoutMs = 15000;
    static constexpr int kDefaultStallTimeoutMs = 30000;
    // A body collected as text beyond this is refused: texts fetched this way are small,
    // and a server must not be able to fill the memory with one.
    static constexpr int32_t kMaxResponseText = 16 << 20;

    // The location's host, optionally followed by ":port" (port 80 without it; an IPv6
    // address in brackets), and its user agent (none when it has none). Without a usable
    // host or port the session has no connection and every get fails at once. The location
    // is not kept.
    // A "file" location is a feed folder instead (the folder of its path), read with the same
    // results: a missing file is a 404.
    explicit HttpSession(const FileLocation& location);
    ~HttpSession() override;

    // Applies to the following requests; at least 1 ms each, the stall time counted in
    // whole seconds by the transport.
    void setTimeouts(int connectMs, int stallMs);

    // One GET of path on the host: 0 when the request was answered with status 200 and its
    // body arrived whole (or the listener stopped it), -1 otherwise.
    //  - no connection, or nothing answered (refused, closed, stalled before the headers):
    //    lastStatus and responseText keep their previous values;
    //  - a status other than 200: lastStatus holds it, responseText is empty;
    //  - status 200 but the body broke off (closed early, stalled), or a text body past
    //    kMaxResponseText: lastStatus 200, responseText empty, bodyCut() set. A listener
    //    may have received chunks of such a body; the result says they are not whole.
    int32_t get(const char* path, CommandTarget* listener);

    // Called again and again on the calling thread while a transfer runs on a worker thread
    // (the window stays live meanwhile); false ends the transfer, which then fails with
    // aborted() set. The listener still gets its chunks on the calling thread, in order.
    // Without a waiter the transfer runs on the calling thread.
    using Waiter = std::function<bool()>;
    void setWaiter(Waiter waiter) { waiter_ = std::move(waiter); }
    // The last get was ended by the waiter.
    bool aborted() const { return aborted_; }
    // The Content-Length of the last 200 response; -1 when it announced none.
    int64_t lastContentLength() const { return contentLength_; }

    const TextString& responseText() const { return responseText_; }
    int32_t lastStatus() const { return lastStatus_; }
    bool stopRequested() const { return stopRequested_; }
    // The last answered body ended before its end.
    bool bodyCut() const { return bodyCut_; }
    bool hasConnection() const { return connection_ != nullptr || folder_ != nullptr; }
    // Why the last get failed, in words; empty when it did not or the transport gave none.
    const std::string& failureReason() const { return failureReason_; }
    // The last get had a response (a status), whatever it was.
    bool answered() const { return answered_; }
    int port() const { return port_; }

private:
    TextString responseText_;
    std::unique_ptr<platform::HttpConnection> connection_;
    Waiter waiter_;
    bool aborted_ = false;
    int64_t contentLength_ = -1;
    std::unique_ptr<platform::FolderConnection> folder_;
    std::string failureReason_;
    bool answered_ = false;
    bool stopRequested_ = false;
    bool bodyCut_ = false;
    int32_t lastStatus_ = 200;
    int port_ = kDefaultPort;
};

} // namespace vt
