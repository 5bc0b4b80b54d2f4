#pragma once
// An ordered list of object references; every slot holds one reference.
#include <cstdint>

#include "core/handle_array.h"

namespace vt {

class ObjectList : public HandleArray {
public:
    ObjectList();
    ~ObjectList() override;

    // Takes a reference.
    void Append(BaseObject* obj);
    // Before the element at index; index == count appends. Takes a reference.
    void InsertAt(BaseObject* obj, int32_t index);
    // No bounds test: callers keep index within the count.
    BaseObject* At(int32_t index) const { return items()[index]; }
    template <class T>
    T* AtAs(int32_t index) const {
        return static_cast<T*>(At(index));
    }
    // First slot holding this very object, -1 if none.
    int32_t IndexOf(const BaseObject* obj) const;
    // Drops the first occurrence and its reference.
    void Remove(BaseObject* obj);
    // Remove(At(index)): with duplicates the first occurrence goes, not necessarily index.
    void RemoveAt(int32_t index);
    void Clear();

    // Insertion sort by the items' Compare; see the .cpp for the exact order of ties.
    // Only the first `limit` items are sorted; the rest follow in their old order.
    void Sort(intptr_t context, bool reversed, int32_t limit);

    // count (32-bit), then per item its kind tag and its own Write.
    int16_t Write(ByteSink& stream) const override;

    BaseObject* const* data() const { return items(); }
    BaseObject* const* begin() const { return items(); }
    BaseObject* const* end() const { return items() + count_; }

private:
    BaseObject** items() const { return reinterpret_cast<BaseObject**>(data_); }
};

} // namespace vt
