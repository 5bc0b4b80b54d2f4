#pragma once
// Name to object, in insertion order. Names live zero-terminated in a pool in entry order
// and compare byte for byte, case-sensitively.
#include <cstdint>

#include "core/handle_array.h"

namespace vt {

class TextString;

class ObjectMap : public HandleArray {
public:
    ObjectMap();
    ~ObjectMap() override;

    // Adds the name if absent, then holds a reference to obj (null leaves no object).
    // Returns the entry's index.
    int32_t Set(const char* name, BaseObject* obj);
    // A new entry at the end without looking for the name, for filling a map from names the
    // caller knows to be distinct; -1 when there is no room. (Lookups find a name's first
    // entry, so a repeated name would hide the later one.)
    int32_t AppendDistinct(const char* name, BaseObject* obj);
    // The object or null; remembers the index (the count when absent) in lastIndex().
    BaseObject* Find(const char* name);
    // Same lookup without touching the remembered index; -1 when absent.
    int32_t IndexOf(const char* name) const;
    int32_t lastIndex() const { return lastIndex_; }

    void Remove(const char* name);
    // An index outside the entries is ignored.
    void RemoveAt(int32_t index);
    // Removes every entry whose object is not one of the n given pointers.
    void RetainOnly(BaseObject* const* objects, int32_t n);

    // No bounds test on these three.
    BaseObject* At(int32_t index) const { return entries()[index].object; }
    // Valid until the next change of the map.
    const char* NameAt(int32_t index) const;
    // A new string the caller owns.
    TextString* NameTextAt(int32_t index) const;

    // count (32-bit), then per entry: name length (32-bit) and bytes, the object's kind tag
    // (0 for none) and its own Write.
    int16_t Write(ByteSink& stream) const override;

private:
    int32_t appendEntry(const char* name);

    struct Entry {
        BaseObject* object;
        int32_t nameOffset;
    };
    Entry* entries() const { return reinterpret_cast<Entry*>(data_); }
    const char* pool() const { return static_cast<const char*>(poolData_); }

    MemHandle pool_ = nullptr;
    void* poolData_ = nullptr;
    int32_t lastIndex_ = 0;
};

} // namespace vt
