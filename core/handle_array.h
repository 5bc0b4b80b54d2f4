#pragma once
// Common base of the containers: a MemHandle kept locked from construction to destruction,
// its element count and the data pointer of that lock. Every operation that adds or
// removes elements refreshes the data pointer.
#include <cstdint>

#include "core/base_object.h"
#include "core/mem_handle.h"

namespace vt {

class HandleArray : public BaseObject {
public:
    HandleArray(int32_t elementSize, int32_t count, int32_t growth);
    ~HandleArray() override;

    int32_t count() const { return count_; }
    int32_t elementSize() const { return elementSize_; }
    MemHandle handle() const { return handle_; }

    // n zero-filled elements at the end.
    void AppendElements(int32_t n);
    // n elements (not zeroed) before index.
    void InsertElements(int32_t index, int32_t n);
    void ResizeTo(int32_t n);
    void RemoveElements(int32_t index, int32_t n);
    // n elements from buffer, starting at its element sourceIndex, to element destinationIndex.
    void CopyElements(const void* buffer, int32_t sourceIndex, int32_t destinationIndex, int32_t n);

protected:
    char* bytes() const { return static_cast<char*>(data_); }
    char* elementPtr(int32_t index) const { return bytes() + int64_t{index} * elementSize_; }
    // Element count of the block itself (TextString keeps one more than its length).
    int32_t blockCount() const { return mem::Count(handle_); }

    int32_t count_ = 0;
    int32_t elementSize_ = 0;
    MemHandle handle_ = nullptr;
    void* data_ = nullptr;
};

} // namespace vt
