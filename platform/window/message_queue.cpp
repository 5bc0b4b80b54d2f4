// The message queue: post, peek, wait, dispatch, translate.
#include <algorithm>
#include <csignal>

#include "platform/window/window_internal.h"

namespace vt::platform {
using namespace detail;

namespace {

// The C++ standard lets a signal handler write this type, so RequestStop can be called from one.
volatile std::sig_atomic_t stopFlag = 0;

// Both bounds are inclusive; 0, 0 means no limit, so Null cannot be asked for alone.
bool inRange(Message m, Message first, Message last) {
    if (first == 0 && last == 0) return true;
    return m >= first && m <= last;
}

// True when the two inclusive ranges share a number: 0x0200 to 0x020A misses the keys, which end
// at 0x0106.
bool rangeTouches(Message first, Message last, Message lo, Message hi) {
    if (first == 0 && last == 0) return true;
    return !(last < lo || first > hi);
}

void pollBackend(System* s) {
    Event e;
    // A bounded batch keeps a flood of events from starving painting.
    for (int i = 0; i < 256 && s->backend->pollEvent(e); ++i) s->input.push_back(std::move(e));
}

// Time and cursor are taken when the record is made: at posting for posted messages, at the peek
// for Paint and Timer.
MessageRecord makeRecord(WindowHandle h, Message m, WParam w, LParam l) {
    MessageRecord r;
    r.window = h;
    r.message = m;
    r.wparam = w;
    r.lparam = l;
    System* s = sys();
    if (s) {
        r.time = s->options.clock();
        r.cursor = s->cursor;
    }
    return r;
}

}  // namespace

// A null handle is accepted and queues a message for no window, which DispatchMessage drops; a
// handle that names nothing is refused.
bool PostMessage(WindowHandle h, Message m, WParam w, LParam l) {
    System* s = sys();
    if (!s) return false;
    if (h && !find(h)) return false;
    s->posted.push_back(makeRecord(h, m, w, l));
    return true;
}

void PostQuitMessage(int exitCode) {
    System* s = sys();
    if (!s) return;
    // Quit goes to the back, so messages posted earlier come first. It has no window, so a peek
    // filtered to one passes over it.
    s->posted.push_back(makeRecord({}, msg::Quit, static_cast<WParam>(exitCode), 0));
}

// Looks for work in a fixed order: posted messages, converted input, Paint, hover, then due
// timers. Presents are flushed here only when nothing is found.
bool PeekMessage(MessageRecord& out, WindowHandle filter, Message first, Message last, unsigned flags) {
    System* s = sys();
    if (!s) return false;
    const bool remove = (flags & kPeekRemove) != 0;
    const bool wantInput = rangeTouches(first, last, msg::FirstKey, msg::LastKey) ||
                           rangeTouches(first, last, msg::FirstMouse, msg::LastMouse) ||
                           rangeTouches(first, last, msg::MouseLeave, msg::MouseLeave);
    pollBackend(s);
    for (int guard = 0; guard < 100000; ++guard) {
        for (auto it = s->posted.begin(); it != s->posted.end(); ++it) {
            if (filter && it->window != filter) continue;
            if (!inRange(it->message, first, last)) continue;
            out = *it;
            if (remove) s->posted.erase(it);
            return true;
        }
        // Input is converted step by step and the posted list searched again after each step, so
        // messages the conversion queued are found before Paint and timers.
        if (!wantInput || !convertNextInput()) break;
    }
    if (inRange(msg::Paint, first, last)) {
        WindowHandle target;
        if (findPaintTarget(filter, target)) {
            // This Paint is made on the spot and not taken from the queue, so kPeekRemove makes no
            // difference to it.
            out = makeRecord(target, msg::Paint, 0, 0);
            return true;
        }
    }
    if (remove && inRange(msg::MouseHover, first, last) && !filter) {
        if (takeHover(out)) return true;
    }
    if (inRange(msg::Timer, first, last)) {
        const std::uint64_t now = s->options.clock();
        for (TimerRecord& t : s->timers) {
            if (filter && t.window != filter) continue;
            if (t.due > now) continue;
            out = makeRecord(t.window, msg::Timer, t.id, 0);
            // Counts from now, not from the old due time, so missed ticks collapse into one: due
            // at 100 with interval 50 and read at 230, the timer is next due at 280.
            if (remove) t.due = now + t.interval;
            return true;
        }
    }
    FlushPresents();
    return false;
}

void WaitMessage(int maxMs) {
    System* s = sys();
    if (!s) return;
    if (!s->posted.empty() || !s->input.empty()) return;
    WindowHandle paint;
    if (findPaintTarget({}, paint)) return;
    const std::uint64_t now = s->options.clock();
    std::uint64_t timeout = static_cast<std::uint64_t>(std::max(0, maxMs));
    // The nearest deadline wins: with maxMs 50 and a timer due in 20 ms the wait is 20, and an
    // overdue timer makes it 0.
    for (const TimerRecord& t : s->timers) timeout = std::min(timeout, t.due > now ? t.due - now : 0);
    if (!s->hoverSent && find(s->mouseOver))
        timeout = std::min(timeout, s->hoverDue > now ? s->hoverDue - now : 0);
    FlushPresents();
    Event e;
    if (s->backend->waitEvent(e, static_cast<int>(timeout))) s->input.push_back(std::move(e));
}

// False means either Quit, with the exit code in out.wparam, or that the system is gone.
bool GetMessage(MessageRecord& out) {
    for (;;) {
        if (!sys()) return false;
        if (PeekMessage(out)) return out.message != msg::Quit;
        WaitMessage(50);
    }
}

LResult DispatchMessage(const MessageRecord& m) {
    if (!m.window || m.message == msg::Quit) return 0;
    WindowData* d = find(m.window);
    if (!d) return 0;
    if (m.message == msg::Paint) {
        d->paintDepth = 0;
        // The procedure may destroy the window, so d is not used after this call and the follow-up
        // goes by handle.
        const LResult r = SendMessage(m.window, m.message, m.wparam, m.lparam);
        afterPaintDispatch(m.window);
        return r;
    }
    return SendMessage(m.window, m.message, m.wparam, m.lparam);
}

// Plain letters without Control or Alt give false here; no character is made for them.
bool TranslateMessage(const MessageRecord& m) {
    System* s = sys();
    if (!s || !m.window) return false;
    if (m.message != msg::KeyDown && m.message != msg::SysKeyDown) return false;
    const unsigned k = static_cast<unsigned>(m.wparam);
    int ch = -1;
    Message charMsg = msg::Char;
    if (m.message == msg::SysKeyDown) {
        // Alt+letter or digit: the mnemonic character.
        if (k >= 'A' && k <= 'Z') ch = static_cast<int>(k - 'A' + 'a');
        else if (k >= '0' && k <= '9') ch = static_cast<int>(k);
        charMsg = msg::SysChar;
    } else if (k == key::Backspace || k == key::Tab || k == key::Return || k == key::Escape) {
        ch = static_cast<int>(k);
    } else if (IsKeyDown(key::Control) && !IsKeyDown(key::Alt) && k >= 'A' && k <= 'Z') {
        // Control+C becomes 'C' - 'A' + 1 = 3, the ASCII control character.
        ch = static_cast<int>(k - 'A' + 1);
    }
    if (ch < 0) return false;
    // The character comes next, before anything queued behind the key.
    s->posted.push_front(makeRecord(m.window, charMsg, static_cast<WParam>(ch), m.lparam));
    return true;
}

// Only sets the flag; GetMessage does not test it itself, so a loop that should end has to ask
// StopRequested.
void RequestStop() noexcept { stopFlag = 1; }
bool StopRequested() noexcept { return stopFlag != 0; }
void ClearStop() noexcept { stopFlag = 0; }

}  // namespace vt::platform
