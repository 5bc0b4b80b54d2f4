/*
 * Points the program's folders and document opener at a scratch place, then brings the headless
 * window layer and the application context up and down around a test. startLayer comes first,
 * openMain builds on it, and clicks go in through the backend and are settled before they return.
 * TearDown undoes this in reverse and may run more than once.
 */
#include "tests/app/app_sandbox.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/main_window.h"
#include "app/program.h"
#include "app/shell_opener.h"
#include "app/update_notice.h"
#include "platform/window/window.h"
#include "tests/ui/main_loop.h"
#include "ui/app_context.h"

namespace vt::apptest {

using namespace platform;

std::string unreachableServer() {
    // Bound but never listening: connections are refused at once.
    static int held = -1;
    // Static, like the socket, which is kept open so that nobody else gets the port. Later calls
    // return the same one.
    static int port = 0;
    if (held < 0) {
        held = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port is left at zero, so the system picks a free one and getsockname reads it back.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(held, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    return "http://127.0.0.1:" + std::to_string(port) + "/";
}

// dir_ is declared before env_, so the scratch folder exists when these paths are built from it.
AppSandbox::AppSandbox()
    : env_({{"XDG_CONFIG_HOME", dir_ / "config"},
            {"XDG_DATA_HOME", dir_ / "data"},
            {"VELTRASCO_OPENER", std::string("/bin/true")},
            // The desktop's scale would make every window another size.
            {"GDK_SCALE", std::nullopt},
            {"VELTRASCO_HEADLESS_SCREEN", std::nullopt},
            {"http_proxy", std::nullopt},
            {"HTTP_PROXY", std::nullopt},
            {"all_proxy", std::nullopt},
            {"ALL_PROXY", std::nullopt}}) {
    // Records the request before deciding the outcome, so a failed opening is listed too. The
    // lambda holds this object, so the destructor has to remove it.
    SetDocumentOpener([this](const char* type, const char* target) {
        opened.emplace_back(type ? type : "", target ? target : "");
        return openFailure.empty() ? Status::Ok() : Status::Error(openFailure);
    });
}

AppSandbox::~AppSandbox() {
    SetDocumentOpener(nullptr);
    // A test's hook may refer to its local variables, which are gone by now.
    UpdateNotice::SetShownHook(nullptr);
}

void ShellTest::startLayer(Size screen) {
    backend_ = std::make_unique<HeadlessBackend>(screen);
    ASSERT_TRUE(InitializeWindowing(*backend_));
    // Set only once the layer is up, so TearDown does not shut down what never started.
    layerUp_ = true;
    ASSERT_TRUE(AppContext::Get().Initialize());
}

RefPtr<MainWindow> ShellTest::openMain(const std::string& feed) {
    RefPtr<MainWindow> window = openMainWindow(feed);
    EXPECT_NE(window.get(), nullptr);
    return window;
}

void ShellTest::settle() {
    vt::testing::runUntilIdle();
    FlushPresents();
}

// Clicks the control's centre in the coordinates of its top-level window, as the backend expects,
// so the click passes through ordinary hit testing.
void ShellTest::clickControl(WindowHandle control) {
    const WindowHandle top = GetTopLevel(control);
    const Rect r = MapWindowRect(control, top, GetClientRect(control));
    const Point p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    const SurfaceId surface = GetWindowSurface(top);
    backend_->injectMouseMove(surface, p);
    backend_->injectClick(surface, p);
    settle();
}

// Tests that try several screens call this themselves between passes. The context goes before the
// window layer it uses, and layerUp_ keeps a second call from shutting the layer down again.
void ShellTest::TearDown() {
    AppContext& app = AppContext::Get();
    if (FrameWindow* main = app.mainWindow()) main->CanClose();
    app.Shutdown();
    app.ClearQuit();
    if (layerUp_) ShutdownWindowing();
    layerUp_ = false;
}

}  // namespace vt::apptest
