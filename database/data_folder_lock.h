#pragma once
// One writer at a time in a data folder: the program and the tools hold this lock on the
// folder itself (flock on the directory, so no file of its own appears in it) while they
// write History.bin, its pending date and its recorded date, and while they tidy the folder
// at start. Readers need no lock: History.bin is only ever replaced by a rename.
#include <string>

namespace vt {

class DataFolderLock {
public:
    // How long a writer waits for another to finish before giving up.
    static constexpr int kDefaultWaitMs = 20000;

    // Waits up to waitMs for the lock; held() tells whether it was had.
    explicit DataFolderLock(const std::string& folder, int waitMs = kDefaultWaitMs);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Why the lock was not had; empty when it was.
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

} // namespace vt
