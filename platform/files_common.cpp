/*
 * Holds the descriptor ownership, step hook, temporary names and whole-file reading that need no
 * knowledge of the system. temporaryFileWriter undoes the naming begun by temporaryFilePrefix, so
 * the two must change together. The hook is the one piece of state shared by the whole process.
 */
#include "platform/files_common.h"

#include <algorithm>
#include <atomic>

namespace vt::platform {
namespace {

std::atomic<DiskStepHook> diskStepHook{nullptr};

const char kTemporaryMark[] = ".tmp-";

}  // namespace

File::~File() { close(); }

File::File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
    // Moving a File onto itself would otherwise close the descriptor it is meant to keep.
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void setDiskStepHook(DiskStepHook hook) { diskStepHook.store(hook); }

void noteDiskStep(const char* step, const std::string& path) {
    // Loaded once, so the pointer tested is the one called even if another thread changes the hook
    // in between.
    if (DiskStepHook hook = diskStepHook.load()) hook(step, path);
}

std::string temporaryFilePrefix(const std::string& leaf) { return "." + leaf.substr(0, 64) + kTemporaryMark; }

long temporaryFileWriter(const std::string& name, const std::string& prefix) {
    if (name.compare(0, prefix.size(), prefix) != 0) return 0;
    const std::string rest = name.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    // With the prefix ".a.tmp-", ".a.tmp-4321-7" leaves "4321-7" and yields 4321. The first
    // non-digit must be the dash, and at most nine digits keep std::stol within a 32-bit long.
    if (dash == 0 || dash == std::string::npos || dash > 9 || rest.find_first_not_of("0123456789") != dash) return 0;
    return std::stol(rest.substr(0, dash));
}

bool readAllOfFile(const File& file, std::string& content, std::size_t limit,
                   const std::function<std::int64_t(char* into, std::size_t n)>& readNext) {
    content.clear();
    if (!file.isOpen()) return false;
    const std::int64_t size = file.size();
    if (size < 0) return false;
    // The size is a hint only: the file may grow or shrink while it is read.
    const std::size_t most = limit + 1;
    // The extra byte lets an unchanged file end in one short read: size 10 gives a buffer of 11,
    // and 10 bytes read stop the loop. The limit must be below SIZE_MAX, or adding one wraps to
    // zero.
    content.resize(std::min(static_cast<std::size_t>(size), limit) + 1);
    std::size_t got = 0;
    for (;;) {
        if (got == content.size()) {
            if (got >= most) break;
            content.resize(std::min(content.size() * 2, most));
        }
        const std::int64_t n = readNext(content.data() + got, content.size() - got);
        if (n < 0) {
            content.clear();
            return false;
        }
        got += static_cast<std::size_t>(n);
        if (got < content.size()) break;
    }
    content.resize(got);
    return true;
}

}  // namespace vt::platform
