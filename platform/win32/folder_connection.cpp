// A local feed folder's file on Windows, read through the platform's File (UTF-16 path, shared
// for reading while another program replaces it).
#include "platform/folder_path.h"

#include <vector>

#include "platform/files.h"

namespace vt::platform {

HttpResult readFolderFile(const std::string& file, const HttpBodySink& onBody) {
    HttpResult result;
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
