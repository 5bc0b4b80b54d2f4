#include "core/base_object.h"

namespace vt {

BaseObject::~BaseObject() {
    // A volatile store, so the compiler keeps it although the object is dying: a stale
    // pointer then shows a tag no live object has.
    *const_cast<volatile int32_t*>(&kind_) = kKindDestroyed;
}

bool BaseObject::IsEqual(const BaseObject* other) const { return other == this; }

int32_t BaseObject::Compare(const BaseObject*, intptr_t) const { return 0; }

int16_t BaseObject::Write(ByteSink& stream) const {
    if (int16_t status = stream.putInt16(-32000)) return status;
    return stream.putInt32(0);
}

MemHandle BaseObject::AllocHandle(int32_t elementSize, int32_t count, int32_t growth) {
    return mem::Alloc(elementSize, count, growth, true);
}

void AddRefObject(BaseObject* obj) {
    if (obj) ++obj->refCount_;
}

void ReleaseObject(BaseObject* obj) {
    if (obj && --obj->refCount_ == 0) delete obj;
}

} // namespace vt
