// The image on disk: History.bin read whole and written back whole, and the list rebuild
// with its progress display.
#include <cstdlib>
#include <string_view>

#include <sys/stat.h>

#include "core/progress_sink.h"
#include "core/ref_ptr.h"
#include "database/data_folder_lock.h"
#include "database/pending_date.h"
#include "database/stock_database.h"
#include "io/app_settings.h"
#include "io/file_location.h"
#include "io/settings_store.h"
#include "platform/files.h"

namespace vt {

namespace {

constexpr const char* kHistoryFileName = "History.bin";
constexpr const char* kReloadedNotice =
    "History.bin was replaced by another program: its data was loaded and scored again instead";

#ifdef _WIN32
// Windows' stat keeps whole seconds; the size and the index checksum still tell a change.
int64_t modifiedNs(const struct stat& st) { return int64_t{st.st_mtime} * 1000000000; }
std::string folderOfTarget(const std::string& path) { return platform::folderOfPath(path); }
#else
int64_t modifiedNs(const struct stat& st) { return int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec; }

// Where a save's temporary files lie: beside the file a link leads to.
std::string folderOfTarget(const std::string& path) {
    // realpath fails when the file does not exist yet, and the folder of the path as given serves
    // instead. Its result is malloc'ed, hence the free.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        const std::string folder = platform::folderOfPath(real);
        std::free(real);
        return folder;
    }
    return platform::folderOfPath(path);
}
#endif

// The two files can leave temporaries in different folders: the history file's lie beside a link's
// target, the pending date's in the folder that holds the link. Callers hold the folder lock.
void removeLeftovers(const std::string& path) {
    const std::string folder = folderOfTarget(path);
    platform::removeStaleTemporaryFiles(folder, kHistoryFileName);
    platform::removeStaleTemporaryFiles(platform::folderOfPath(path), kPendingDateFileName);
}

} // namespace

std::string StockDatabase::historyPath() const {
    // No folder set means no file: an empty setting must not turn into "/History.bin".
    if (!settings_ || !*settings_->getText(kDatabaseFolderSetting, "")) return std::string();
    const auto location = AdoptRef(fileInDataFolder(*settings_, kDatabaseFolderSetting, kHistoryFileName));
    const auto path = AdoptRef(location->nativePath(true, false));
    // Copied by length into a string of its own, because the text object is released on return.
    return std::string(path->data(), static_cast<size_t>(path->length()));
}

bool StockDatabase::load() {
    const std::string path = historyPath();
    if (path.empty()) {
        lastError_ = "no data folder";
        return false;
    }
    return loadFile(path);
}

// Under the folder lock, first looks whether another program replaced the file since it was last
// read or written here. If so, that data is loaded and scored, and the result is what gets
// written, so the other program's data is not overwritten by an older image.
bool StockDatabase::save() {
    if (rescoring_) {
        lastError_ = "a save is under way";
        return false;
    }
    saveNotice_.clear();
    const std::string path = historyPath();
    if (path.empty()) {
        lastError_ = "no data folder";
        return false;
    }
    if (imageSize() <= 0) {
        lastError_ = "no image to save";
        return false;
    }
    DataFolderLock lock(platform::folderOfPath(path));
    if (!lock.held()) {
        lastError_ = "cannot write " + path + ": " + lock.error();
        return false;
    }
    // The remembered identity counts only for the path it was taken from; after a change of folder
    // there is nothing to compare with.
    if (rescore_ && disk_.known && disk_.path == path && diskFileChanged() && loadFile(path)) {
        // The scoring pass lets the screen breathe: a save asked for meanwhile must not wait on our lock.
        rescoring_ = true;
        // May call back into save or saveWithDate, which rescoring_ turns away: flock treats a
        // second descriptor as another holder, even within one process.
        rescore_();
        rescoring_ = false;
        saveNotice_ = kReloadedNotice;
    }
    return writeLocked(path);
}

