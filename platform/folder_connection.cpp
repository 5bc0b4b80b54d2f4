/*
 * Serves one file from disk in the shape of an HTTP answer. The file is opened first and its type
 * checked on the open descriptor, then its bytes go to the sink piece by piece until the end, a
 * read error or a refusal by the sink.
 */
#include "platform/folder_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace vt::platform {

HttpResult readFolderFile(const std::string& file, const HttpBodySink& onBody) {
    HttpResult result;
    // O_NONBLOCK so a FIFO left in the folder cannot hold the start.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // errno is saved before close can overwrite it.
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
            // The status stays 200 because pieces may already have been delivered; bodyCut marks
            // the body as incomplete.
            result.bodyCut = true;
            result.reason = file + ": " + std::strerror(errno);
            break;
        }
        if (n == 0) break;
        // Counted before the sink is asked, so a refused piece is included.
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
