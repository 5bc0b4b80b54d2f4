#pragma once
// Hands image bytes to a database as a load does: copied into a movable block of one-byte
// elements that the database adopts. A refused block stays the caller's, so it is freed here.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/mem_handle.h"
#include "database/stock_database.h"

namespace vt::testing {

// A new block of one-byte elements holding the bytes.
inline MemHandle blockOf(const std::vector<uint8_t>& bytes) {
    MemHandle block = mem::Alloc(1, static_cast<int32_t>(bytes.size()), 0, false);
    if (!bytes.empty()) {
        std::memcpy(mem::Lock(block), bytes.data(), bytes.size());
        mem::Unlock(block);
    }
    return block;
}

// False when the database refuses the image; its lastError says why.
inline bool adoptImageBytes(StockDatabase& db, const std::vector<uint8_t>& bytes) {
    MemHandle block = blockOf(bytes);
    return db.adoptImage(block);
}

} // namespace vt::testing
