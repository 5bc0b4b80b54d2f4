/*
 * Maps names to counted object references by linear search. Names lie back to back with their
 * terminators in a byte pool that stays locked, and an entry holds its name's offset there.
 * Additions go through appendEntry and removals through RemoveAt, which keep the names in entry
 * order.
 */
#include "core/object_map.h"

#include <algorithm>
#include <cstring>

#include "core/byte_utils.h"
#include "core/text_string.h"

namespace vt {

ObjectMap::ObjectMap() : HandleArray(sizeof(Entry), 0, 8) {
    pool_ = mem::Alloc(1, 0, 256, true);
    if (pool_) poolData_ = mem::Lock(pool_);
}

ObjectMap::~ObjectMap() {
    for (int32_t i = 0; i < count_; ++i) Release(entries()[i].object);
    mem::FreeLocked(pool_);
}

int32_t ObjectMap::IndexOf(const char* name) const {
    if (!name) name = "";
    for (int32_t i = 0; i < count_; ++i) {
        if (std::strcmp(pool() + entries()[i].nameOffset, name) == 0) return i;
    }
    return -1;
}

BaseObject* ObjectMap::Find(const char* name) {
    const int32_t index = IndexOf(name);
    // A null result means no such name or an entry without an object; lastIndex_ equals count_
    // only in the first case.
    lastIndex_ = index < 0 ? count_ : index;
    return index < 0 ? nullptr : entries()[index].object;
}

// An entry for the name with no object; -1 when there is no room.
int32_t ObjectMap::appendEntry(const char* name) {
    if (!pool_) return -1;
    const int32_t size = StringLength(name) + 1;
    const int32_t offset = mem::Count(pool_);
    // The name may lie in the pool itself (a tail of a stored name), which can move.
    const bool inPool = name >= pool() && name < pool() + offset;
    const int64_t nameOffset = name - pool();
    char* room = static_cast<char*>(mem::Append(pool_, size, false));
    if (!room) return -1;
    // Append returns the first new byte, which sits at the old count, so stepping back by offset
    // gives the pool's current start.
    poolData_ = room - offset;
    std::memmove(room, inPool ? pool() + nameOffset : name, static_cast<size_t>(size));
    const int32_t index = count_;
    AppendElements(1);
    if (count_ != index + 1) {
        // The entry array could not grow, so the name's bytes are taken back; otherwise they would
        // stay in the pool with no entry.
        if (void* base = mem::SetCount(pool_, offset)) poolData_ = base;
        return -1;
    }
    entries()[index] = Entry{nullptr, offset};
    return index;
}

int32_t ObjectMap::Set(const char* name, BaseObject* obj) {
    if (!name) name = "";
    int32_t index = IndexOf(name);
    if (index < 0) index = appendEntry(name);
    if (index < 0) return -1;
    Assign(entries()[index].object, obj);
    return index;
}

// Skips the lookup, so a name may occur twice; IndexOf then finds the earliest entry.
int32_t ObjectMap::AppendDistinct(const char* name, BaseObject* obj) {
    const int32_t index = appendEntry(name ? name : "");
    if (index >= 0) Assign(entries()[index].object, obj);
    return index;
}

void ObjectMap::Remove(const char* name) {
    const int32_t index = IndexOf(name);
    if (index >= 0) RemoveAt(index);
}

void ObjectMap::RemoveAt(int32_t index) {
    if (index < 0 || index >= count_) return;
    BaseObject* held = entries()[index].object;
    const int32_t offset = entries()[index].nameOffset;
    const int32_t size = StringLength(pool() + offset) + 1;
    RemoveElements(index, 1);
    // With "ab", "c" and "de" at offsets 0, 3 and 5, removing index 1 cuts 2 bytes and moves "de"
    // to offset 3.
    mem::RemoveAt(pool_, offset, size);
    // Names are stored in entry order, so exactly the entries from index on follow it.
    for (int32_t i = index; i < count_; ++i) entries()[i].nameOffset -= size;
    // Comes last, so a destructor that reaches this map finds entries and offsets in step.
    Release(held);
}

void ObjectMap::RetainOnly(BaseObject* const* objects, int32_t n) {
    // Runs backwards, so RemoveAt shifts only entries already checked. A null or empty list
    // removes everything; an entry without an object stays only if the list contains null.
    for (int32_t i = count_ - 1; i >= 0; --i) {
        BaseObject* obj = entries()[i].object;
        const bool kept = objects && n > 0 && std::find(objects, objects + n, obj) != objects + n;
        if (!kept) RemoveAt(i);
    }
}

const char* ObjectMap::NameAt(int32_t index) const { return pool() + entries()[index].nameOffset; }

TextString* ObjectMap::NameTextAt(int32_t index) const { return new TextString(NameAt(index)); }

int16_t ObjectMap::Write(ByteSink& stream) const {
    if (int16_t status = stream.putInt32(count_)) return status;
    for (int32_t i = 0; i < count_; ++i) {
        const char* name = NameAt(i);
        // The length goes out without the terminator, and an empty name writes no bytes.
        const int32_t length = StringLength(name);
        if (int16_t status = stream.putInt32(length)) return status;
        if (length > 0) {
            if (int16_t status = stream.putBytes(name, length)) return status;
        }
        const BaseObject* obj = entries()[i].object;
        if (int16_t status = stream.putInt32(obj ? obj->Kind() : 0)) return status;
        if (obj) {
            if (int16_t status = obj->Write(stream)) return status;
        }
    }
    return 0;
}

} // namespace vt
