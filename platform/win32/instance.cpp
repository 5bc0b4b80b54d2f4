// One running copy per user on Windows: a named mutex in the session's namespace says which
// copy runs, and a named pipe of that user's carries a later copy's message to it. The pipe
// is in non-waiting mode, so poll() reads as the POSIX socket does: what has come, never waiting.
// A pipe's default rights let only its owner (and administrators) write to it.
#include "platform/instance_message.h"

#include <deque>
#include <windows.h>

#include "platform/win32/text_utf16.h"

namespace vt::platform {
namespace {

constexpr std::size_t kMaxMessageBytes = InstanceChannel::kMaxMessageBytes;
// Pipe instances kept waiting, as a socket's backlog: later copies that come between two polls.
constexpr std::size_t kWaitingInstances = 16;
// Room for a whole message, so that a sender's write never waits for the running copy.
constexpr DWORD kPipeBuffer = static_cast<DWORD>(kMaxMessageBytes + 4096);

std::string userName() {
    wchar_t buffer[257];
    DWORD size = 257;
    return ::GetUserNameW(buffer, &size) ? win32::toUtf8(buffer) : std::string("user");
}

std::wstring objectName(const std::string& name) {
    std::string text = "veltrasco-instance-" + userName() + "-" + name;
    for (char& c : text)
        if (c == '\\') c = '_';  // a backslash would name a namespace
    if (text.size() > 200) text.resize(200);
    return win32::toUtf16(text);
}

std::wstring pipeName(const std::string& name) { return L"\\\\.\\pipe\\" + objectName(name); }

HANDLE newPipe(const std::wstring& path, bool first) {
    return ::CreateNamedPipeW(path.c_str(),
                              PIPE_ACCESS_INBOUND | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
                              PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_NOWAIT | PIPE_REJECT_REMOTE_CLIENTS,
                              PIPE_UNLIMITED_INSTANCES, 0, kPipeBuffer, 0, nullptr);
}

struct Sender {
    HANDLE pipe = INVALID_HANDLE_VALUE;
    std::string bytes;
};

InstanceRead readAvailable(Sender& sender) {
    char buffer[4096];
    for (;;) {
        DWORD n = 0;
        if (::ReadFile(sender.pipe, buffer, sizeof buffer, &n, nullptr)) {
            if (n == 0) return InstanceRead::Pending;
            sender.bytes.append(buffer, n);
            if (sender.bytes.size() > kMaxMessageBytes) return InstanceRead::Dropped;
            continue;
        }
        const DWORD error = ::GetLastError();
        if (error == ERROR_NO_DATA) return InstanceRead::Pending;
        if (error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED) return InstanceRead::Finished;
        return InstanceRead::Dropped;
    }
}

void closePipe(HANDLE pipe) {
    ::DisconnectNamedPipe(pipe);
    ::CloseHandle(pipe);
}

}  // namespace

struct InstanceChannel::State {
    HANDLE mutex = nullptr;
    std::deque<HANDLE> listeners;  // waiting instances, oldest first: senders take them in that order
    std::wstring path;
    std::deque<Sender> senders;
};

InstanceChannel::InstanceChannel(std::string name) : name_(std::move(name)), state_(std::make_unique<State>()) {}

InstanceChannel::~InstanceChannel() {
    for (Sender& sender : state_->senders) closePipe(sender.pipe);
    for (HANDLE listener : state_->listeners) closePipe(listener);
    if (state_->mutex) ::CloseHandle(state_->mutex);
}

bool InstanceChannel::claim() {
    if (state_->mutex) return true;
    HANDLE mutex = ::CreateMutexW(nullptr, TRUE, (L"Local\\" + objectName(name_)).c_str());
    if (!mutex) return false;
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return false;
    }
    state_->path = pipeName(name_);
    HANDLE pipe = newPipe(state_->path, true);
    if (pipe == INVALID_HANDLE_VALUE) {
        ::CloseHandle(mutex);
        return false;
    }
    state_->mutex = mutex;
    state_->listeners.push_back(pipe);
    while (state_->listeners.size() < kWaitingInstances) {
        pipe = newPipe(state_->path, false);
        if (pipe == INVALID_HANDLE_VALUE) break;
        state_->listeners.push_back(pipe);
    }
    return true;
}

bool InstanceChannel::isRunningCopy() const { return state_->mutex != nullptr; }

std::vector<InstanceMessage> InstanceChannel::poll() {
    std::vector<InstanceMessage> messages;
    if (!state_->mutex) return messages;

    const auto closeSender = [](Sender& sender) { closePipe(sender.pipe); };
    readHeldInstanceSenders(state_->senders, messages, readAvailable, closeSender);

    // Each connected instance becomes a sender; a fresh one takes its place at the back.
    const std::size_t waiting = state_->listeners.size();
    for (std::size_t i = 0; i < waiting; ++i) {
        HANDLE pipe = state_->listeners.front();
        state_->listeners.pop_front();
        const BOOL connected = ::ConnectNamedPipe(pipe, nullptr);
        const DWORD error = ::GetLastError();
        if (!connected && error != ERROR_PIPE_CONNECTED && error != ERROR_NO_DATA) {
            state_->listeners.push_back(pipe);  // nobody on this one yet
            continue;
        }
        HANDLE fresh = newPipe(state_->path, false);
        if (fresh != INVALID_HANDLE_VALUE) state_->listeners.push_back(fresh);
        readNewInstanceSender(state_->senders, Sender{pipe, std::string()}, messages, readAvailable, closeSender);
    }
    return messages;
}

bool InstanceChannel::notifyRunningCopy(const std::string& name, const InstanceMessage& message) {
    std::string bytes;
    if (!encodeInstanceMessage(message, bytes)) return false;
    const std::wstring path = pipeName(name);
    HANDLE pipe = INVALID_HANDLE_VALUE;
    // A busy pipe is waited for briefly: a running copy that stopped polling must not hang this one.
    for (int attempt = 0; attempt < 2 && pipe == INVALID_HANDLE_VALUE; ++attempt) {
        pipe = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
        if (pipe == INVALID_HANDLE_VALUE && (::GetLastError() != ERROR_PIPE_BUSY || !::WaitNamedPipeW(path.c_str(), 2000)))
            return false;
    }
    if (pipe == INVALID_HANDLE_VALUE) return false;
    // The write may wait for the running copy to read; it gets two seconds, as on POSIX.
    bool ok = true;
    if (!bytes.empty()) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        DWORD written = 0;
        ok = overlapped.hEvent != nullptr;
        if (ok && !::WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &overlapped)) {
            ok = ::GetLastError() == ERROR_IO_PENDING && ::WaitForSingleObject(overlapped.hEvent, 2000) == WAIT_OBJECT_0;
            if (!ok) ::CancelIo(pipe);
        }
        // After a cancel this waits for the cancelled write to end, never for the reader.
        ok = ::GetOverlappedResult(pipe, &overlapped, &written, TRUE) && ok && written == bytes.size();
        if (overlapped.hEvent) ::CloseHandle(overlapped.hEvent);
    }
    ::CloseHandle(pipe);
    return ok;
}

}  // namespace vt::platform
