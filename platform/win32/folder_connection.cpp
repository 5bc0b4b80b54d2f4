// A local feed folder on Windows: the same steps as on POSIX, the file read through the
// platform's File (UTF-16 path, shared for reading while another program replaces it).
#include "platform/folder_connection.h"

#include <vector>

#include "platform/files.h"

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
    File opened = File::open(file, FileMode::Read);
    if (!opened.isOpen()) {
        result.status = 404;
        result.reason = file + ": " + (folderExists(file) ? "Is a directory" : fileExists(file) ? "Permission denied"
                                                                                                : "No such file or directory");
        return result;
    }
    result.status = 200;
    std::vector<char> piece(kHttpPieceSize);
    for (std::int64_t at = 0;;) {
        const std::int64_t n = opened.readAt(at, piece.data(), piece.size());
        if (n < 0) {
            result.bodyCut = true;
            result.reason = file + ": the read failed";
            break;
        }
        if (n == 0) break;
        at += n;
        result.bodyBytes += static_cast<size_t>(n);
        if (onBody && !onBody(piece.data(), static_cast<size_t>(n))) {
            result.stopped = true;
            break;
        }
    }
    return result;
}

}  // namespace vt::platform
