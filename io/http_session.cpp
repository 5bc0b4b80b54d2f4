/*
 * Runs GET requests against one host, or against a local folder that answers in the same way, and
 * reports each as 0 or -1 with details kept in the session. The constructor picks the folder or
 * the network connection from the location. get gives the transport a sink that either collects
 * text or regroups the bytes into fixed chunks for a listener. With a waiter set, a network
 * transfer runs on a worker thread, while sink and waiter are still called on the caller's thread.
 * Status and text of the previous request are replaced only once a new response has arrived.
 */
#include "io/http_session.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/command_target.h"
#include "io/file_location.h"
#include "platform/folder_connection.h"
#include "platform/http.h"

namespace vt {
namespace {

// "host", "host:port", "[v6]" or "[v6]:port"; false when the port is not 1 to 65535.
bool splitHostPort(const std::string& text, std::string& host, int& port) {
    port = HttpSession::kDefaultPort;
    std::string portText;
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string::npos) return false;
        // The brackets stay part of the host: "[::1]:8080" gives "[::1]" and 8080.
        host = text.substr(0, close + 1);
        const std::string rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            portText = rest.substr(1);
            if (portText.empty()) return false;
        }
    } else {
        const size_t colon = text.find(':');
        // Exactly one colon separates a port; with two or more the text is taken as a bare IPv6
        // address.
        if (colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
            host = text.substr(0, colon);
            portText = text.substr(colon + 1);
            if (portText.empty()) return false;
        } else {
            host = text; // a bare IPv6 address carries no port
        }
    }
    if (host.empty()) return false;
    if (!portText.empty()) {
        // At most five digits keeps std::stoi within range; a value such as 99999 is then refused
        // by the range test.
        if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), [](char c) {
                return c >= '0' && c <= '9';
            }))
            return false;
        port = std::stoi(portText);
        if (port < 1 || port > 65535) return false;
    }
    return true;
}

// The transfer on a worker thread, its pieces handed to the sink on the calling thread between
// calls of the waiter. A false sink or waiter aborts the transfer; the worker is always joined.
platform::HttpResult transferAside(platform::HttpConnection& connection, const std::string& path,
                                   const platform::HttpBodySink& sink, const HttpSession::Waiter& waiter,
                                   bool& waiterStopped) {
    // Shared by both threads; the mutex guards the pieces, the done flag and the result.
    struct Pipe {
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<std::string> pieces;
        bool done = false;
        platform::HttpResult result;
    } pipe;
    // Cleared before the worker starts, so that an abort raised from this thread during the
    // transfer cannot be wiped out.
    connection.clearAbort();
    std::thread worker([&] {
        // The bytes are copied into the queue, because the calling thread uses them after this
        // callback has returned. The callback never stops the transfer itself; stopping goes
        // through abort on the connection.
        const platform::HttpResult result = connection.get(path, [&](const char* bytes, size_t count) {
            std::lock_guard<std::mutex> lock(pipe.mutex);
            pipe.pieces.emplace_back(bytes, count);
            pipe.ready.notify_one();
            return true;
        });
        // The result is stored before the lock is released with done set, so whoever sees done
        // also sees the final result, and no piece follows it.
        std::lock_guard<std::mutex> lock(pipe.mutex);
        pipe.result = result;
        pipe.done = true;
        pipe.ready.notify_one();
    });

    bool sinkStopped = false;
    waiterStopped = false;
    for (;;) {
        std::deque<std::string> taken;
        bool done = false;
        {
            std::unique_lock<std::mutex> lock(pipe.mutex);
            // Wakes for a piece, for the end or after 15 ms, so the waiter is still called while
            // the server is silent.
            pipe.ready.wait_for(lock, std::chrono::milliseconds(15), [&] { return pipe.done || !pipe.pieces.empty(); });
            // Takes the whole queue under the lock; the sink then runs without it and does not
            // hold up the worker.
            taken.swap(pipe.pieces);
            done = pipe.done;
        }
        for (const std::string& piece : taken) {
            if (sinkStopped || waiterStopped) break;
            if (!sink(piece.data(), piece.size())) {
                sinkStopped = true;
                connection.abort();
            }
        }
        if (done) {
            std::lock_guard<std::mutex> lock(pipe.mutex);
            if (pipe.pieces.empty() || sinkStopped || waiterStopped) break;
            continue;
        }
        if (!sinkStopped && !waiterStopped && !waiter()) {
            waiterStopped = true;
            connection.abort();
        }
    }
    // The worker uses pipe and other locals by reference, so it must have ended before the result
    // is read and the function returns.
    worker.join();
    connection.clearAbort();

    platform::HttpResult result = pipe.result;
    if (sinkStopped) {
        // As if the sink had stopped the transfer itself.
        result.stopped = true;
        result.aborted = false;
        result.bodyCut = false;
        result.failure = platform::HttpFailure::None;
    } else if (waiterStopped) {
        // The transfer may have finished just before the abort reached it, so the flag is set here
        // whatever the transport reported.
        result.aborted = true;
    }
    return result;
}

} // namespace

