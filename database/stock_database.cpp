/*
 * Keeps one market history image in memory and derives from it the stock list, a symbol index and,
 * on request, price series. A block enters through adoptImage, which checks it, records its size
 * and counts, and only then builds the index and the list from them. Lookups find a record by
 * symbol or position, and the series methods go on from that record to its run of bars through
 * ImageView. They depend on imageBytes(), which gives null once the block no longer matches the
 * recorded size, so an unsound image yields empty answers instead of being read.
 */
#include "database/stock_database.h"

#include <cstring>

#include "core/progress_sink.h"
#include "database/image_check.h"
#include "database/price_series.h"
#include "database/stock_entry.h"
#include "database/stock_screen.h"

namespace vt {

using history::IndexRecord;
using history::kDailyBarSize;
using history::kIndexRecordSize;

namespace {

// The image is checked when it is taken, but the block is the caller's too (a download may
// refill it before handing it over again), so every read below is still held to the
// block's current size.
struct ImageView {
    // Writable because IndexRecord is made from writable bytes, hence the const_casts below; the
    // methods here only read through it.
    uint8_t* bytes = nullptr;
    int64_t size = 0;
    int32_t indexRecordCount = 0;

    // Record k must lie inside the block with its whole length: with 76-byte records, record 2
    // needs a block of at least 228 bytes.
    bool hasRecord(int32_t k) const {
        return bytes && k >= 0 && int64_t{k + 1} * kIndexRecordSize <= size;
    }
    IndexRecord record(int32_t k) const { return IndexRecord(bytes + int64_t{k} * kIndexRecordSize); }

