/*
 * Turns a request path into a file name below the root and fetches that file. get hands the path
 * to folderFilePath, answers BadRequest itself when the name comes back empty, and otherwise
 * leaves the outcome to readFolderFile.
 */
#include "platform/folder_path.h"

#include "platform/folder_connection.h"

namespace vt::platform {

std::string folderFilePath(const std::string& root, std::string_view path) {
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
        // Root "/feed" with path "/a//./b" gives "/feed/a/b".
        if (step.empty() || step == ".") continue;
        // The whole step is compared, so a name such as "..a" is still accepted.
        if (step == "..") return {};
        if (!first) joined += '/';
        joined += step;
        first = false;
    }
    // Without a step, joined would name the root folder itself, so "" and "/" yield an empty name.
    return first ? std::string() : joined;
}

FolderConnection::FolderConnection(std::string root) : root_(std::move(root)) {}

HttpResult FolderConnection::get(std::string_view path, const HttpBodySink& onBody) {
    const std::string file = folderFilePath(root_, path);
    if (file.empty()) {
        HttpResult result;
        result.failure = HttpFailure::BadRequest;
        result.reason = "the path " + std::string(path) + " leads out of the feed folder " + root_;
        return result;
    }
    return readFolderFile(file, onBody);
}

}  // namespace vt::platform