HttpSession::HttpSession(const FileLocation& location) {
    const TextString* scheme = location.scheme();
    if (scheme && scheme->EqualsNoCase("file")) {
        const std::string path(location.path().data(), static_cast<size_t>(location.path().length()));
        const size_t slash = path.rfind('/');
        // "/data/feed/list.txt" gives the folder "/data/feed/". A path without a slash leaves the
        // session without a connection.
        if (slash != std::string::npos) folder_ = std::make_unique<platform::FolderConnection>(path.substr(0, slash + 1));
        return;
    }
    const TextString* hostText = location.host();
    std::string host;
    int port = kDefaultPort;
    if (hostText && splitHostPort(std::string(hostText->data(), static_cast<size_t>(hostText->length())), host, port)) {
        port_ = port;
        connection_ = std::make_unique<platform::HttpConnection>(host, port);
        const TextString* agent = location.userAgent();
        if (agent && !agent->isEmpty()) connection_->setUserAgent(agent->data());
        connection_->setConnectTimeout(kDefaultConnectTimeoutMs);
        connection_->setStallTimeout(kDefaultStallTimeoutMs);
    }
}

// Defined here, where the platform types are complete, as the unique_ptr members need for deleting
// them.
HttpSession::~HttpSession() = default;

void HttpSession::setTimeouts(int connectMs, int stallMs) {
    if (!connection_) return;
    connection_->setConnectTimeout(std::max(1, connectMs));
    connection_->setStallTimeout(std::max(1, stallMs));
}

int32_t HttpSession::get(const char* path, CommandTarget* listener) {
    // Only what describes this attempt is reset at once; status and text must survive a request
    // that gets no answer.
    failureReason_.clear();
    answered_ = false;
    aborted_ = false;
    if (!connection_ && !folder_) return -1;
    stopRequested_ = false;

    // The transport's pieces vary in size from run to run; the listener always sees full
    // chunks, so they are gathered here first.
    std::vector<char> chunk;
    if (listener) chunk.reserve(kChunkSize);
    // Gathered apart (growing geometrically) and moved into responseText once whole; a
    // request that is never answered leaves the old text as it was.
    std::string text;
    bool textTooLong = false;

    // Hands over the gathered chunk and empties it only after the call, since the listener reads
    // straight from it. Its capacity stays for the next one.
    auto deliver = [&]() {
        const intptr_t more = listener->OnCommand(kDataChunkCommand, static_cast<intptr_t>(chunk.size()),
                                                  static_cast<void*>(chunk.data()));
        chunk.clear();
        if (more == 0) stopRequested_ = true;
        return more != 0;
    };
    const platform::HttpBodySink sink = [&](const char* bytes, size_t count) {
        if (!listener) {
            if (text.size() + count > static_cast<size_t>(kMaxResponseText)) {
                textTooLong = true;
                return false;
            }
            text.append(bytes, count);
            return true;
        }
        while (count > 0) {
            // Pieces of 5000 and 5000 bytes: the second gives 3192 to fill and deliver a chunk of
            // 8192, and its other 1808 wait for more.
            const size_t take = std::min(count, static_cast<size_t>(kChunkSize) - chunk.size());
            chunk.insert(chunk.end(), bytes, bytes + take);
            bytes += take;
            count -= take;
            if (chunk.size() == static_cast<size_t>(kChunkSize) && !deliver()) return false;
        }
        return true;
    };

    // A local folder answers at once; only the network waits aside.
    bool waiterStopped = false;
    const std::string target = path ? path : "";
    const platform::HttpResult result = folder_    ? folder_->get(target, sink)
                                        : waiter_ ? transferAside(*connection_, target, sink, waiter_, waiterStopped)
                                                  : connection_->get(target, sink);
    // Tested before anything of the result is used, so a stopped request leaves the old status and
    // text in place.
    if (waiterStopped) {
        aborted_ = true;
        failureReason_ = "stopped";
        return -1;
    }
    failureReason_ = result.reason;
    if (result.failure != platform::HttpFailure::None) return -1;
    answered_ = true;
    contentLength_ = result.contentLength;

    responseText_.Clear();
    lastStatus_ = result.status;
    bodyCut_ = false;
    if (lastStatus_ != 200) return -1;
    // The size limit has its own flag because there the sink ended the transfer, which need not
    // count as a body that broke off.
    if (result.bodyCut || textTooLong) {
        if (textTooLong) failureReason_ = "the text is larger than " + std::to_string(kMaxResponseText) + " bytes";
        bodyCut_ = true;
        return -1;
    }
    if (listener) {
        // The short last chunk goes out only once the body is known to be whole. A body that is an
        // exact multiple of the chunk size leaves nothing here, so the listener gets no empty
        // call.
        if (!stopRequested_ && !chunk.empty()) deliver();
    } else {
        responseText_.AppendBytes(text.data(), static_cast<int32_t>(text.size()));
    }
    return 0;
}

} // namespace vt
