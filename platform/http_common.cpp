/*
 * Holds the parts of the HTTP client that do not depend on the transport: checking the host,
 * encoding the path, storing the settings and following redirects. The redirect loop builds the
 * address and calls the given perform function for each hop, then decides from status and Location
 * whether to go on. Every target, the first as well as a redirected one, passes through
 * requestTarget before it is sent. A redirect is followed only while it stays on the same host and
 * port, so the transport must not follow any by itself.
 */
#include "platform/http_common.h"

#include <algorithm>

namespace vt::platform {
namespace {

// The host is pasted into a URL, so characters such as '/', '@' and ':' that would change its
// meaning are left out.
bool hostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

// Hex digits and colons, plus the dot for addresses that end in IPv4 form. A zone suffix with '%'
// is not accepted.
bool addressChar(char c) {
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' || c == '.';
}

// Other 3xx codes, such as 300 and 304, are returned to the caller as they are.
bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The request target of a redirect that stays on http://host:port; empty when it leaves it.
std::string sameServerTarget(const std::string& location, const std::string& host, int port) {
    const std::string scheme = "http://";
    if (httpLowerCase(location.substr(0, scheme.size())) != scheme) return std::string();
    const std::string rest = location.substr(scheme.size());
    // The authority ends at the first of these characters, or takes up the whole rest when there
    // is none, in which case the target is "/".
    const std::size_t slash = rest.find_first_of("/?#");
    const std::string authority = httpLowerCase(rest.substr(0, slash));
    const std::string target = slash == std::string::npos ? "/" : rest.substr(slash);
    if (target.front() != '/') return std::string();
    const std::string origin = httpLowerCase(host);
    if (authority == origin + ":" + std::to_string(port) || (port == 80 && authority == origin)) return target;
    return std::string();
}

// A Location relative to the request target, made absolute on the server.
std::string resolveLocation(const std::string& location, const std::string& target) {
    // Needs a non-empty location, which the redirect loop has checked. Absolute addresses and
    // those starting with '/' pass unchanged.
    if (location.find("://") != std::string::npos || location.front() == '/') return location;
    // The query goes first, so that a slash inside it is not taken for part of the path. With
    // target "/a/b?x=1/2", the location "c" becomes "/a/c".
    const std::string base = target.substr(0, target.find('?'));
    return base.substr(0, base.rfind('/') + 1) + location;
}

}  // namespace

// Changes ASCII letters only, whatever the locale, so bytes of other encodings stay as they are.
std::string httpLowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Returns the host in the form a URL needs, or an empty string when it cannot be used. Brackets
// are taken off first and put back for IPv6, so "::1" and "[::1]" both give "[::1]".
std::string httpUrlHost(const std::string& host) {
    std::string bare = host;
    if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
    if (bare.empty()) return std::string();
    // One colon alone would be a port, as in "srv:80"; that goes on to the name check and is
    // refused there.
    if (std::count(bare.begin(), bare.end(), ':') >= 2) {  // an IPv6 address
        if (!std::all_of(bare.begin(), bare.end(), addressChar)) return std::string();
        return "[" + bare + "]";
    }
    if (!std::all_of(bare.begin(), bare.end(), hostChar)) return std::string();
    return bare;
}

void HttpConnection::setUserAgent(std::string agent) { httpSettingsOf(*state_).agent = std::move(agent); }

void HttpConnection::setConnectTimeout(int milliseconds) {
    // At least 1, because libcurl reads 0 as a request for its own default time-out.
    httpSettingsOf(*state_).connectMs = std::max(1, milliseconds);
}

void HttpConnection::setStallTimeout(int milliseconds) {
    // Rounds up to whole seconds: 1500 gives 2. The minimum of 1 matters because libcurl takes 0
    // as no stall check.
    httpSettingsOf(*state_).stallSeconds = std::max(1L, (static_cast<long>(milliseconds) + 999) / 1000);
}

void HttpConnection::setStallSpeed(int bytesPerSecond) {
    httpSettingsOf(*state_).stallSpeed = std::max(1, bytesPerSecond);
}

// '%' is passed through, so a path that is already encoded is not encoded twice. "a b" becomes
// "/a%20b".
std::string HttpConnection::requestTarget(std::string_view path) {
    static const char digits[] = "0123456789ABCDEF";
    std::string target;
    if (path.empty() || path.front() != '/') target += '/';
    for (char ch : path) {
        // Made unsigned so that bytes from 0x80 up compare as large values and give valid digit
        // indexes: 0xE9 becomes "%E9".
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

// Refuses an unusable host or port before anything is sent, then loops until a response is final.
// A redirect that is not followed comes back with its 3xx status, failure None and a reason.
HttpResult httpGetFollowingRedirects(const std::string& rawHost, int port, std::string_view path, bool ready,
                                     const HttpPerform& perform) {
    HttpResult result;
    const std::string host = httpUrlHost(rawHost);
    if (host.empty() || port < 1 || port > 65535) {
        result.failure = HttpFailure::BadRequest;
        result.reason = "the host \"" + rawHost + "\" or port " + std::to_string(port) + " is not usable";
        return result;
    }
    if (!ready) {
        result.failure = HttpFailure::CouldNotConnect;
        result.reason = "the HTTP transport could not be set up";
        return result;
    }
    const std::string server = host + ":" + std::to_string(port);
    std::string target = HttpConnection::requestTarget(path);
    for (int redirects = 0;; ++redirects) {
        // Each hop starts from an empty result, so the caller sees only the last one.
        result = HttpResult();
        std::string location;
        perform(server + target, result, location);
        if (result.failure != HttpFailure::None || !isRedirect(result.status)) return result;
        if (location.empty()) {
            result.reason = "a redirect without a Location";
            return result;
        }
        // Counts the redirects already followed: with a limit of 5, up to six requests are sent,
        // and a redirect in the sixth response is reported.
        if (redirects == kHttpMaxRedirects) {
            result.reason = "more than " + std::to_string(kHttpMaxRedirects) + " redirects, the last to " + location;
            return result;
        }
        location = resolveLocation(location, target);
        // "//host/path" names a server too.
        if (location.rfind("//", 0) == 0) location = "http:" + location;
        // After the steps above, a leading '/' can only mean a path on this server; anything else
        // has to prove that it names the same one.
        const std::string next = location.front() == '/' ? location : sameServerTarget(location, host, port);
        if (next.empty()) {
            result.reason = "a redirect to " + location + " was not followed: it leaves http://" + server;
            return result;
        }
        // Sent as any path is: no blank or control byte can end the request line.
        target = HttpConnection::requestTarget(next.substr(0, next.find('#')));
    }
}

std::string httpStallText(long bytesPerSecond, long seconds) {
    return "the transfer stalled: under " + std::to_string(bytesPerSecond) + " bytes a second for " +
           std::to_string(seconds) + " s";
}

// A negative length means that none was announced: 500 and -1 give "after 500 bytes", 500 and 1000
// give "after 500 of 1000 bytes".
std::string httpReceivedText(std::size_t bodyBytes, long long announced) {
    std::string received = "after " + std::to_string(bodyBytes);
    if (announced >= 0) received += " of " + std::to_string(announced);
    received += " bytes";
    return received;
}

}  // namespace vt::platform
