#pragma once
// The few POSIX calls the shared test fixtures use, for the Windows build of the tests
// (included before every test source there). The programs themselves never use this.
#include <cstdlib>
#include <cstring>
#include <direct.h>
#include <random>
#include <string>

inline int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && std::getenv(name)) return 0;
    return ::_putenv_s(name, value);
}

inline int unsetenv(const char* name) { return ::_putenv_s(name, ""); }

// Fills the trailing XXXXXX and makes the folder; the template is changed in place.
inline char* mkdtemp(char* pattern) {
    const std::size_t length = std::strlen(pattern);
    if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) return nullptr;
    static std::mt19937 random{std::random_device{}()};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = length - 6; i < length; ++i) pattern[i] = letters[random() % 36];
        if (::_mkdir(pattern) == 0) return pattern;
    }
    return nullptr;
}
