#pragma once
// The shell's tests run in a sandbox: XDG folders (and so the registry file and the data
// folder) in a scratch folder, the desktop opener replaced by a program that does nothing, and
// the documents the program opens recorded instead of started.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ref_ptr.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/window/window.h"
#include "tests/platform/scratch_folder.h"

namespace vt {
class MainWindow;
}

namespace vt::apptest {

using platform::testing::ScopedEnvironment;
using platform::testing::ScratchFolder;

// A port on 127.0.0.1 where nothing listens: the data server of tests that need none.
std::string unreachableServer();

class AppSandbox : public ::testing::Test {
protected:
    AppSandbox();
    ~AppSandbox() override;

    std::string dataFolder() const { return dir_ / "data/KVR/Stock Data"; }

    // (file type, target) of every document the program asked to open.
    std::vector<std::pair<std::string, std::string>> opened;
    // Non-empty: every opening fails with this reason.
    std::string openFailure;

    ScratchFolder dir_;
    ScopedEnvironment env_;
};

// The window layer on a headless screen of that size and the application context on it.
class ShellTest : public AppSandbox {
protected:
    void startLayer(platform::Size screen = platform::HeadlessBackend::kDefaultScreen);
    // The main window built as the entry routine builds it (the context holds it too).
    RefPtr<MainWindow> openMain(const std::string& feed = unreachableServer());
    // Passes of the main loop until nothing is left to do.
    void settle();
    void clickControl(platform::WindowHandle control);
    void TearDown() override;

    std::unique_ptr<platform::HeadlessBackend> backend_;
    bool layerUp_ = false;
};

}  // namespace vt::apptest
