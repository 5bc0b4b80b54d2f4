#pragma once
// Files and folders: the handful of primitives the streams, file locations and the registry
// store are built on. Paths are native 8-bit paths with "/" separators. A path holding a zero
// byte is refused (it would silently name a different file).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vt::platform {

enum class FileMode {
    Read,    // existing file, read only
    Write,   // created, or truncated when it exists
    Append,  // created when missing, content kept, position at the end
};

// An open file. Move-only; closes itself when destroyed. Offsets are 64-bit.
// Append mode does not use O_APPEND, so writeAt still lands where it is told.
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // A closed File when the path cannot be opened in that mode.
    static File open(const std::string& path, FileMode mode);

    bool isOpen() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    void close();

    // Moves to offset and reads up to count bytes (fewer only at the end of the file).
    // Returns the bytes read, -1 on failure; the position ends after the bytes read.
    std::int64_t readAt(std::int64_t offset, void* buffer, std::size_t count);
    // Moves to offset and writes; returns the bytes written (count unless the disk failed), -1 on failure.
    std::int64_t writeAt(std::int64_t offset, const void* bytes, std::size_t count);
    // Writes at the current position and advances it.
    std::int64_t write(const void* bytes, std::size_t count);

    std::int64_t size() const;      // -1 on failure
    std::int64_t position() const;  // -1 on failure
    bool seek(std::int64_t offset); // from the start
    bool flushToDisk();             // fsync

private:
    explicit File(int fd) : fd_(fd) {}
    int fd_ = -1;
};

struct FolderEntry {
    std::string name;
    bool isFolder = false;  // symbolic links are followed
};

// Creates one folder (mode 0777 less the umask). An existing folder is success; an existing
// file of that name is failure.
bool createFolder(const std::string& path);
// Creates every missing folder along the path (like mkdir -p), with the given mode.
bool createFolders(const std::string& path, unsigned mode = 0777);

// The folder part of a path: "." when it has no "/", "/" for a name at the root.
std::string folderOfPath(const std::string& path);

bool fileExists(const std::string& path);    // a regular file (links followed)
bool folderExists(const std::string& path);  // a folder (links followed)

// The entries of a folder without "." and "..", sorted by name (bytewise). False when the
// folder cannot be read.
bool listFolder(const std::string& path, std::vector<FolderEntry>& entries);

bool removeFile(const std::string& path);    // a file or link
bool removeFolder(const std::string& path);  // an empty folder
// Renames, replacing an existing target atomically.
bool renamePath(const std::string& from, const std::string& to);

// Reads a whole regular file. False when it is missing or unreadable.
// At most limit + 1 bytes are read: a longer file shows as content.size() > limit, without the
// whole of it in memory.
bool readWholeFile(const std::string& path, std::string& content, std::size_t limit = SIZE_MAX - 1);

// Replaces the file with the bytes in one step: they go to a new file in the same folder,
// which is synced and renamed over the old one, then the folder is synced. On failure the
// old file is left whole and the temporary file removed. A new file gets the given mode, a
// replaced one keeps its own. A link is followed and stays; a path naming anything but a
// regular file (a folder, device, pipe or socket) or a link to nothing is refused.
bool writeFileAtomically(const std::string& path, std::string_view bytes, unsigned mode = 0666);

// Where a kill can fall: tests that kill a process between any two changes to the disk set a
// hook that is called after each step of writeFileAtomically (temporary file made, written
// and synced, renamed) and after removeFile. Null, the default, does nothing.
using DiskStepHook = void (*)(const char* step, const std::string& path);
void setDiskStepHook(DiskStepHook hook);

// Removes the temporary files writeFileAtomically left beside leafName in folder when the
// process that made them no longer runs (a killed save); those of running processes stay.
// Returns how many were removed.
int removeStaleTemporaryFiles(const std::string& folder, const std::string& leafName);

}  // namespace vt::platform
