// The image on disk: History.bin read whole and written back whole, and the list rebuild
// with its progress display.
#include <string_view>

#include "core/progress_sink.h"
#include "database/stock_database.h"
#include "io/app_settings.h"
#include "io/file_location.h"
#include "io/settings_store.h"
#include "platform/files.h"

namespace vt {

namespace {

constexpr const char* kHistoryFileName = "History.bin";

} // namespace

std::string StockDatabase::historyPath() const {
    // No folder set means no file: an empty setting must not turn into "/History.bin".
    if (!settings_ || !*settings_->getText(kDatabaseFolderSetting, "")) return std::string();
    FileLocation* location = fileInDataFolder(*settings_, kDatabaseFolderSetting, kHistoryFileName);
    TextString* path = location->nativePath(true, false);
    // The text is copied out before the references to path and location are given up.
    std::string result(path->data(), static_cast<size_t>(path->length()));
    Release(path);
    Release(location);
    return result;
}

bool StockDatabase::load() {
    const std::string path = historyPath();
    if (path.empty()) {
        lastError_ = "no data folder";
        return false;
    }
    return loadFile(path);
}

bool StockDatabase::save() {
    const std::string path = historyPath();
    if (path.empty()) {
        lastError_ = "no data folder";
        return false;
    }
    return saveFile(path);
}

// Reads into a block of its own, so a file that cannot be opened or read leaves the current image
// alone. Once adoptImage accepts the block it belongs to the database; until then each failure
// path here has to free it.
bool StockDatabase::loadFile(const std::string& path) {
    platform::File file = platform::File::open(path, platform::FileMode::Read);
    if (!file.isOpen()) {
        lastError_ = "cannot open " + path;
        return false;
    }
    const int64_t size = file.size();
    // Blocks count their elements in 32 bits, so a larger file cannot be held; a negative size
    // means that the size could not be had.
    if (size < 0 || size > INT32_MAX) {
        lastError_ = size < 0 ? "cannot read " + path : path + " is too large for an image";
        return false;
    }
    MemHandle block = mem::Alloc(1, static_cast<int32_t>(size), 0, false);
    if (!block) {
        lastError_ = "out of memory reading " + path;
        return false;
    }
    void* bytes = mem::Lock(block);
    // An empty file needs no read: got is 0, equals size, and the decision is left to adoptImage.
    const int64_t got = size > 0 ? file.readAt(0, bytes, static_cast<size_t>(size)) : 0;
    mem::Unlock(block);
    // A short read counts as a failure too, since the rest of the unzeroed block would hold
    // arbitrary bytes.
    if (got != size) {
        mem::Free(block);
        lastError_ = "cannot read " + path;
        return false;
    }
    if (!adoptImage(block)) {
        mem::Free(block);
        // adoptImage has left its reason in lastError_; the path is put in front of it.
        lastError_ = path + ": " + lastError_;
        return false;
    }
    return true;
}

bool StockDatabase::saveFile(const std::string& path) {
    const int32_t size = imageSize();
    if (size <= 0) {
        lastError_ = "no image to save";
        return false;
    }
    const auto* bytes = static_cast<const char*>(mem::Lock(image_));
    const bool written = platform::writeFileAtomically(path, std::string_view(bytes, static_cast<size_t>(size)));
    // Unlocked before the result is looked at, so the failure path does not leave the image
    // locked.
    mem::Unlock(image_);
    if (!written) {
        lastError_ = "cannot write " + path;
        return false;
    }
    lastError_.clear();
    return true;
}

void StockDatabase::rebuild() {
    // The progress sink is optional. Range and position are set before the display is switched on,
    // so it does not come up with the values of an earlier job.
    if (progress_) {
        progress_->SetMessage("Rebuilding...");
        progress_->SetProgressRange(recordsWalked_);
        progress_->SetProgress(0, false);
        progress_->SetProgressMode(true);
    }
    buildList(true);
    if (progress_) {
        // Back to text mode first, so that the closing message has its place in the status line.
        progress_->SetProgressMode(false);
        progress_->SetMessage("Rebuild complete.");
    }
}

} // namespace vt
