#pragma once
// 32-bit key to a fixed-size record, with an optional object reference per entry.
// Records live in a parallel block, record i belonging to entry i.
#include <cstdint>

#include "core/handle_array.h"

namespace vt {

class KeyedTable : public HandleArray {
public:
    explicit KeyedTable(int32_t recordSize);
    ~KeyedTable() override;

    // The record of the entry with key, or null; sets the cursor to its index (the count
    // when absent).
    void* Find(int32_t key);
    // Same lookup without touching the cursor; -1 when absent.
    int32_t IndexOf(int32_t key) const;
    int32_t cursor() const { return cursor_; }

    // Copies the record bytes (null keeps the record as it is) into the entry with key,
    // first appending (key, no object) with a zeroed record when there is none. Returns
    // the entry's index, -1 when memory ran out.
    int32_t Set(int32_t key, const void* record);
    // The record pointer (no bounds test); fills key and object where asked.
    void* At(int32_t index, int32_t* key = nullptr, BaseObject** object = nullptr) const;
    int32_t KeyAt(int32_t index) const { return entries()[index].key; }
    BaseObject* ObjectAt(int32_t index) const { return entries()[index].object; }
    // Holds a reference to obj in the entry (no bounds test).
    void SetObjectAt(int32_t index, BaseObject* obj);

    // Both release the entry's object and drop entry and record; an index outside the
    // entries is ignored.
    void RemoveKey(int32_t key);
    void RemoveAt(int32_t index);

    int32_t recordSize() const { return recordSize_; }

private:
    struct Entry {
        int32_t key;
        BaseObject* object;
    };
    Entry* entries() const { return reinterpret_cast<Entry*>(data_); }
    char* recordPtr(int32_t index) const {
        return static_cast<char*>(recordData_) + int64_t{index} * recordSize_;
    }

    int32_t recordSize_ = 0;
    MemHandle records_ = nullptr;
    void* recordData_ = nullptr;
    int32_t cursor_ = 0;
};

} // namespace vt
