/*
 * Manages growable arrays of fixed-size elements, each in one heap block with a header before the
 * data. A MemHandle points to a small separate cell holding the block's address, so it survives a
 * move that makes raw data pointers stale. SetCount, Append and InsertAt reserve room, swap one
 * lock for a new one and return a fresh address, or null with the block unchanged. Lock counts are
 * bookkeeping: neither growing nor freeing tests them. Only Free and FreeLocked accept a null
 * handle.
 */
#include "core/mem_handle.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace vt {

struct MemBlockRef {
    MemHeader* block;
};

namespace mem {
namespace {

// Keeps element 0 aligned for any scalar type.
constexpr size_t kHeaderBytes = (sizeof(MemHeader) + 15) & ~size_t{15};

char* dataOf(MemHeader* header) { return reinterpret_cast<char*>(header) + kHeaderBytes; }

size_t blockBytes(int64_t capacity, int32_t elementSize) {
    return kHeaderBytes + static_cast<size_t>(capacity) * static_cast<size_t>(elementSize);
}

// Keeps count plus growth within int32_t near the upper limit.
int32_t clampCount(int64_t n) { return static_cast<int32_t>(std::clamp<int64_t>(n, 0, INT32_MAX)); }

// Makes room for at least `needed` elements; false (block unchanged) when memory runs out.
bool reserve(MemHandle h, int64_t needed) {
    MemHeader* header = h->block;
    if (needed <= header->capacity) return true;
    if (needed > INT32_MAX) return false;
    // Adds growth as slack: needing 9 with growth 8 gives 17, so the next 8 single appends need no
    // realloc.
    const int32_t capacity = clampCount(needed + header->growth);
    void* moved = std::realloc(header, blockBytes(capacity, header->elementSize));
    // A failed realloc leaves the old block alive, and h still points to it.
    if (!moved) return false;
    header = static_cast<MemHeader*>(moved);
    header->capacity = capacity;
    h->block = header;
    return true;
}

void giveUpOneLock(MemHeader* header) {
    // Stops at 0, so a block that was never locked can be resized too.
    if (header->lockCount > 0) --header->lockCount;
}

char* lockedAt(MemHeader* header, int64_t index) {
    ++header->lockCount;
    return dataOf(header) + index * header->elementSize;
}

} // namespace

MemHandle Alloc(int32_t elementSize, int32_t count, int32_t growth, bool zeroFill) {
    elementSize = std::max(elementSize, 0);
    count = std::max(count, 0);
    growth = std::max(growth, 0);
    const int32_t capacity = clampCount(int64_t{count} + growth);
    const size_t bytes = blockBytes(capacity, elementSize);
    void* memory = zeroFill ? std::calloc(1, bytes) : std::malloc(bytes);
    if (!memory) return nullptr;
    auto* h = new MemBlockRef{static_cast<MemHeader*>(memory)};
    MemHeader* header = h->block;
    header->count = count;
    header->capacity = capacity;
    header->growth = growth;
    // Lets FreeBytes get back from a data pointer to the handle; the cell never moves, so this
    // stays right after a realloc.
    header->self = h;
    header->elementSize = elementSize;
    header->lockCount = 0;
    return h;
}

void* Lock(MemHandle h) { return lockedAt(h->block, 0); }

void Unlock(MemHandle h) { giveUpOneLock(h->block); }

int32_t Count(MemHandle h) { return h->block->count; }
int32_t ElementSize(MemHandle h) { return h->block->elementSize; }
int32_t Capacity(MemHandle h) { return h->block->capacity; }
int32_t Growth(MemHandle h) { return h->block->growth; }
int32_t LockCount(MemHandle h) { return h->block->lockCount; }

void* SetCount(MemHandle h, int32_t n) {
    n = std::max(n, 0);
    if (!reserve(h, n)) return nullptr;
    MemHeader* header = h->block;
    header->count = n;
    // A count of 1 stays 1, while an unlocked block comes out locked once.
    giveUpOneLock(header);
    return lockedAt(header, 0);
}

void* Append(MemHandle h, int32_t n, bool zeroFill) {
    n = std::max(n, 0);
    const int32_t oldCount = h->block->count;
    if (!reserve(h, int64_t{oldCount} + n)) return nullptr;
    MemHeader* header = h->block;
    header->count = oldCount + n;
    char* first = dataOf(header) + int64_t{oldCount} * header->elementSize;
    // Slots past the count may hold removed elements or raw realloc memory, so they are cleared
    // here even if Alloc zero-filled the block.
    if (zeroFill) std::memset(first, 0, static_cast<size_t>(n) * static_cast<size_t>(header->elementSize));
    giveUpOneLock(header);
    return lockedAt(header, oldCount);
}

void* InsertAt(MemHandle h, int32_t index, int32_t n) {
    const int32_t oldCount = h->block->count;
    index = std::clamp(index, 0, oldCount);
    if (index == oldCount) return Append(h, n, false);
    n = std::max(n, 0);
    if (!reserve(h, int64_t{oldCount} + n)) return nullptr;
    MemHeader* header = h->block;
    const size_t size = static_cast<size_t>(header->elementSize);
    char* at = dataOf(header) + static_cast<size_t>(index) * size;
    // Inserting 2 at index 1 of 5 moves elements 1 to 4 up to 3 to 6; the gap keeps its old bytes.
    std::memmove(at + static_cast<size_t>(n) * size, at, static_cast<size_t>(oldCount - index) * size);
    header->count = oldCount + n;
    giveUpOneLock(header);
    return lockedAt(header, index);
}

void RemoveAt(MemHandle h, int32_t index, int32_t n) {
    MemHeader* header = h->block;
    const int32_t count = header->count;
    if (index < 0 || index >= count || n <= 0) return;
    // Cuts n to what is there: 5 from index 7 of 10 removes 3. Capacity is kept, so data pointers
    // stay valid.
    n = std::min(n, count - index);
    const size_t size = static_cast<size_t>(header->elementSize);
    char* at = dataOf(header) + static_cast<size_t>(index) * size;
    std::memmove(at, at + static_cast<size_t>(n) * size, static_cast<size_t>(count - index - n) * size);
    header->count = count - n;
}

void* ElementAt(MemHandle h, int32_t index, bool keepLocked) {
    MemHeader* header = h->block;
    if (keepLocked) ++header->lockCount;
    // No bounds test; the address holds until the block next grows.
    return dataOf(header) + int64_t{index} * header->elementSize;
}

void GetElement(MemHandle h, int32_t index, void* out) {
    std::memcpy(out, ElementAt(h, index, false), static_cast<size_t>(h->block->elementSize));
}

void SetElement(MemHandle h, int32_t index, const void* in) {
    std::memcpy(ElementAt(h, index, false), in, static_cast<size_t>(h->block->elementSize));
}

void Free(MemHandle h) {
    if (!h) return;
    std::free(h->block);
    delete h;
}

void FreeLocked(MemHandle h) {
    if (!h) return;
    // For owners that keep their block locked throughout its life.
    h->block->lockCount = 0;
    Free(h);
}

void* AllocBytes(int32_t n, bool zeroFill) {
    MemHandle h = Alloc(1, n, 0, zeroFill);
    return h ? Lock(h) : nullptr;
}

void FreeBytes(void* bytes) {
    if (!bytes) return;
    // Valid just for a pointer to element 0, as AllocBytes returns, because the header is found at
    // a fixed distance before it.
    auto* header = reinterpret_cast<MemHeader*>(static_cast<char*>(bytes) - kHeaderBytes);
    MemHandle h = header->self;
    Unlock(h);
    Free(h);
}

} // namespace mem
} // namespace vt
