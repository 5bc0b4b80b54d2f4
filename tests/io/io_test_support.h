#pragma once
// Helpers shared by the io tests: scratch folders, whole-file access.
#include <string>

#include "core/ref_ptr.h"
#include "core/text_string.h"
#include "tests/platform/scratch_folder.h"

namespace vt::iotest {

using platform::testing::ScopedEnvironment;
using platform::testing::ScratchFolder;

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
