#include "app/live_work.h"

#include <exception>

#include "app/interrupt.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "ui/app_context.h"

namespace vt {

using namespace platform;

namespace {

// Enough for a burst of mouse moves; paints come when the queue is empty.
constexpr int kMessagesPerPass = 64;

}  // namespace

bool LiveWork::begin(Job job) {
    if (job_ != Job::None || job == Job::None) return false;
    job_ = job;
    stopAsked_ = false;
    return true;
}

void LiveWork::end() {
    job_ = Job::None;
    stopAsked_ = false;
}

const char* LiveWork::busyReason() const { return job_ == Job::DataUpdate ? kUpdatingText : nullptr; }

bool LiveWork::quitting() { return Interrupted() || AppContext::Get().quitRequested(); }

bool LiveWork::keepGoing() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPump_ >= std::chrono::milliseconds(kPumpIntervalMs)) {
        lastPump_ = now;
        pump();
    }
    return !stopAsked_ && !quitting();
}

bool LiveWork::keepGoingUnlessQuitting() {
    (void)keepGoing();
    return !quitting();
}

bool LiveWork::waitStep() {
    pump();
    return !stopAsked_ && !quitting();
}

void LiveWork::pump() {
    // A handler that itself runs long work (a modal box opened meanwhile) must not pump again.
    if (pumping_) return;
    pumping_ = true;
    ++passes_;
    AppContext& app = AppContext::Get();
    app.UpdateHover();
    app.RunCommands();
    for (int i = 0; i < kMessagesPerPass && !quitting(); ++i) {
        MessageRecord m;
        if (!PeekMessage(m)) break;
        if (m.message == msg::Quit) {
            app.RequestQuit();
            break;
        }
        if (m.message == msg::KeyDown && m.wparam == key::Escape) {
            stopAsked_ = true;
            continue;
        }
        try {
            const WindowHandle owner = app.DialogOwnerOf(m.window);
            if (app.IsDialogRegistered(owner) && IsDialogMessage(owner, m)) continue;
            TranslateMessage(m);
            DispatchMessage(m);
        } catch (const std::exception&) {
            // A failing handler loses its message, not the work.
        }
    }
    FlushPresents();
    pumping_ = false;
}

}  // namespace vt
