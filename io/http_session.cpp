#include "io/http_session.h"

#include <algorithm>
#include <cstring>
#include <string>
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
        host = text.substr(0, close + 1);
        const std::string rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            portText = rest.substr(1);
            if (portText.empty()) return false;
        }
    } else {
        const size_t colon = text.find(':');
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
        if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), [](char c) {
                return c >= '0' && c <= '9';
            }))
            return false;
        port = std::stoi(portText);
        if (port < 1 || port > 65535) return false;
    }
    return true;
}

} // namespace

HttpSession::HttpSession(const FileLocation& location) {
    const TextString* scheme = location.scheme();
    if (scheme && scheme->EqualsNoCase("file")) {
        const std::string path(location.path().data(), static_cast<size_t>(location.path().length()));
        const size_t slash = path.rfind('/');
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

HttpSession::~HttpSession() = default;

void HttpSession::setTimeouts(int connectMs, int stallMs) {
    if (!connection_) return;
    connection_->setConnectTimeout(std::max(1, connectMs));
    connection_->setStallTimeout(std::max(1, stallMs));
}

int32_t HttpSession::get(const char* path, CommandTarget* listener) {
    failureReason_.clear();
    answered_ = false;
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
            const size_t take = std::min(count, static_cast<size_t>(kChunkSize) - chunk.size());
            chunk.insert(chunk.end(), bytes, bytes + take);
            bytes += take;
            count -= take;
            if (chunk.size() == static_cast<size_t>(kChunkSize) && !deliver()) return false;
        }
        return true;
    };

    const platform::HttpResult result =
        folder_ ? folder_->get(path ? path : "", sink) : connection_->get(path ? path : "", sink);
    failureReason_ = result.reason;
    if (result.failure != platform::HttpFailure::None) return -1;
    answered_ = true;

    responseText_.Clear();
    lastStatus_ = result.status;
    bodyCut_ = false;
    if (lastStatus_ != 200) return -1;
    if (result.bodyCut || textTooLong) {
        if (textTooLong) failureReason_ = "the text is larger than " + std::to_string(kMaxResponseText) + " bytes";
        bodyCut_ = true;
        return -1;
    }
    if (listener) {
        if (!stopRequested_ && !chunk.empty()) deliver();
    } else {
        responseText_.AppendBytes(text.data(), static_cast<int32_t>(text.size()));
    }
    return 0;
}

} // namespace vt
