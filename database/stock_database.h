#pragma once
// The whole market history: History.bin held in memory as one block exactly as on disk
// (the image), and the list of listed stocks built from it. Fields are read out of the
// image on demand; the scoring pass writes the two score fields back into it through
// findIndexEntry, so saving is a single write of the block.
//
// An image from outside (a file, a download) is checked once when it is loaded or adopted
// (image_check.h). A rejected image leaves the previous image and list as they were, and
// lastError() says which check failed.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "core/base_object.h"
#include "core/mem_handle.h"
#include "core/object_list.h"
#include "core/ref_ptr.h"
#include "database/history_format.h"

namespace vt {

class PriceSeries;
class ProgressSink;
class SettingsStore;
class StockScreen;

class StockDatabase : public BaseObject {
public:
    StockDatabase();
    ~StockDatabase() override;

    // Owner hooks; none is owned, each may be null. The settings store gives the data
    // folder ("Databasefolder"), the sink shows rebuild progress, the screen narrows the
    // list (null: every stock is kept).
    void setSettingsStore(SettingsStore* store) { settings_ = store; }
    void setProgressSink(ProgressSink* sink) { progress_ = sink; }
    void setScreen(const StockScreen* screen) { screen_ = screen; }

    // The listed stocks (StockEntry) in image order. The same list object for the whole life
    // of the database: a list build refills it, so a holder of a reference sees new rows.
    ObjectList* entries() const { return entries_.get(); }

    // The image block; null without one. Held even when marked unsound (see adoptImage).
    MemHandle image() const { return image_; }
    // Bytes of the current sound image, 0 when there is none.
    int32_t imageSize() const;
    // N + 1: records including the terminator; the daily area starts at this * 76.
    int32_t indexRecordCount() const { return indexRecordCount_; }
    // Records (indices included) before the terminator; 0 without an image.
    int32_t symbolCount() const { return indexRecordCount_ > 0 ? indexRecordCount_ - 1 : 0; }
    int32_t totalBars() const { return totalBars_; }
    // Records walked by the last list build, terminator excluded: rebuild's progress range.
    int32_t recordsWalked() const { return recordsWalked_; }
    // Set by every list build unless one listed record had both score fields non-zero.
    bool scoresMissing() const { return scoresMissing_; }
    // Set once an image was loaded or adopted and the list was built.
    bool loaded() const { return loaded_; }
    // Why the last load, adoption or save failed; empty after a success.
    const char* lastError() const { return lastError_.c_str(); }

    // Takes a complete file image (a block of one-byte elements) after checking it, frees
    // the current image unless it is that same block, builds the list without progress and
    // sets loaded. The block is the database's on every path: on rejection (false) a block
    // other than the current image is freed at once, and the current image block itself,
    // refilled by the caller, is kept but marked unsound, so lookups fail, the list is
    // emptied and loaded is cleared.
    bool adoptImage(MemHandle block);

    // Refills entries from the image; showProgress reports each record's position to the
    // progress sink before it is handled (rebuild opens the display).
    void buildList(bool showProgress);

    // A new series (the caller releases it) of the first record whose symbol equals the
    // text exactly, without a name, merged into three-day bars when asked. Null if none.
    PriceSeries* seriesForSymbol(const char* symbol, bool mergeThree) const;
    // The same for a record of this image (findIndexEntry's answer); null for an empty one.
    PriceSeries* seriesOfRecord(const history::IndexRecord& record, bool mergeThree) const;
    // The series of the record at position cursor (0-based, indices included), with symbol
    // and name; the cursor advances by one in every case; null at or past the terminator.
    PriceSeries* seriesAt(int32_t& cursor, bool mergeThree) const;
    // The first record whose symbol equals the text exactly, as a view into the image
    // (empty when not found); valid until the image is replaced.
    history::IndexRecord findIndexEntry(const char* symbol) const;
    // The record at a position before the terminator; empty otherwise.
    history::IndexRecord indexRecordAt(int32_t position) const;

    // History.bin in the folder of the "Databasefolder" setting, read whole and adopted.
    // False, with image and list as they were, when it cannot be read or is rejected.
    bool load();
    // Writes the image to History.bin without ever losing the file it replaces: a temporary
    // file in the same folder is written, flushed to disk and renamed over it. False (the
    // old file whole) when it cannot be written.
    bool save();
    // "Rebuilding...", progress over the previous build's records, the list built again from
    // the unchanged image, "Rebuild complete.".
    void rebuild();

    // The program's guard against another copy's file: with a hook installed, save() first
    // checks that History.bin is still the file this image was loaded from or last saved as
    // (size, time and a checksum of its index). When another program replaced it since, that
    // file is loaded instead, the hook scores it again, and it is the one written; saveNotice()
    // then says so. Without a hook (the tools) a save simply writes.
    void setRescoreHook(std::function<void()> hook) { rescore_ = std::move(hook); }
    // What the last save had to do besides writing; empty when nothing.
    const std::string& saveNotice() const { return saveNotice_; }
    // A save that also records date as the date of the data: pending beside the file until it
    // is renamed into place, then committed to the setting "lastGoodDate" (flushed).
    bool saveWithDate(const char* date);
    // At start, under the data folder's lock: the temporary files of saves whose process died
    // are removed, and a pending date is committed when History.bin is the file it describes,
    // else dropped. True when a date was committed.
    bool tidyDataFolder();

    bool loadFile(const std::string& path);
    // Writes under the lock of the file's folder.
    bool saveFile(const std::string& path);
    // The History.bin path from the settings; empty when no store is installed.
    std::string historyPath() const;

private:
    const uint8_t* imageBytes() const;
    void clearList();
    void buildSymbolIndex();

    // Which file on disk the image is: set by a load and a save, cleared by an adoption.
    struct DiskIdentity {
        bool known = false;
        std::string path;
        int64_t size = 0;
        int64_t modifiedNs = 0;
        int32_t indexBytes = 0;
        uint64_t indexChecksum = 0;
    };
    void noteDiskIdentity(const std::string& path);
    bool diskFileChanged() const;
    // With the folder's lock held.
    bool writeLocked(const std::string& path);
    DiskIdentity disk_;
    std::function<void()> rescore_;
    bool rescoring_ = false;
    std::string saveNotice_;

    NonnullRefPtr<ObjectList> entries_;
    SettingsStore* settings_ = nullptr;
    ProgressSink* progress_ = nullptr;
    const StockScreen* screen_ = nullptr;
    MemHandle image_ = nullptr;
    int32_t imageSize_ = -1; // the block's size when it was checked; -1 for an unsound block
    int32_t indexRecordCount_ = 0;
    int32_t totalBars_ = 0;
    int32_t recordsWalked_ = 0;
    bool scoresMissing_ = false;
    bool loaded_ = false;
    std::string lastError_;
    // Symbol to the position of its first record, built once per adopted image.
    std::unordered_map<std::string, int32_t> symbolIndex_;
};

} // namespace vt
