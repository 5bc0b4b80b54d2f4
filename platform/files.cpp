#include "platform/files_common.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt::platform {
namespace {

bool usablePath(const std::string& path) {
    return !path.empty() && path.find('\0') == std::string::npos;
}

bool statPath(const std::string& path, struct stat& st) {
    return usablePath(path) && ::stat(path.c_str(), &st) == 0;
}

// Repeats a read or write (step moves up to n bytes at an offset into the buffer) until count
// bytes have moved or it reaches the end; interrupted calls are retried. The bytes moved, or -1
// when an error comes before any.
template <typename Step>
std::int64_t transferFully(std::size_t count, Step step) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = step(done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return done > 0 ? static_cast<std::int64_t>(done) : -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t readFully(int fd, void* buffer, std::size_t count) {
    auto* out = static_cast<char*>(buffer);
    return transferFully(count, [&](std::size_t at, std::size_t n) { return ::read(fd, out + at, n); });
}

std::int64_t writeFully(int fd, const void* bytes, std::size_t count) {
    const auto* in = static_cast<const char*>(bytes);
    return transferFully(count, [&](std::size_t at, std::size_t n) { return ::write(fd, in + at, n); });
}

void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // best effort: some file systems refuse fsync on folders
    ::close(fd);
}

}  // namespace

File File::open(const std::string& path, FileMode mode) {
    if (!usablePath(path)) return File();
    int flags = O_CLOEXEC;
    switch (mode) {
        // Opening a FIFO for reading would wait for a writer, for ever when there is none.
        // Opened without waiting, a FIFO nobody writes reads as empty.
        case FileMode::Read: flags |= O_RDONLY | O_NONBLOCK; break;
        case FileMode::Write: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
        case FileMode::Append: flags |= O_WRONLY | O_CREAT; break;
    }
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return File();
    // A folder opens for reading on POSIX; it is not a file to the callers.
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return File();
    }
    if (mode == FileMode::Read) {
        const int status = ::fcntl(fd, F_GETFL);
        if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
            ::close(fd);
            return File();
        }
    }
    if (mode == FileMode::Append && ::lseek(fd, 0, SEEK_END) < 0) {
        ::close(fd);
        return File();
    }
    return File(fd);
}

void File::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

std::int64_t File::readAt(std::int64_t offset, void* buffer, std::size_t count) {
    if (fd_ < 0 || offset < 0 || (count > 0 && buffer == nullptr)) return -1;
    if (::lseek(fd_, offset, SEEK_SET) < 0) return -1;
    return readFully(fd_, buffer, count);
}

std::int64_t File::writeAt(std::int64_t offset, const void* bytes, std::size_t count) {
    if (fd_ < 0 || offset < 0 || (count > 0 && bytes == nullptr)) return -1;
    if (::lseek(fd_, offset, SEEK_SET) < 0) return -1;
    return writeFully(fd_, bytes, count);
}

std::int64_t File::write(const void* bytes, std::size_t count) {
    if (fd_ < 0 || (count > 0 && bytes == nullptr)) return -1;
    return writeFully(fd_, bytes, count);
}

std::int64_t File::size() const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

std::int64_t File::position() const {
    if (fd_ < 0) return -1;
    return static_cast<std::int64_t>(::lseek(fd_, 0, SEEK_CUR));
}

bool File::seek(std::int64_t offset) {
    return fd_ >= 0 && offset >= 0 && ::lseek(fd_, offset, SEEK_SET) >= 0;
}

bool File::flushToDisk() { return fd_ >= 0 && ::fsync(fd_) == 0; }

bool createFolder(const std::string& path) {
    if (!usablePath(path)) return false;
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    return errno == EEXIST && folderExists(path);
}

bool createFolders(const std::string& path, unsigned mode) {
    if (!usablePath(path)) return false;
    // Failures along the way are seen in the final check (an existing folder fails mkdir too).
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        std::string prefix = path.substr(0, pos);
        if (prefix.back() == '/') continue;  // "//" in the path, or the root
        ::mkdir(prefix.c_str(), static_cast<mode_t>(mode));
    }
    return folderExists(path);
}

std::string folderOfPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool fileExists(const std::string& path) {
    struct stat st;
    return statPath(path, st) && S_ISREG(st.st_mode);
}

bool folderExists(const std::string& path) {
    struct stat st;
    return statPath(path, st) && S_ISDIR(st.st_mode);
}

bool listFolder(const std::string& path, std::vector<FolderEntry>& entries) {
    entries.clear();
    if (!usablePath(path)) return false;
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return false;
    const std::string base = path.back() == '/' ? path : path + "/";
    while (dirent* ent = ::readdir(dir)) {
        std::string name = ent->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry entry;
        entry.name = name;
        struct stat st;
        entry.isFolder = ::stat((base + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return true;
}

bool removeFile(const std::string& path) {
    if (!usablePath(path) || ::unlink(path.c_str()) != 0) return false;
    noteDiskStep("removed", path);
    return true;
}

int removeStaleTemporaryFiles(const std::string& folder, const std::string& leafName) {
    std::vector<FolderEntry> entries;
    if (leafName.empty() || !listFolder(folder, entries)) return 0;
    const std::string prefix = temporaryFilePrefix(leafName);
    const std::string base = folder.back() == '/' ? folder : folder + "/";
    int removed = 0;
    for (const FolderEntry& entry : entries) {
        if (entry.isFolder) continue;
        const long pid = temporaryFileWriter(entry.name, prefix);
        if (pid <= 0 || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        if (::unlink((base + entry.name).c_str()) == 0) ++removed;
    }
    return removed;
}

bool removeFolder(const std::string& path) { return usablePath(path) && ::rmdir(path.c_str()) == 0; }

bool renamePath(const std::string& from, const std::string& to) {
    return usablePath(from) && usablePath(to) && ::rename(from.c_str(), to.c_str()) == 0;
}

bool readWholeFile(const std::string& path, std::string& content, std::size_t limit) {
    const File file = File::open(path, FileMode::Read);
    return readAllOfFile(file, content, limit, [&](char* into, std::size_t n) { return readFully(file.descriptor(), into, n); });
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, unsigned mode) {
    if (!usablePath(path) || path.back() == '/') return false;
    // A link is followed, so that the file it names is replaced and the link stays.
    std::string target = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = ::realpath(path.c_str(), nullptr);
        if (!real) return false;  // a link to nothing: where it would lead is not ours to make
        target = real;
        std::free(real);
    }
    // A device, pipe, socket or folder is never replaced by a file of our own.
    const bool replacing = ::stat(target.c_str(), &st) == 0;
    if (replacing && !S_ISREG(st.st_mode)) return false;
    static std::atomic<unsigned> counter{0};
    // A hidden name beside the target, short enough for any leaf name.
    const std::string folder = folderOfPath(target);
    const std::string prefix = temporaryFilePrefix(target.substr(target.rfind('/') + 1));
    // A save killed between creating its file and renaming it leaves the name behind, and
    // process ids come round again: a name taken is no reason to fail, the next one is tried.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = (folder == "/" ? "" : folder) + "/" + prefix + std::to_string(::getpid()) + "-" +
               std::to_string(counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    noteDiskStep("temporary file made", target);
    // The replacement keeps the permissions the old file had.
    bool ok = !replacing || ::fchmod(fd, st.st_mode & 07777) == 0;
    ok = ok && writeFully(fd, bytes.data(), bytes.size()) == static_cast<std::int64_t>(bytes.size());
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) noteDiskStep("temporary file written", target);
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    syncFolder(folder);
    noteDiskStep("renamed", target);
    return true;
}

}  // namespace vt::platform
