#include "core/object_list.h"

#include <cstddef>
#include <vector>

namespace vt {

ObjectList::ObjectList() : HandleArray(sizeof(BaseObject*), 0, 8) {}

ObjectList::~ObjectList() { Clear(); }

void ObjectList::Append(BaseObject* obj) {
    const int32_t index = count_;
    AppendElements(1);
    if (count_ == index + 1) items()[index] = AddRef(obj);
}

void ObjectList::InsertAt(BaseObject* obj, int32_t index) {
    if (index >= count_) {
        Append(obj);
        return;
    }
    if (index < 0) index = 0;
    const int32_t before = count_;
    InsertElements(index, 1);
    if (count_ == before + 1) items()[index] = AddRef(obj);
}

int32_t ObjectList::IndexOf(const BaseObject* obj) const {
    BaseObject* const* list = items();
    for (int32_t i = 0; i < count_; ++i) {
        if (list[i] == obj) return i;
    }
    return -1;
}

void ObjectList::Remove(BaseObject* obj) {
    const int32_t index = IndexOf(obj);
    if (index < 0) return;
    BaseObject* held = items()[index];
    RemoveElements(index, 1);
    Release(held);
}

void ObjectList::RemoveAt(int32_t index) {
    if (index < 0 || index >= count_) return;
    Remove(At(index));
}

void ObjectList::Clear() {
    // Items go one at a time from the end, so a destructor that looks at this list meanwhile
    // finds only live references.
    while (count_ > 0) {
        BaseObject* held = items()[count_ - 1];
        RemoveElements(count_ - 1, 1);
        Release(held);
    }
}

// Each item walks the items already placed from the first and stops at the first placed
// item p with r >= 0, where r = p.Compare(item), or item.Compare(p) when reversed. A tie
// goes right after p, a positive r right before it; with no stop the item goes last.
// Later equal items therefore land right after the first one in reverse order of arrival
// (P, Q, R all equal end as P, R, Q); callers rely on this order.
void ObjectList::Sort(intptr_t context, bool reversed, int32_t limit) {
    std::vector<BaseObject*> placed;
    placed.reserve(static_cast<std::size_t>(count_));
    BaseObject* const* list = items();
    for (int32_t i = 0; i < count_; ++i) {
        BaseObject* item = list[i];
        if (i >= limit) {
            placed.push_back(item);
            continue;
        }
        std::size_t at = placed.size();
        for (std::size_t j = 0; j < placed.size(); ++j) {
            const BaseObject* p = placed[j];
            const int32_t r = reversed ? item->Compare(p, context) : p->Compare(item, context);
            if (r >= 0) {
                at = r == 0 ? j + 1 : j;
                break;
            }
        }
        placed.insert(placed.begin() + static_cast<std::ptrdiff_t>(at), item);
    }
    BaseObject** out = items();
    for (int32_t i = 0; i < count_; ++i) out[i] = placed[static_cast<std::size_t>(i)];
}

int16_t ObjectList::Write(ByteSink& stream) const {
    if (int16_t status = stream.putInt32(count_)) return status;
    for (BaseObject* item : *this) {
        if (int16_t status = stream.putInt32(item ? item->Kind() : 0)) return status;
        if (!item) continue;
        if (int16_t status = item->Write(stream)) return status;
    }
    return 0;
}

} // namespace vt
