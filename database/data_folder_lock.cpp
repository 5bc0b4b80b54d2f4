/*
 * Takes an exclusive flock on the directory's own descriptor and keeps that descriptor open for as
 * long as the lock is held. Failure leaves fd_ at -1 and a reason in error_.
 */
#include "database/data_folder_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

namespace vt {

DataFolderLock::DataFolderLock(const std::string& folder, int waitMs) {
    const std::string path = folder.empty() ? "." : folder;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error_ = "cannot open the data folder " + path;
        return;
    }
    // Polled rather than blocking, so a writer that hangs costs a message, not the program.
    for (int waited = 0;; waited += 10) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return;
        }
        // An interrupted call is tried again like a busy lock. A waitMs of 0 tries just once.
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= waitMs) break;
        const timespec pause{0, 10 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    ::close(fd);
    error_ = "another program is writing in the data folder " + path;
}

DataFolderLock::~DataFolderLock() {
    // Closing the descriptor releases the lock.
    if (fd_ >= 0) ::close(fd_);
}

} // namespace vt