// Saves the image and its date so that an interruption cannot pair the date with the wrong image.
// The pending record, with date, size and checksum, goes first, then the image, then the setting,
// and the record is removed last. After a stop in between, tidyDataFolder compares the record with
// the file: a match means the image arrived and the date may be committed, a mismatch means it did
// not.
bool StockDatabase::saveWithDate(const char* date) {
    if (rescoring_) {
        lastError_ = "a save is under way";
        return false;
    }
    saveNotice_.clear();
    const std::string path = historyPath();
    const int32_t size = imageSize();
    if (path.empty() || size <= 0) {
        lastError_ = path.empty() ? "no data folder" : "no image to save";
        return false;
    }
    const std::string folder = platform::folderOfPath(path);
    DataFolderLock lock(folder);
    if (!lock.held()) {
        lastError_ = "cannot write " + path + ": " + lock.error();
        return false;
    }
    const std::string pendingPath = folder + "/" + kPendingDateFileName;
    PendingDate pending;
    pending.date = date ? date : "";
    pending.size = size;
    pending.checksum = checksumOf(mem::Lock(image_), static_cast<size_t>(size));
    mem::Unlock(image_);
    if (!platform::writeFileAtomically(pendingPath, formatPendingDate(pending))) {
        lastError_ = "cannot write " + pendingPath;
        return false;
    }
    if (!writeLocked(path)) {
        const std::string error = lastError_;
        // The image did not get written, so its date must not wait for a later start.
        platform::removeFile(pendingPath);
        lastError_ = error;
        return false;
    }
    if (settings_) {
        // The failure count is compared before and after, which shows whether this flush failed
        // whatever went wrong earlier.
        const int32_t failures = settings_->flushFailures();
        settings_->setText(kLastGoodDateSetting, pending.date.c_str());
        settings_->flush();
        // Not committed: the record stays for the next start to commit.
        if (settings_->flushFailures() != failures) return true;
    }
    platform::removeFile(pendingPath);
    return true;
}

// Finishes a saveWithDate that was interrupted. Returns true only when a pending date was
// committed; having nothing to do, not getting the lock and a failed flush all give false.
bool StockDatabase::tidyDataFolder() {
    const std::string path = historyPath();
    if (path.empty()) return false;
    const std::string folder = platform::folderOfPath(path);
    if (!platform::folderExists(folder)) return false;
    DataFolderLock lock(folder);
    if (!lock.held()) return false;
    removeLeftovers(path);
    const std::string pendingPath = folder + "/" + kPendingDateFileName;
    std::string text;
    if (!platform::readWholeFile(pendingPath, text, 4096)) return false;
    PendingDate pending;
    int64_t size = -1;
    uint64_t checksum = 0;
    // The history file is read for its checksum only once the record has parsed.
    const bool matches = parsePendingDate(text, pending) && checksumOfFile(path, size, checksum) &&
                         size == pending.size && checksum == pending.checksum;
    bool committed = false;
    if (matches && settings_) {
        const int32_t failures = settings_->flushFailures();
        settings_->setText(kLastGoodDateSetting, pending.date.c_str());
        settings_->flush();
        committed = settings_->flushFailures() == failures;
        // The record stays, so the next start can try again.
        if (!committed) return false;
    }
    // Reached after a commit, and also for a record that cannot be parsed or does not fit the
    // file, which is dropped without touching the setting.
    platform::removeFile(pendingPath);
    return committed;
}

// Called right after a load or a write, while memory and file agree. The identity is cleared
// first, so a failure leaves known false and save skips its comparison.
void StockDatabase::noteDiskIdentity(const std::string& path) {
    disk_ = DiskIdentity{};
    struct stat st {};
    const uint8_t* bytes = imageBytes();
    if (!bytes || ::stat(path.c_str(), &st) != 0) return;
    disk_.path = path;
    disk_.size = st.st_size;
    disk_.modifiedNs = modifiedNs(st);
    // Only the index at the front of the image is summed, so the later check reads that much of
    // the file and not all of it.
    disk_.indexBytes = indexRecordCount_ * history::kIndexRecordSize;
    disk_.indexChecksum = checksumOf(bytes, static_cast<size_t>(disk_.indexBytes));
    disk_.known = true;
}

