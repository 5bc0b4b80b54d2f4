/*
 * Finds keys by linear scan and keeps entries and records in two parallel blocks. Adding and
 * removing touch both at the same index, and an addition that fails halfway is undone, so the
 * pairing holds. Each entry owns one reference to its object.
 */
#include "core/keyed_table.h"

#include <algorithm>
#include <cstring>

namespace vt {

KeyedTable::KeyedTable(int32_t recordSize)
    : HandleArray(sizeof(Entry), 0, 8), recordSize_(std::max(recordSize, 0)) {
    records_ = mem::Alloc(recordSize_, 0, 8, true);
    if (records_) recordData_ = mem::Lock(records_);
}

KeyedTable::~KeyedTable() {
    // Runs while the entry block still exists; the base destructor frees it afterwards.
    for (int32_t i = 0; i < count_; ++i) Release(entries()[i].object);
    mem::FreeLocked(records_);
}

int32_t KeyedTable::IndexOf(int32_t key) const {
    for (int32_t i = 0; i < count_; ++i) {
        if (entries()[i].key == key) return i;
    }
    return -1;
}

void* KeyedTable::Find(int32_t key) {
    const int32_t index = IndexOf(key);
    cursor_ = index < 0 ? count_ : index;
    return index < 0 ? nullptr : recordPtr(index);
}

int32_t KeyedTable::Set(int32_t key, const void* record) {
    int32_t index = IndexOf(key);
    if (index < 0) {
        if (!records_) return -1;
        index = count_;
        char* room = static_cast<char*>(mem::Append(records_, 1, true));
        if (!room) return -1;
        recordData_ = room - int64_t{index} * recordSize_;
        AppendElements(1);
        // AppendElements reports no failure, so an unchanged count is the sign of it. The record
        // just added is then cut off again.
        if (count_ != index + 1) {
            if (void* base = mem::SetCount(records_, index)) recordData_ = base;
            return -1;
        }
        entries()[index] = Entry{key, nullptr};
    }
    // For an existing key just the record bytes change; its object stays.
    if (record && recordSize_ > 0) std::memmove(recordPtr(index), record, static_cast<size_t>(recordSize_));
    return index;
}

void* KeyedTable::At(int32_t index, int32_t* key, BaseObject** object) const {
    if (key) *key = entries()[index].key;
    if (object) *object = entries()[index].object;
    return recordPtr(index);
}

void KeyedTable::SetObjectAt(int32_t index, BaseObject* obj) { Assign(entries()[index].object, obj); }

void KeyedTable::RemoveKey(int32_t key) {
    const int32_t index = IndexOf(key);
    if (index >= 0) RemoveAt(index);
}

void KeyedTable::RemoveAt(int32_t index) {
    if (index < 0 || index >= count_) return;
    // Saved first because removal overwrites the slot. The release comes last, so an object's
    // destructor that reaches this table finds both blocks in step.
    BaseObject* held = entries()[index].object;
    RemoveElements(index, 1);
    mem::RemoveAt(records_, index, 1);
    Release(held);
}

} // namespace vt
