#pragma once
// HttpConnection's portable half, shared by the libcurl and the WinHTTP transports: the host
// check, the redirect rules and the failure texts. The transports keep only the request.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/http.h"

namespace vt::platform {

// What a connection is told before its requests, the same for both transports; each
// transport's HttpConnection::State holds it.
struct HttpSettings {
    std::string host;
    int port = 80;
    std::string agent;
    long connectMs = 10000;
    long stallSeconds = 30;
    long stallSpeed = kHttpStallBytesPerSecond;
};

// The settings inside a transport's state, so that the setters can be shared.
HttpSettings& httpSettingsOf(HttpConnection::State& state);

// The host as it goes into the URL, or empty when it could smuggle in anything else
// (a user name, a path, another port).
std::string httpUrlHost(const std::string& host);

// ASCII letters made small, for header names and URL schemes.
std::string httpLowerCase(std::string text);

// One request to "host:port/target": result filled in, the response's Location (empty without one).
using HttpPerform = std::function<void(const std::string& address, HttpResult& result, std::string& location)>;

// get()'s rules: the host and port checked, the path made a request target, and redirects
// followed while they stay on the server. ready: the transport could be set up.
HttpResult httpGetFollowingRedirects(const std::string& host, int port, std::string_view path, bool ready,
                                     const HttpPerform& perform);

// "the transfer stalled: under S bytes a second for T s".
std::string httpStallText(long bytesPerSecond, long seconds);
// "after N[ of M] bytes", M when the length was announced (not negative).
std::string httpReceivedText(std::size_t bodyBytes, long long announced);

}  // namespace vt::platform
