/*
 * Ties two kinds of test set-up to object lifetime: a uniquely named temporary directory with
 * shortcuts for its files, and changes to the process environment. When both are used, declare the
 * folder first; destructors run in reverse, so variables pointing into it are restored before it
 * disappears.
 */
#pragma once
// Test helpers: a fresh folder removed afterwards, and environment variables set for a scope.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace vt::platform::testing {

class ScratchFolder {
public:
    ScratchFolder() {
        // mkdtemp replaces the six X characters in place, so it needs a writable, zero-terminated
        // copy of the pattern. path_ stays empty if it fails.
        std::string pattern = (std::filesystem::temp_directory_path() / "vt_platform_XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (::mkdtemp(buffer.data())) path_ = buffer.data();
    }
    ~ScratchFolder() {
        // The error_code overloads keep file system errors from being thrown out of the
        // destructor. Rights are given back while the iterator stands on a directory, before
        // increment tries to descend into it.
        std::error_code ignored;
        // Folders a test made unwritable must be opened again before they can be removed.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
            if (it->is_directory(ignored)) std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

    // Creates missing parents and replaces an existing file. The temporary stream closes at the
    // end of its statement, so the bytes are written out before the method returns.
    void write(const std::string& rel, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(*this / rel).parent_path());
        std::ofstream(*this / rel, std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string.
    std::string read(const std::string& rel) const {
        std::ifstream in(*this / rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string path_;
};

// Sets (or, with nullopt, removes) environment variables; puts the old values back.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(std::initializer_list<std::pair<const char*, std::optional<std::string>>> values) {
        for (const auto& [name, value] : values) set(name, value);
    }
    ~ScopedEnvironment() {
        // Undoing in reverse matters when one name was set twice. If it was unset, then became A,
        // then B, saved_ holds "unset, A"; walking backwards restores A and finally unsets it.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else ::unsetenv(it->first.c_str());
        }
    }
    void set(const char* name, const std::optional<std::string>& value) {
        // The old value is copied before the change because setenv may invalidate the pointer from
        // getenv.
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace vt::platform::testing
