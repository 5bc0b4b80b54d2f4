#pragma once
// Counted references to BaseObjects that release themselves: whoever holds a RefPtr holds a
// reference, and nothing calls Release by hand. A RefPtr may be null; a NonnullRefPtr never is.
// Adopt takes over the reference a new object starts with (new X has a count of 1). A member
// may name a class only declared so far; the class must be complete where the holder dies.
#include <cstddef>
#include <type_traits>
#include <utility>

#include "core/base_object.h"

namespace vt {

template <class T>
class NonnullRefPtr;

template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Takes a reference of its own.
    RefPtr(T* object) : object_(AddRef(object)) {}
    RefPtr(const RefPtr& other) : object_(AddRef(other.object_)) {}
    RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(const RefPtr<U>& other) : object_(AddRef(static_cast<T*>(other.get()))) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(const NonnullRefPtr<U>& other) : object_(AddRef(static_cast<T*>(other.get()))) {}
    ~RefPtr() { Release(object_); }

    // The new reference is taken before the old one is dropped, so assigning the held object
    // is safe.
    RefPtr& operator=(const RefPtr& other) {
        Assign(object_, other.object_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(object_, std::exchange(other.object_, nullptr));
            Release(old);
        }
        return *this;
    }
    RefPtr& operator=(T* object) {
        Assign(object_, object);
        return *this;
    }
    RefPtr& operator=(std::nullptr_t) {
        Release(object_);
        return *this;
    }

    // Drops the reference; the pointer reads null before the object can die.
    void reset() { Release(object_); }
    // Hands the reference to the caller, who must release it.
    [[nodiscard]] T* leak() { return std::exchange(object_, nullptr); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.object_ == b.object_; }
    friend bool operator==(const RefPtr& a, const T* b) { return a.object_ == b; }

    static RefPtr Adopt(T* fresh) {
        RefPtr r;
        r.object_ = fresh;
        return r;
    }

private:
    T* object_ = nullptr;
};

template <class T>
class NonnullRefPtr {
public:
    // Takes a reference of its own.
    NonnullRefPtr(T& object) : object_(AddRef(&object)) {}
    NonnullRefPtr(const NonnullRefPtr& other) : object_(AddRef(other.object_)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    NonnullRefPtr(const NonnullRefPtr<U>& other) : object_(AddRef(static_cast<T*>(other.get()))) {}
    // No move: a moved-from NonnullRefPtr would be null.
    ~NonnullRefPtr() { Release(object_); }

    NonnullRefPtr& operator=(const NonnullRefPtr& other) {
        Assign(object_, other.object_);
        return *this;
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    operator T&() const { return *object_; }

    static NonnullRefPtr Adopt(T& fresh) { return NonnullRefPtr(fresh, kAdopt); }

private:
    enum AdoptTag { kAdopt };
    NonnullRefPtr(T& fresh, AdoptTag) : object_(&fresh) {}

    T* object_;
};

// A new object held by the reference it starts with.
template <class T, class... Args>
NonnullRefPtr<T> MakeRef(Args&&... args) {
    return NonnullRefPtr<T>::Adopt(*new T(std::forward<Args>(args)...));
}

// Takes over the reference of a new object, or of one a call handed over; null stays null.
template <class T>
RefPtr<T> AdoptRef(T* fresh) {
    return RefPtr<T>::Adopt(fresh);
}

}  // namespace vt
