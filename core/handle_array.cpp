/*
 * Keeps a cached count and data pointer in step with a block that stays locked. Growing may move
 * the block, so data_ is worked out again from the address mem returns; on failure both fields
 * stay as they were. The block may hold more elements than count_, which is why end positions come
 * from blockCount().
 */
#include "core/handle_array.h"

#include <cstring>

namespace vt {

HandleArray::HandleArray(int32_t elementSize, int32_t count, int32_t growth)
    : elementSize_(elementSize) {
    SetKind(kKindHandleArray);
    handle_ = AllocHandle(elementSize, count, growth);
    if (handle_) {
        data_ = mem::Lock(handle_);
        count_ = mem::Count(handle_);
    }
}

HandleArray::~HandleArray() { mem::FreeLocked(handle_); }

void HandleArray::AppendElements(int32_t n) {
    if (!handle_ || n <= 0) return;
    const int32_t oldCount = blockCount();
    void* first = mem::Append(handle_, n, true);
    if (!first) return;
    // Append returns the first new element, so element 0 lies oldCount elements before it: 40
    // bytes for 5 elements of 8.
    data_ = static_cast<char*>(first) - int64_t{oldCount} * elementSize_;
    count_ += n;
}

void HandleArray::InsertElements(int32_t index, int32_t n) {
    if (!handle_ || n <= 0) return;
    if (index < 0) index = 0;
    if (index > blockCount()) index = blockCount();
    void* at = mem::InsertAt(handle_, index, n);
    if (!at) return;
    data_ = static_cast<char*>(at) - int64_t{index} * elementSize_;
    count_ += n;
}

void HandleArray::ResizeTo(int32_t n) {
    if (!handle_) return;
    if (n < 0) n = 0;
    // Carries the surplus along: a block of 11 with count_ 10, resized to 4, gets 5.
    void* first = mem::SetCount(handle_, n + (blockCount() - count_));
    if (!first) return;
    data_ = first;
    count_ = n;
}

void HandleArray::RemoveElements(int32_t index, int32_t n) {
    if (!handle_ || index < 0 || index >= count_ || n <= 0) return;
    // Limited by count_, so surplus elements survive and slide down. Removal never reallocates, so
    // data_ stays valid.
    if (n > count_ - index) n = count_ - index;
    mem::RemoveAt(handle_, index, n);
    count_ -= n;
}

void HandleArray::CopyElements(const void* buffer, int32_t sourceIndex, int32_t destinationIndex, int32_t n) {
    if (n <= 0) return;
    const int64_t bytes = int64_t{n} * elementSize_;
    std::memmove(elementPtr(destinationIndex),
                 static_cast<const char*>(buffer) + int64_t{sourceIndex} * elementSize_,
                 static_cast<size_t>(bytes));
}

} // namespace vt
