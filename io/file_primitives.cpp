/*
 * Puts the platform's file calls behind 32-bit counts and offsets and plain failure values: null,
 * 0 or false. The positioned reads and writes advance an offset that the caller keeps, so a stream
 * can track its own place in the file.
 */
#include "io/file_primitives.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <utility>

#include "core/ref_ptr.h"
#include "io/file_location.h"

namespace vt {

FileHandle openFile(const FileLocation& location, bool forReading, bool append) {
    // The host is left out, so for a URL only the part after the host is used as the file's path.
    const auto native = AdoptRef(location.nativePath(true, false));
    const std::string path(native->data(), static_cast<size_t>(native->length()));
    const platform::FileMode mode = forReading ? platform::FileMode::Read
                                    : append   ? platform::FileMode::Append
                                               : platform::FileMode::Write;
    platform::File file = platform::File::open(path, mode);
    if (!file.isOpen()) return nullptr;
    return new platform::File(std::move(file));
}

void closeFile(FileHandle file) { delete file; }

int32_t readFileAt(FileHandle file, void* buffer, int32_t* offset, int32_t count) {
    if (!file || !buffer || !offset || count <= 0 || *offset < 0) return 0;
    const int64_t got = file->readAt(*offset, buffer, static_cast<size_t>(count));
    // End of file and a read error both return 0 and leave the offset where it was.
    if (got <= 0) return 0;
    *offset += static_cast<int32_t>(got);
    return static_cast<int32_t>(got);
}

int32_t writeFileAt(FileHandle file, const void* bytes, int32_t* offset, int32_t count) {
    if (!file || !bytes || count <= 0) return 0;
    int64_t done;
    if (offset) {
        if (*offset < 0) return 0;
        done = file->writeAt(*offset, bytes, static_cast<size_t>(count));
    } else {
        done = file->write(bytes, static_cast<size_t>(count));
    }
    if (done <= 0) return 0;
    // A 32-bit offset cannot pass its maximum; the rest of the file is out of reach anyway.
    if (offset) *offset = static_cast<int32_t>(std::min<int64_t>(int64_t{*offset} + done, INT32_MAX));
    return static_cast<int32_t>(done);
}

int32_t fileSize(FileHandle file) {
    if (!file) return 0;
    const int64_t size = file->size();
    if (size <= 0) return 0;
    // A file of 3000000000 bytes is reported as 2147483647.
    return static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
}

bool filePosition(FileHandle file, int32_t* position) {
    if (!file || !position) return false;
    const int64_t at = file->position();
    // Unlike a size, a position beyond 32 bits is refused, not cut, and the output stays
    // untouched.
    if (at < 0 || at > INT32_MAX) return false;
    *position = static_cast<int32_t>(at);
    return true;
}

bool seekFile(FileHandle file, int32_t offset) { return file && offset >= 0 && file->seek(offset); }

int16_t lastSystemError() {
    const int code = errno;
    // Ask right after the failing call, since later library calls may change errno. A code of 0 or
    // one too large for 16 bits becomes EIO.
    return static_cast<int16_t>(code > 0 && code <= SHRT_MAX ? code : EIO);
}

} // namespace vt