    // Record k's run of bars; false when it does not lie inside the block.
    bool runOf(int32_t k, const uint8_t*& first, int32_t& count) const {
        // A record stores only where its run begins. The run ends where the next record's begins,
        // and the terminator closes the last one, so record k + 1 must be readable too. With 3
        // records of 76 bytes the bars start at byte 228; if record 0 begins at bar 10 and record
        // 1 at bar 25, record 0 has 15 bars.
        if (k < 0 || k + 1 >= indexRecordCount || !hasRecord(k + 1)) return false;
        const int64_t begin = record(k).firstBar();
        const int64_t end = record(k + 1).firstBar();
        const int64_t dailyStart = int64_t{indexRecordCount} * kIndexRecordSize;
        if (begin < 0 || end < begin || dailyStart + end * kDailyBarSize > size) return false;
        first = bytes + dailyStart + begin * kDailyBarSize;
        count = static_cast<int32_t>(end - begin);
        return true;
    }
};

int32_t textLength(const char* text) { return text ? static_cast<int32_t>(std::strlen(text)) : 0; }

} // namespace

StockDatabase::StockDatabase() : entries_(MakeRef<ObjectList>()) {}

StockDatabase::~StockDatabase() { mem::FreeLocked(image_); }

int32_t StockDatabase::imageSize() const { return imageBytes() ? imageSize_ : 0; }

const uint8_t* StockDatabase::imageBytes() const {
    // The size -1 marks an unsound block. The other tests compare the block as it is now with what
    // was recorded at adoption, since its handle is also given out by image().
    if (!image_ || imageSize_ < 0 || mem::ElementSize(image_) != 1 || mem::Count(image_) != imageSize_) return nullptr;
    return static_cast<const uint8_t*>(mem::ElementAt(image_, 0, false));
}

void StockDatabase::clearList() { entries_->Clear(); }

bool StockDatabase::adoptImage(MemHandle block) {
    if (!block) {
        lastError_ = "no image";
        return false;
    }
    ImageCheck check;
    if (mem::ElementSize(block) != 1) {
        check.fault = ImageFault::NotByteBlock;
        check.reason = imageFaultName(check.fault);
    } else {
        const auto* bytes = static_cast<const uint8_t*>(mem::Lock(block));
        check = checkHistoryImage(bytes, mem::Count(block));
        mem::Unlock(block);
    }
    if (!check.ok()) {
        lastError_ = "image rejected: " + check.reason;
        if (block == image_) {
            // The caller refilled our own block: its old content is gone and the new one is
            // unsound, so keep the block only to be freed later.
            imageSize_ = -1;
            indexRecordCount_ = 0;
            totalBars_ = 0;
            symbolIndex_.clear();
            clearList();
            loaded_ = false;
        } else {
            mem::Free(block);
        }
        return false;
    }
    // The old image goes only after the new one has passed its check. When the caller hands back
    // the current block, freeing it here would destroy the image being adopted.
    if (image_ != block) mem::FreeLocked(image_);
    disk_ = DiskIdentity{};
    image_ = block;
    imageSize_ = mem::Count(block);
    indexRecordCount_ = check.indexRecordCount;
    totalBars_ = check.totalBars;
    // Both builders read image_, imageSize_ and indexRecordCount_, so they must run after these
    // are set.
    buildSymbolIndex();
    buildList(false);
    loaded_ = true;
    lastError_.clear();
    return true;
}

void StockDatabase::buildList(bool showProgress) {
    clearList();
    recordsWalked_ = 0;
    // Set before the image is looked at, so a build without an image leaves an empty list with the
    // scores marked missing.
    scoresMissing_ = true;
    const uint8_t* bytes = imageBytes();
    if (!bytes) return;
    mem::Lock(image_);
    ImageView view{const_cast<uint8_t*>(bytes), imageSize_, indexRecordCount_};
    const bool screening = screen_ && screen_->screening();
    // The walk ends at the terminator, or at the end of the block if a refill has removed the
    // terminator.
    for (int32_t k = 0; view.hasRecord(k) && !view.record(k).isTerminator(); ++k) {
        if (showProgress && progress_) progress_->SetProgress(k, false);
        // Counted before indices and screened stocks are skipped, so that it matches the positions
        // reported as progress and not the length of the list.
        ++recordsWalked_;
        const IndexRecord record = view.record(k);
        if (record.isIndex()) continue;
        if (screening) {
            const uint8_t* first = nullptr;
            int32_t count = 0;
            // A run that does not fit becomes a series without bars, so the screen still decides
            // about the stock.
            if (!view.runOf(k, first, count)) count = 0;
            const auto daily = MakeRef<PriceSeries>(record.symbolField(), record.symbolLength(), first, count, false);
            if (!screen_->keepStock(*daily, record.averageVolume())) continue;
        }
        const auto entry = MakeRef<StockEntry>(record.symbolField(), record.symbolLength(), record.nameField(),
                                               record.nameLength());
        // The image holds whole numbers: a close of 1234 becomes 12.34, and a score of 12500
        // becomes 1.25.
        entry->lastClose = record.close() * 0.01;
        entry->changePercent = record.change() * 0.01;
        entry->dayVolume = record.volume();
        entry->meanVolume = record.averageVolume();
        entry->shortTermScore = record.shortTermScore() * 0.0001;
        entry->longTermScore = record.longTermScore() * 0.0001;
        // One listed record with both scores is enough. Records skipped above, whether indices or
        // screened out, have no say in it.
        if (record.shortTermScore() != 0 && record.longTermScore() != 0) scoresMissing_ = false;
        entries_->Append(entry.get());
    }
    mem::Unlock(image_);
}

PriceSeries* StockDatabase::seriesForSymbol(const char* symbol, bool mergeThree) const {
    return seriesOfRecord(findIndexEntry(symbol), mergeThree);
}

PriceSeries* StockDatabase::seriesOfRecord(const IndexRecord& record, bool mergeThree) const {
    const uint8_t* bytes = imageBytes();
    if (!record || !bytes) return nullptr;
    // Only a record of this image's index names a run of its bars.
    const auto at = reinterpret_cast<std::uintptr_t>(record.bytes());
    const auto base = reinterpret_cast<std::uintptr_t>(bytes);
    // Addresses are compared as integers because the record may come from another block. With
    // 76-byte records, 152 bytes past the start is position 2, while 100 bytes past it is no
    // record start and is refused.
    if (at < base || (at - base) % kIndexRecordSize != 0) return nullptr;
    const std::uintptr_t position = (at - base) / kIndexRecordSize;
    if (position >= static_cast<std::uintptr_t>(std::max(indexRecordCount_, 0))) return nullptr;
    ImageView view{const_cast<uint8_t*>(bytes), imageSize_, indexRecordCount_};
    const auto k = static_cast<int32_t>(position);
    const uint8_t* first = nullptr;
    int32_t count = 0;
    if (!view.runOf(k, first, count)) return nullptr;
    return new PriceSeries(record.symbolField(), record.symbolLength(), first, count, mergeThree);
}

PriceSeries* StockDatabase::seriesAt(int32_t& cursor, bool mergeThree) const {
    // Advanced before any test, so a caller's loop moves on even past a record that gives null.
    // Null also stands for a run that does not fit, so symbolCount() is the bound for a full walk,
    // not the first null.
    const int32_t k = cursor++;
    const IndexRecord record = indexRecordAt(k);
    if (!record) return nullptr;
    ImageView view{const_cast<uint8_t*>(imageBytes()), imageSize_, indexRecordCount_};
    const uint8_t* first = nullptr;
    int32_t count = 0;
    if (!view.runOf(k, first, count)) return nullptr;
    return new PriceSeries(record.symbolField(), record.symbolLength(), first, count, mergeThree,
                           record.nameField(), record.nameLength());
}

void StockDatabase::buildSymbolIndex() {
    symbolIndex_.clear();
    const uint8_t* bytes = imageBytes();
    if (!bytes) return;
    ImageView view{const_cast<uint8_t*>(bytes), imageSize_, indexRecordCount_};
    symbolIndex_.reserve(static_cast<size_t>(std::max(indexRecordCount_, 0)));
    // The records a scan from the first would meet; emplace keeps the first of equal symbols.
    for (int32_t k = 0; k + 1 < indexRecordCount_ && view.hasRecord(k); ++k) {
        const IndexRecord record = view.record(k);
        if (record.isTerminator()) break;
        symbolIndex_.emplace(std::string(record.symbolField(), static_cast<size_t>(record.symbolLength())), k);
    }
}

IndexRecord StockDatabase::findIndexEntry(const char* symbol) const {
    const uint8_t* bytes = imageBytes();
    if (!bytes || !symbol) return IndexRecord();
    const int32_t length = textLength(symbol);
    // A text longer than the symbol field cannot match a record, so it is refused before a key is
    // built.
    if (length <= 0 || length > history::kSymbolSize) return IndexRecord();
    const auto found = symbolIndex_.find(std::string(symbol, static_cast<size_t>(length)));
    if (found == symbolIndex_.end()) return IndexRecord();
    ImageView view{const_cast<uint8_t*>(bytes), imageSize_, indexRecordCount_};
    // The index keeps positions, not addresses, so the position is held against the block's
    // present size before it becomes a view.
    return view.hasRecord(found->second) ? view.record(found->second) : IndexRecord();
}

IndexRecord StockDatabase::indexRecordAt(int32_t position) const {
    const uint8_t* bytes = imageBytes();
    if (!bytes || position < 0 || position + 1 >= indexRecordCount_) return IndexRecord();
    ImageView view{const_cast<uint8_t*>(bytes), imageSize_, indexRecordCount_};
    if (!view.hasRecord(position) || view.record(position).isTerminator()) return IndexRecord();
    return view.record(position);
}

} // namespace vt
