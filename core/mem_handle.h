#pragma once
// Movable memory blocks: one allocation holding a header and then an array of fixed-size
// elements. The handle stays the same while the block itself may move when it grows.
//
// Lock contract: a pointer from Lock stays valid until the next operation that can resize
// the block. Every resizing operation (SetCount, Append, InsertAt) first gives up one
// outstanding lock of the caller, if there is one, and returns a freshly locked pointer,
// so a holder that keeps its block locked for life just takes the new pointer.
// Resizing operations answer null (and leave the block as it was) when memory runs out.
#include <cstdint>

namespace vt {

struct MemBlockRef;
using MemHandle = MemBlockRef*;

// Lies directly in front of element 0.
struct MemHeader {
    int32_t count;       // elements in use
    int32_t capacity;    // elements with room allocated
    int32_t growth;      // spare elements added whenever the block grows
    MemHandle self;      // the block's own handle
    int32_t elementSize; // bytes per element
    int32_t lockCount;   // outstanding Lock calls
};

namespace mem {

// capacity = count + growth; lock count 0. Null when memory cannot be had.
MemHandle Alloc(int32_t elementSize, int32_t count, int32_t growth, bool zeroFill);

void* Lock(MemHandle h);   // lock count + 1; pointer to element 0
void Unlock(MemHandle h);  // lock count - 1 (never below 0)

int32_t Count(MemHandle h);
int32_t ElementSize(MemHandle h);
int32_t Capacity(MemHandle h);
int32_t Growth(MemHandle h);
int32_t LockCount(MemHandle h);

// count = n, growing to n + growth when the room is short (new room not zeroed); never
// shrinks the block. Returns a locked pointer to element 0.
void* SetCount(MemHandle h, int32_t n);
// Grows count by n; returns a locked pointer to the first new element.
void* Append(MemHandle h, int32_t n, bool zeroFill);
// Opens a gap of n elements before index (not zeroed); returns a locked pointer to
// element index. An index outside 0..count is taken as the nearest end.
void* InsertAt(MemHandle h, int32_t index, int32_t n);
// Closes the run of n elements at index; the block keeps its room and its locks.
void RemoveAt(MemHandle h, int32_t index, int32_t n);

// Pointer to element index (no bounds test); keepLocked raises the lock count by one.
void* ElementAt(MemHandle h, int32_t index, bool keepLocked);
void GetElement(MemHandle h, int32_t index, void* out);
void SetElement(MemHandle h, int32_t index, const void* in);

void Free(MemHandle h);       // null is ignored
void FreeLocked(MemHandle h); // gives up every lock, then frees

// Scratch buffers: a locked block of n bytes as a plain pointer, and its release.
void* AllocBytes(int32_t n, bool zeroFill);
void FreeBytes(void* bytes); // null is ignored

} // namespace mem
} // namespace vt
