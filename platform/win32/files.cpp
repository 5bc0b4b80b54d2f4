// Files on the Win32 API: UTF-8 paths turned to UTF-16, either separator, binary bytes.
// Files open with FILE_SHARE_DELETE so that the atomic save can rename over a file that a
// reader holds open, as it can on POSIX.
#include "platform/files_common.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/win32/text_utf16.h"

namespace vt::platform {
namespace {

// A NUL inside the path would end the c_str() given to Win32 early and so name a different file.
bool usablePath(const std::string& path) { return !path.empty() && path.find('\0') == std::string::npos; }

bool isSeparator(char c) { return c == '/' || c == '\\'; }

std::wstring widePath(const std::string& path) { return win32::toUtf16(path); }

// An unusable path gives the same value as a missing file, so fileExists and folderExists both
// answer false for it.
DWORD attributesOf(const std::string& path) {
    if (!usablePath(path)) return INVALID_FILE_ATTRIBUTES;
    return ::GetFileAttributesW(widePath(path).c_str());
}

// The descriptor still owns the handle returned here: it is closed through _close, not
// CloseHandle.
HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// ReadFile and WriteFile move at most 4 GiB a call; larger counts go in steps.
std::int64_t readFully(HANDLE h, void* buffer, std::size_t count) {
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    // The loop ends at count or at the end of the file, so a result below count is no error in
    // itself. A failure after some bytes returns those bytes; -1 means that nothing was read.
    while (done < count) {
        // Steps of at most 1 GiB fit a DWORD: a count of 2.5 GiB goes as 1, 1 and 0.5 GiB.
        const DWORD step = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
        DWORD got = 0;
        if (!::ReadFile(h, out + done, step, &got, nullptr))
            return done > 0 ? static_cast<std::int64_t>(done) : -1;
        if (got == 0) break;
        done += got;
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t writeFully(HANDLE h, const void* bytes, std::size_t count) {
    const auto* in = static_cast<const char*>(bytes);
    std::size_t done = 0;
    while (done < count) {
        const DWORD step = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
        DWORD put = 0;
        // A successful call that wrote nothing counts as a failure too, otherwise the loop would
        // never end.
        if (!::WriteFile(h, in + done, step, &put, nullptr) || put == 0)
            return done > 0 ? static_cast<std::int64_t>(done) : -1;
        done += put;
    }
    return static_cast<std::int64_t>(done);
}

// Moves the handle's file pointer and, on request, reports where it landed. A distance of 0 from
// FILE_CURRENT moves nothing, which is how position() reads the pointer.
bool seekTo(HANDLE h, std::int64_t offset, DWORD from = FILE_BEGIN, std::int64_t* now = nullptr) {
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER at;
    if (!::SetFilePointerEx(h, distance, &at, from)) return false;
    if (now) *now = at.QuadPart;
    return true;
}

}  // namespace

// Each failure returns a default File. Write empties an existing file, while Append keeps it and
// moves to its end once, here; a later seek() or writeAt() moves the pointer away from the end
// again.
File File::open(const std::string& path, FileMode mode) {
    if (!usablePath(path)) return File();
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    switch (mode) {
        case FileMode::Read: break;
        case FileMode::Write: access = GENERIC_WRITE; disposition = CREATE_ALWAYS; break;
        case FileMode::Append: access = GENERIC_WRITE; disposition = OPEN_ALWAYS; break;
    }
    HANDLE h = ::CreateFileW(widePath(path).c_str(), access, kShareAll, nullptr, disposition,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return File();
    // Only disk files are accepted: a name that opens a device or a pipe is closed again and
    // refused.
    if (::GetFileType(h) != FILE_TYPE_DISK || (mode == FileMode::Append && !seekTo(h, 0, FILE_END))) {
        ::CloseHandle(h);
        return File();
    }
    // From here the descriptor owns the handle, so CloseHandle is right only when this call fails.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), mode == FileMode::Read ? _O_RDONLY | _O_BINARY
                                                                                        : _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(h);
        return File();
    }
    return File(fd);
}

void File::close() {
    if (fd_ >= 0) {
        ::_close(fd_);
        // Resetting the descriptor makes a second close() do nothing and the other methods report
        // failure.
        fd_ = -1;
    }
}

// The seek and the read are two steps on the handle's single file pointer. The call therefore
// moves position(), and calls on the same File must not overlap.
std::int64_t File::readAt(std::int64_t offset, void* buffer, std::size_t count) {
    if (fd_ < 0 || offset < 0 || (count > 0 && buffer == nullptr)) return -1;
    if (!seekTo(handleOf(fd_), offset)) return -1;
    return readFully(handleOf(fd_), buffer, count);
}

std::int64_t File::writeAt(std::int64_t offset, const void* bytes, std::size_t count) {
    if (fd_ < 0 || offset < 0 || (count > 0 && bytes == nullptr)) return -1;
    if (!seekTo(handleOf(fd_), offset)) return -1;
    return writeFully(handleOf(fd_), bytes, count);
}

// Writes at the current pointer, so it continues wherever the last read, write or seek left off.
std::int64_t File::write(const void* bytes, std::size_t count) {
    if (fd_ < 0 || (count > 0 && bytes == nullptr)) return -1;
    return writeFully(handleOf(fd_), bytes, count);
}

std::int64_t File::size() const {
    LARGE_INTEGER size;
    if (fd_ < 0 || !::GetFileSizeEx(handleOf(fd_), &size)) return -1;
    return size.QuadPart;
}

std::int64_t File::position() const {
    std::int64_t now = -1;
    if (fd_ < 0 || !seekTo(handleOf(fd_), 0, FILE_CURRENT, &now)) return -1;
    return now;
}

bool File::seek(std::int64_t offset) { return fd_ >= 0 && offset >= 0 && seekTo(handleOf(fd_), offset); }

bool File::flushToDisk() { return fd_ >= 0 && ::FlushFileBuffers(handleOf(fd_)); }

bool createFolder(const std::string& path) {
    if (!usablePath(path)) return false;
    if (::CreateDirectoryW(widePath(path).c_str(), nullptr)) return true;
    // A folder that is already there counts as success; a file of that name does not.
    return ::GetLastError() == ERROR_ALREADY_EXISTS && folderExists(path);
}

// Creates each prefix of the path in turn. "C:/a/b" gives "C:", which is skipped, then "C:/a",
// then "C:/a/b". Single failures are ignored because existing folders fail as a matter of course;
// the check at the end decides the result.
bool createFolders(const std::string& path, unsigned /*mode: Windows folders inherit their parent's rights*/) {
    if (!usablePath(path)) return false;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 passes over a leading separator, so "/a" is tried as a whole and
        // not as an empty prefix.
        pos = path.find_first_of("/\\", pos + 1);
        const std::string prefix = path.substr(0, pos);
        if (isSeparator(prefix.back()) || (prefix.size() == 2 && prefix[1] == ':')) continue;  // root or drive
        ::CreateDirectoryW(widePath(prefix).c_str(), nullptr);
    }
    return folderExists(path);
}

// Examples: "a.txt" gives ".", "/a" gives "/", and "x/y/z" gives "x/y".
std::string folderOfPath(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    // The separator stays, since "C:" alone means the current folder of that drive and not its
    // root.
    if (slash == 2 && path[1] == ':') return path.substr(0, 3);  // "C:/name"
    return path.substr(0, slash);
}

bool fileExists(const std::string& path) {
    const DWORD a = attributesOf(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool folderExists(const std::string& path) {
    const DWORD a = attributesOf(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool listFolder(const std::string& path, std::vector<FolderEntry>& entries) {
    entries.clear();
    if (!usablePath(path) || !folderExists(path)) return false;
    const std::string base = isSeparator(path.back()) ? path : path + "/";
    WIN32_FIND_DATAW found;
    HANDLE h = ::FindFirstFileW(widePath(base + "*").c_str(), &found);
    // Finding no match in a folder known to exist means that it is empty, which is a success with
    // no entries.
    if (h == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        std::string name = win32::toUtf8(found.cFileName);
        if (name == "." || name == "..") continue;
        FolderEntry entry;
        entry.name = std::move(name);
        entry.isFolder = folderExists(base + entry.name);  // follows a junction or link
        entries.push_back(std::move(entry));
    } while (::FindNextFileW(h, &found));
    ::FindClose(h);
    // Sorted by the bytes of the UTF-8 names, so the order does not depend on the file system or
    // the locale; "B" comes before "a".
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return true;
}

namespace {

// A process that cannot be opened is taken as ended, unless access was denied.
bool processRuns(DWORD pid) {
    HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!h) return ::GetLastError() == ERROR_ACCESS_DENIED;  // someone else's: alive
    DWORD code = 0;
    const bool alive = ::GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
    ::CloseHandle(h);
    return alive;
}

// Puts from in the place of to. A reader holding to open (with share-delete, as every File
// does) keeps its bytes: Windows 10 replaces such a file in one step with POSIX semantics;
// where that is missing the held file is renamed aside first and deleted once its readers close.
// Windows 10's rename class and flags, which mingw's headers only declare for later targets;
// an older system refuses the class and the fallbacks below run.
const auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
const DWORD kRenameReplaceIfExists = 0x1;
const DWORD kRenamePosixSemantics = 0x2;

// Tries three ways in turn: the POSIX-style rename, a plain replacing move, and moving the old
// file aside. A failure of the first two only leads on to the next.
bool replaceFile(const std::string& from, const std::string& to) {
    const std::wstring target = widePath(to);
    wchar_t full[32768];
    // The rename below has no root folder, so it needs a full path. On success the length leaves
    // out the terminator; 0 or a value of 32768 and more means there is no usable name, and the
    // first way is skipped.
    const DWORD length = ::GetFullPathNameW(target.c_str(), 32768, full, nullptr);
    HANDLE h = ::CreateFileW(widePath(from).c_str(), DELETE | SYNCHRONIZE, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE && length > 0 && length < 32768) {
        // The name follows the structure's header in one block. The structure already has room for
        // one character, so the zeroed buffer also leaves a terminator.
        std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + length * sizeof(wchar_t));
        auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
        const DWORD flags = kRenameReplaceIfExists | kRenamePosixSemantics;  // a union with ReplaceIfExists
        std::memcpy(buffer.data(), &flags, sizeof flags);
        info->RootDirectory = nullptr;
        // Counted in bytes without the terminator: a name of 10 characters gives 20.
        info->FileNameLength = length * sizeof(wchar_t);
        std::copy(full, full + length, info->FileName);
        const bool renamed = ::SetFileInformationByHandle(h, kFileRenameInfoEx, info, static_cast<DWORD>(buffer.size()));
        ::CloseHandle(h);
        if (renamed) return true;
    } else if (h != INVALID_HANDLE_VALUE) {
        ::CloseHandle(h);
    }
    if (::MoveFileExW(widePath(from).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    // With no target in the way, moving one aside cannot help, so the failure is final.
    if (::GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    // Process id and counter keep aside names apart between processes and between calls, as in
    // "name.old-1234-0".
    static std::atomic<unsigned> asideCounter{0};
    const std::wstring aside = target + L".old-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                               std::to_wstring(asideCounter++);
    if (!::MoveFileExW(target.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) return false;
    // If the new file cannot take the name, the old one is moved back under it.
    if (!::MoveFileExW(widePath(from).c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        ::MoveFileExW(aside.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
        return false;
    }
    ::DeleteFileW(aside.c_str());
    return true;
}

}  // namespace

bool removeFile(const std::string& path) {
    if (!usablePath(path) || !::DeleteFileW(widePath(path).c_str())) return false;
    noteDiskStep("removed", path);
    return true;
}

int removeStaleTemporaryFiles(const std::string& folder, const std::string& leafName) {
    std::vector<FolderEntry> entries;
    // listFolder refuses an empty path, so folder has a last character when it is looked at below.
    if (leafName.empty() || !listFolder(folder, entries)) return 0;
    const std::string prefix = temporaryFilePrefix(leafName);
    const std::string base = isSeparator(folder.back()) ? folder : folder + "/";
    int removed = 0;
    for (const FolderEntry& entry : entries) {
        if (entry.isFolder) continue;
        const DWORD pid = static_cast<DWORD>(temporaryFileWriter(entry.name, prefix));
        // Files of a living writer, this process included, may belong to a save still under way.
        // An id of 0 names no writer, so that file is left alone.
        if (pid == 0 || pid == ::GetCurrentProcessId() || processRuns(pid)) continue;
        // A file that cannot be deleted is only left out of the count; the others are still tried.
        if (::DeleteFileW(widePath(base + entry.name).c_str())) ++removed;
    }
    return removed;
}

// Windows removes only an empty folder this way, so the contents must be gone first.
bool removeFolder(const std::string& path) {
    return usablePath(path) && ::RemoveDirectoryW(widePath(path).c_str());
}

// An existing file at the new path is replaced, not reported as an error.
bool renamePath(const std::string& from, const std::string& to) {
    return usablePath(from) && usablePath(to) && replaceFile(from, to);
}

bool readWholeFile(const std::string& path, std::string& content, std::size_t limit) {
    const File file = File::open(path, FileMode::Read);
    // Reads go on from the file pointer, which a fresh open leaves at the start. readFully is
    // called directly because readAt is not const and file is.
    return readAllOfFile(file, content, limit, [&](char* into, std::size_t n) { return readFully(handleOf(file.descriptor()), into, n); });
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, unsigned /*mode*/) {
    // A path ending in a separator has no leaf name to build the temporary name from.
    if (!usablePath(path) || isSeparator(path.back())) return false;
    const DWORD existing = attributesOf(path);
    const bool replacing = existing != INVALID_FILE_ATTRIBUTES;
    if (replacing && (existing & FILE_ATTRIBUTE_DIRECTORY)) return false;
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = path.find_last_of("/\\");
    // The temporary file goes in the target's own folder, so the rename stays on one volume.
    // "C:/data/feed.xml" splits into "C:/data" and "feed.xml"; for "/name" the folder is empty and
    // the "/" added below restores the root.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string prefix = temporaryFilePrefix(path.substr(slash == std::string::npos ? 0 : slash + 1));
    std::string temp;
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
        // The process id in the name is what removeStaleTemporaryFiles later uses to tell whether
        // the writer still runs.
        temp = folder + "/" + prefix + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(counter++);
        // CREATE_NEW never opens an existing file, so a name already taken just leads to the next
        // counter value. Other errors end the save at once, as a new name would not cure them.
        h = ::CreateFileW(widePath(temp).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    if (h == INVALID_HANDLE_VALUE) return false;
    noteDiskStep("temporary file made", path);
    // A partial write returns fewer bytes and fails here; empty content passes as 0 equals 0.
    bool ok = writeFully(h, bytes.data(), bytes.size()) == static_cast<std::int64_t>(bytes.size());
    // The data must be on disk before the rename, or a crash could leave the final name on
    // incomplete bytes.
    ok = ok && ::FlushFileBuffers(h);
    // CloseHandle stands first so that it runs even when an earlier step failed.
    ok = ::CloseHandle(h) && ok;
    if (ok) noteDiskStep("temporary file written", path);
    ok = ok && replaceFile(temp, path);
    if (!ok) {
        ::DeleteFileW(widePath(temp).c_str());
        return false;
    }
    noteDiskStep("renamed", path);
    return true;
}

}  // namespace vt::platform
