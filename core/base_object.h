#pragma once
// Root of the class tree: a reference count, a kind tag, equality, ordering and
// serialisation. Objects are made with new and die when Release drops the count to 0.
#include <cstdint>
#include <type_traits>

#include "core/byte_sink.h"
#include "core/mem_handle.h"

namespace vt {

class OutputStream; // derives from ByteSink, so it can be passed to Write

enum KindTag : int32_t {
    kKindPlain = 1,
    kKindHandleArray = 2,
    kKindFileLocation = 3,
    kKindCanvas = 4,
    kKindWindow = 7,
    kKindDestroyed = -32000,
};

class BaseObject {
public:
    BaseObject() = default;
    BaseObject(const BaseObject&) = delete;
    BaseObject& operator=(const BaseObject&) = delete;

    virtual ~BaseObject();
    // Identity unless a class knows better.
    virtual bool IsEqual(const BaseObject* other) const;
    // Negative when this object belongs before other. Sort calls it a quadratic number of
    // times, so overrides must stay cheap.
    virtual int32_t Compare(const BaseObject* other, intptr_t context) const;
    // Serialisation; answers the first nonzero status of the sink.
    virtual int16_t Write(ByteSink& stream) const;

    int32_t RefCount() const { return refCount_; }
    int32_t Kind() const { return kind_; }

    // A new zero-filled block.
    static MemHandle AllocHandle(int32_t elementSize, int32_t count, int32_t growth);

protected:
    void SetKind(int32_t kind) { kind_ = kind; }

private:
    friend void AddRefObject(BaseObject* obj);
    friend void ReleaseObject(BaseObject* obj);

    int32_t refCount_ = 1;
    int32_t kind_ = kKindPlain;
};

// Untyped forms behind the templates below; both ignore null.
void AddRefObject(BaseObject* obj);
void ReleaseObject(BaseObject* obj);

template <class T>
T* AddRef(T* obj) {
    static_assert(std::is_base_of_v<BaseObject, T>);
    AddRefObject(obj);
    return obj;
}

// Nulls the variable before dropping the reference, so a destructor that looks at the
// variable again finds it empty.
template <class T>
void Release(T*& ref) {
    static_assert(std::is_base_of_v<BaseObject, T>);
    T* old = ref;
    ref = nullptr;
    ReleaseObject(old);
}

// Takes the new reference before dropping the old one: assigning the held object is safe.
template <class T, class U>
void Assign(T*& ref, U* obj) {
    static_assert(std::is_base_of_v<BaseObject, T>);
    static_assert(std::is_convertible_v<U*, T*>);
    T* old = ref;
    ref = AddRef(static_cast<T*>(obj));
    ReleaseObject(old);
}

template <class T>
void Assign(T*& ref, std::nullptr_t) {
    static_assert(std::is_base_of_v<BaseObject, T>);
    Release(ref);
}

} // namespace vt