bool StockDatabase::diskFileChanged() const {
    struct stat st {};
    // A file that is gone has nothing to lose.
    if (::stat(disk_.path.c_str(), &st) != 0) return false;
    // The cheap test comes first; the index is read only when size and time both agree, to catch a
    // replacement that kept them.
    if (st.st_size != disk_.size || modifiedNs(st) != disk_.modifiedNs) return true;
    platform::File file = platform::File::open(disk_.path, platform::FileMode::Read);
    std::string index(static_cast<size_t>(disk_.indexBytes), '\0');
    // An index that cannot be read in full counts as changed.
    if (!file.isOpen() || file.readAt(0, index.data(), index.size()) != static_cast<int64_t>(index.size()))
        return true;
    return checksumOf(index.data(), index.size()) != disk_.indexChecksum;
}

bool StockDatabase::loadFile(const std::string& path) {
    platform::File file = platform::File::open(path, platform::FileMode::Read);
    if (!file.isOpen()) {
        lastError_ = "cannot open " + path;
        return false;
    }
    const int64_t size = file.size();
    // Image sizes are 32-bit, so a larger file is refused before the size is narrowed for the
    // allocation.
    if (size < 0 || size > INT32_MAX) {
        lastError_ = size < 0 ? "cannot read " + path : path + " is too large for an image";
        return false;
    }
    // The file goes into a block of its own, so a failed or short read leaves the current image as
    // it was.
    MemHandle block = mem::Alloc(1, static_cast<int32_t>(size), 0, false);
    if (!block) {
        lastError_ = "out of memory reading " + path;
        return false;
    }
    void* bytes = mem::Lock(block);
    const int64_t got = size > 0 ? file.readAt(0, bytes, static_cast<size_t>(size)) : 0;
    mem::Unlock(block);
    if (got != size) {
        mem::Free(block);
        lastError_ = "cannot read " + path;
        return false;
    }
    if (!adoptImage(block)) {
        // adoptImage has left its reason in lastError_; the path is put in front of it.
        lastError_ = path + ": " + lastError_;
        return false;
    }
    noteDiskIdentity(path);
    return true;
}

// Writes the image to a path the caller chooses, under that folder's lock, with neither the reload
// of save nor the pending date of saveWithDate.
bool StockDatabase::saveFile(const std::string& path) {
    if (imageSize() <= 0) {
        lastError_ = "no image to save";
        return false;
    }
    DataFolderLock lock(platform::folderOfPath(path));
    if (!lock.held()) {
        lastError_ = "cannot write " + path + ": " + lock.error();
        return false;
    }
    return writeLocked(path);
}

// The caller must already hold the lock on the path's folder; taking it here would wait on the
// caller's own. The size is asked for again because a reload in save may have changed the image.
bool StockDatabase::writeLocked(const std::string& path) {
    const int32_t size = imageSize();
    if (size <= 0) {
        lastError_ = "no image to save";
        return false;
    }
    removeLeftovers(path);
    const auto* bytes = static_cast<const char*>(mem::Lock(image_));
    const bool written = platform::writeFileAtomically(path, std::string_view(bytes, static_cast<size_t>(size)));
    mem::Unlock(image_);
    if (!written) {
        lastError_ = "cannot write " + path;
        return false;
    }
    // Without this the next save would take our own write for another program's.
    noteDiskIdentity(path);
    lastError_.clear();
    return true;
}

void StockDatabase::rebuild() {
    // The progress sink is optional. Range and position are set before the display is switched on,
    // so it does not open on an earlier job's state.
    if (progress_) {
        progress_->SetMessage("Rebuilding...");
        progress_->SetProgressRange(recordsWalked_);
        progress_->SetProgress(0, false);
        progress_->SetProgressMode(true);
    }
    buildList(true);
    if (progress_) {
        progress_->SetProgressMode(false);
        progress_->SetMessage("Rebuild complete.");
    }
}

} // namespace vt
