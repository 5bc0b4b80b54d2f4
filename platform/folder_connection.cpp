#include "platform/folder_connection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace vt::platform {
namespace {

// The path's steps joined below the root; empty when a step would climb out of it.
std::string filePath(const std::string& root, std::string_view path) {
    if (path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos) return {};
    std::string joined = root;
    if (joined.empty() || joined.back() != '/') joined += '/';
    size_t at = 0;
    bool first = true;
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view step = path.substr(at, end - at);
        at = end + 1;
        if (step.empty() || step == ".") continue;
        if (step == "..") return {};
        if (!first) joined += '/';
        joined += step;
        first = false;
    }
    return first ? std::string() : joined;
}

}  // namespace

FolderConnection::FolderConnection(std::string root) : root_(std::move(root)) {}

HttpResult FolderConnection::get(std::string_view path, const HttpBodySink& onBody) {
    HttpResult result;
    const std::string file = filePath(root_, path);
    if (file.empty()) {
        result.failure = HttpFailure::BadRequest;
        result.reason = "the path " + std::string(path) + " leads out of the feed folder " + root_;
        return result;
    }
    // O_NONBLOCK so a FIFO left in the folder cannot hold the start.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = fd < 0 ? errno : (S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
        if (fd >= 0) ::close(fd);
        result.status = 404;
        result.reason = file + ": " + (error == EINVAL ? "not a plain file" : std::strerror(error));
        return result;
    }
    result.status = 200;
    std::vector<char> piece(kHttpPieceSize);
    for (;;) {
        const ssize_t n = ::read(fd, piece.data(), piece.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.bodyCut = true;
            result.reason = file + ": " + std::strerror(errno);
            break;
        }
        if (n == 0) break;
        result.bodyBytes += static_cast<size_t>(n);
        if (onBody && !onBody(piece.data(), static_cast<size_t>(n))) {
            result.stopped = true;
            break;
        }
    }
    ::close(fd);
    return result;
}

}  // namespace vt::platform
