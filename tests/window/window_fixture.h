#pragma once
// A window layer on the headless backend with a clock the test moves, a window class that records
// what it receives, and helpers that click and type through the backend as a user would.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/window/dialog.h"
#include "platform/window/save_file_dialog.h"
#include "platform/window/window.h"

namespace vt::platform::testing {

struct Received {
    WindowHandle window;
    Message message;
    WParam wparam;
    LParam lparam;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A top-level window of the recording class at a screen rectangle (visible unless told).
    WindowHandle makeTop(const Rect& r = Rect::fromSize(100, 100, 400, 300), Style extra = style::Visible);
    // A child window of the recording class.
    WindowHandle makeChild(WindowHandle parent, const Rect& r, int id = 0, Style extra = style::Visible);

    // What the recording class does for a message of a window; nothing means default processing.
    using Handler = std::function<std::optional<LResult>(WindowHandle, Message, WParam, LParam)>;
    void onMessage(WindowHandle h, Handler handler) { handlers_[h.value] = std::move(handler); }

    // Runs the queue until it is empty, sending keyboard input of dialogs through IsDialogMessage.
    void pump();
    bool quitSeen() const { return quit_; }

    // Input as the display reports it, at a point in the client coordinates of `w`.
    Point onSurface(WindowHandle w, Point client) const;
    void click(WindowHandle w, Point client, MouseButton b = MouseButton::Left);
    void doubleClick(WindowHandle w, Point client);
    void press(WindowHandle w, Point client);
    void moveTo(WindowHandle w, Point client, unsigned buttons = 0);
    void release(WindowHandle w, Point client);
    void key(unsigned keyCode, unsigned modifiers = kModNone);
    void type(std::string_view text);
    Point centre(WindowHandle w) const;

    // Messages of one kind the recording class saw, in order.
    std::vector<Received> receivedOf(Message m, WindowHandle w = {}) const;
    std::vector<Message> messagesOf(WindowHandle w) const;
    void clearReceived() { received_.clear(); }

    // Runs the save dialog for owner; at each idle moment of its loop the next step runs with the
    // dialog's handle, and some while after the last one the dialog is cancelled.
    using DialogStep = std::function<void(WindowHandle)>;
    std::optional<std::string> runSaveDialog(WindowHandle owner, SaveFileOptions options, std::vector<DialogStep> steps);
    // The names the save dialog's list shows, in order.
    static std::vector<std::string> saveDialogNames(WindowHandle dlg);

    HeadlessBackend backend_;
    std::uint64_t now_ = 1000;
    std::vector<Received> received_;

private:
    std::map<std::uint32_t, Handler> handlers_;
    bool quit_ = false;
};

// A dialog template parsed from text; fails the test when the text does not parse.
DialogTemplate parseTemplate(std::string_view text);

}  // namespace vt::platform::testing
