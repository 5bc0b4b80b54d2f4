/*
 * Writes small files into a temporary folder for checks that read a source tree from disk, and
 * removes the folder again.
 */
#pragma once
// A throw-away source tree under the temporary folder, one per test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vt::design::testing {

class ScratchTree {
public:
    ScratchTree() {
        // Process id and test name keep parallel runs apart. A test must be running, or
        // current_test_info() is null.
        root_ = std::filesystem::temp_directory_path() /
                ("vt_design_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    ~ScratchTree() { std::filesystem::remove_all(root_); }
    ScratchTree(const ScratchTree&) = delete;
    ScratchTree& operator=(const ScratchTree&) = delete;

    void write(const std::string& rel, const std::string& text) {
        std::filesystem::create_directories((root_ / rel).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // check reads it.
        std::ofstream(root_ / rel) << text;
    }
    std::string root() const { return root_.string(); }

private:
    std::filesystem::path root_;
};

}  // namespace vt::design::testing
