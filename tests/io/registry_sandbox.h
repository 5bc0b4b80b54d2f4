/*
 * Redirects the registry file and the XDG config and data folders into a scratch folder while a
 * test fixture lives. The static helpers use platform::RegistryKey directly under the current
 * user's root, not the class being tested, so a test can prepare the stored state first and
 * inspect it independently afterwards.
 */
#pragma once
// A registry file and user folders of the test's own, so that no test touches the real
// user's configuration, with a few direct registry reads and writes.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "tests/io/io_test_support.h"

namespace vt::iotest {

inline constexpr const char* kStoreKey = "Software\\KVR\\Veltrasco";

class RegistrySandbox : public ::testing::Test {
protected:
    // Runs before the test body and before any derived fixture's constructor, so a store opened
    // there already sees the redirected path.
    RegistrySandbox()
        : env_({{"XDG_CONFIG_HOME", dir_ / "config"}, {"XDG_DATA_HOME", dir_ / "data"}}) {
        platform::setRegistryFilePath(registryFile());
    }
    ~RegistrySandbox() override { platform::setRegistryFilePath(""); }

    // Only names the path; it creates neither the folder nor the file.
    std::string registryFile() const { return dir_ / "config/veltrasco/registry"; }

    // Sets values below HKEY_CURRENT_USER\<path>, creating the key.
    static void seed(const std::string& path, const std::vector<std::pair<std::string, std::string>>& values) {
        platform::RegistryKey key;
        // A failed ASSERT returns from this helper only, and the calling test carries on with the
        // failure recorded. The macro also requires a void function, which is why the reading
        // helpers report through their results instead.
        ASSERT_EQ(platform::RegistryKey::create(platform::RegistryRoot::CurrentUser, path, key),
                  platform::RegistryStatus::Ok);
        for (const auto& [name, data] : values) ASSERT_EQ(key.setValue(name, data), platform::RegistryStatus::Ok);
    }

    // The value's data, or "<none>".
    static std::string stored(const std::string& path, const std::string& name) {
        // A missing key and a missing value give the same answer.
        platform::RegistryKey key;
        if (platform::RegistryKey::open(platform::RegistryRoot::CurrentUser, path, key) != platform::RegistryStatus::Ok)
            return "<none>";
        std::string data;
        return key.queryValue(name, data) == platform::RegistryStatus::Ok ? data : "<none>";
    }

    // The key's value names in enumeration order.
    static std::vector<std::string> valueNames(const std::string& path) {
        std::vector<std::string> names;
        platform::RegistryKey key;
        if (platform::RegistryKey::open(platform::RegistryRoot::CurrentUser, path, key) != platform::RegistryStatus::Ok)
            return names;
        for (uint32_t i = 0;; ++i) {
            char name[1024];
            // Must be reset on every pass: it goes in as the buffer's capacity and comes back as
            // the length of the name. The null data pointer asks for the name alone.
            uint32_t nameSize = sizeof name;
            uint32_t dataSize = 0;
            if (key.enumValue(i, name, nameSize, nullptr, dataSize) != platform::RegistryStatus::Ok) break;
            names.emplace_back(name, nameSize);
        }
        return names;
    }

    // Removes the key with everything below it.
    static void removeKey(const std::string& path) {
        // A key that is not there counts as removed, so loops can call this before their first
        // seed.
        const platform::RegistryStatus status = platform::RegistryKey::remove(platform::RegistryRoot::CurrentUser, path);
        ASSERT_TRUE(status == platform::RegistryStatus::Ok || status == platform::RegistryStatus::NotFound);
    }

    static void removeValue(const std::string& path, const std::string& name) {
        platform::RegistryKey key;
        // Unlike removeKey, this requires both the key and the value to exist.
        ASSERT_EQ(platform::RegistryKey::open(platform::RegistryRoot::CurrentUser, path, key),
                  platform::RegistryStatus::Ok);
        ASSERT_EQ(key.deleteValue(name), platform::RegistryStatus::Ok);
    }

    // Must stay declared before env_, whose initializer builds its paths from this folder;
    // declaration order, not the order in the constructor, decides.
    ScratchFolder dir_;
    ScopedEnvironment env_;
};

}  // namespace vt::iotest
