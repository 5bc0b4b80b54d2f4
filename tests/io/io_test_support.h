#pragma once
// Helpers shared by the io tests: scratch folders, whole-file access, reference handling.
#include <string>

#include "core/base_object.h"
#include "core/text_string.h"
#include "tests/platform/scratch_folder.h"

namespace vt::iotest {

using platform::testing::ScopedEnvironment;
using platform::testing::ScratchFolder;

// Holds one reference and drops it at the end of the scope.
template <class T>
class Ref {
public:
    explicit Ref(T* obj = nullptr) : obj_(obj) {}
    ~Ref() { Release(obj_); }
    Ref(Ref&& other) noexcept : obj_(other.obj_) { other.obj_ = nullptr; }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* get() const { return obj_; }
    T* operator->() const { return obj_; }
    T& operator*() const { return *obj_; }
    explicit operator bool() const { return obj_ != nullptr; }
    void reset(T* obj = nullptr) {
        Release(obj_);
        obj_ = obj;
    }

private:
    T* obj_;
};

inline std::string text(const TextString* s) { return s ? std::string(s->data(), s->length()) : "<null>"; }

// Bytes 0, 1, 2, ... 255, 0, 1, ...: every offset's byte is known.
inline std::string patternBytes(size_t n) {
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i * 7 + i / 256);
    return bytes;
}

// The resources the io tests see (test_resources.cpp).
inline constexpr const char* kGreetingResource = "GREETING";
inline constexpr const char* kGreetingText = "line one\r\nline two\n";

}  // namespace vt::iotest
