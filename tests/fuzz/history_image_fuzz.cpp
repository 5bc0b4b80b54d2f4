// Any bytes as a History.bin: the check either refuses them or every lookup that follows stays
// inside the image.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/mem_handle.h"
#include "core/object_list.h"
#include "core/ref_ptr.h"
#include "database/image_check.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "database/stock_entry.h"

// Runs the image check on the raw bytes, then offers a copy of them to a database, and traps if
// the two disagree on whether the image is good. An adopted image is then walked by position, by
// each entry's symbol and through the list builder, so that a read outside it can show up under a
// sanitizer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (64u << 20)) return 0;
    const vt::ImageCheck check = vt::checkHistoryImage(data, static_cast<int64_t>(size));
    vt::RefPtr<vt::StockDatabase> db = vt::AdoptRef(new vt::StockDatabase());
    vt::MemHandle block = vt::mem::Alloc(1, static_cast<int32_t>(size), 0, false);
    if (size > 0) std::memcpy(vt::mem::Lock(block), data, size);
    vt::mem::Unlock(block);
    const bool adopted = db->adoptImage(block);
    if (adopted != check.ok()) __builtin_trap();
    if (adopted) {
        int32_t cursor = 0;
        // Nothing in the loop but seriesAt can move the cursor, so the loop ends only if that call
        // advances it.
        while (cursor < db->symbolCount() + 1) {
            vt::RefPtr<vt::PriceSeries> series = vt::AdoptRef(db->seriesAt(cursor, (cursor & 1) != 0));
        }
        for (vt::BaseObject* item : *db->entries()) {
            const auto* entry = static_cast<const vt::StockEntry*>(item);
            vt::RefPtr<vt::PriceSeries> series = vt::AdoptRef(db->seriesForSymbol(entry->symbol, true));
        }
        vt::RefPtr<vt::PriceSeries> reference = vt::AdoptRef(db->seriesForSymbol("_SPX", false));
        db->buildList(false);
    }
    return 0;
}
