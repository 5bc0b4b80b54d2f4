/*
 * Passes messages from later copies of a program to the running one over a Unix stream socket.
 * claim() binds and listens on a name that both sides build with instanceAddress;
 * notifyRunningCopy() connects to it, sends one encoded message and ends its side of the stream.
 * poll() then drains the senders held in State before accepting new ones, and decodes a message
 * once its stream has ended.
 */
#include "platform/instance_message.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <deque>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace vt::platform {
namespace {

constexpr std::size_t kMaxMessageBytes = InstanceChannel::kMaxMessageBytes;

// The returned length must be exact, because in an abstract name trailing zero bytes count too.
// For user 1000 and name "app" the text has 27 bytes, so the length is the offset of sun_path + 1
// + 27.
socklen_t instanceAddress(const std::string& name, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::string text = "veltrasco-instance-" + std::to_string(::getuid()) + "-" + name;
    const std::size_t room = sizeof address.sun_path - 1;  // sun_path[0] stays 0: abstract
    if (text.size() > room) text.resize(room);
    std::memcpy(address.sun_path + 1, text.data(), text.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + text.size());
}

// The kernel supplies the peer's user id, not the peer itself. A failed query counts as another
// user.
bool sameUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

// Owns its descriptor without closing it by itself: poll()'s closeSender or the channel's
// destructor does that.
struct Sender {
    int fd = -1;
    std::string bytes;
};

}  // namespace

struct InstanceChannel::State {
    int listener = -1;
    std::deque<Sender> senders;
};

InstanceChannel::InstanceChannel(std::string name) : name_(std::move(name)), state_(std::make_unique<State>()) {}

// Closing the listener frees the name, so another copy can claim it.
InstanceChannel::~InstanceChannel() {
    for (Sender& sender : state_->senders) ::close(sender.fd);
    if (state_->listener >= 0) ::close(state_->listener);
}

bool InstanceChannel::claim() {
    if (state_->listener >= 0) return true;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address;
    socklen_t length = instanceAddress(name_, address);
    // bind is the test for a running copy: the kernel refuses a name that is already bound.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return false;
    }
    state_->listener = fd;
    return true;
}

bool InstanceChannel::isRunningCopy() const { return state_->listener >= 0; }

namespace {

// Reads what the sender has written so far without waiting.
InstanceRead readAvailable(Sender& sender) {
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(sender.fd, buffer, sizeof buffer);
        if (n > 0) {
            sender.bytes.append(buffer, static_cast<std::size_t>(n));
            // Checked after appending, so bytes can pass the limit by at most one buffer; a
            // message of exactly 65536 bytes still passes.
            if (sender.bytes.size() > kMaxMessageBytes) return InstanceRead::Dropped;
            continue;
        }
        // The end of the stream marks the end of the message, as no length is sent.
        if (n == 0) return InstanceRead::Finished;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? InstanceRead::Pending : InstanceRead::Dropped;
    }
}

}  // namespace

std::vector<InstanceMessage> InstanceChannel::poll() {
    std::vector<InstanceMessage> messages;
    if (state_->listener < 0) return messages;

    const auto closeSender = [](Sender& sender) { ::close(sender.fd); };
    // Held senders connected before those still waiting in accept4, so their finished messages go
    // first.
    readHeldInstanceSenders(state_->senders, messages, readAvailable, closeSender);
    for (;;) {
        int fd = ::accept4(state_->listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            break;  // EAGAIN: nobody else waiting
        }
        if (!sameUser(fd)) {
            ::close(fd);
            continue;
        }
        readNewInstanceSender(state_->senders, Sender{fd, std::string()}, messages, readAvailable, closeSender);
    }
    return messages;
}

bool InstanceChannel::notifyRunningCopy(const std::string& name, const InstanceMessage& message) {
    std::string bytes;
    if (!encodeInstanceMessage(message, bytes)) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A running copy that stopped reading must not hang the one that is starting.
    timeval limit{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_un address;
    socklen_t length = instanceAddress(name, address);
    int connected;
    do {
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), length);
    } while (connected != 0 && errno == EINTR);
    // The user is checked before the first byte goes out, so another user's listener gets no
    // command line.
    bool ok = connected == 0 && sameUser(fd);
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        // send may take only part of the bytes, so done marks where to go on. MSG_NOSIGNAL turns a
        // closed peer into an error instead of a SIGPIPE that would end the process.
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    // Gives the reader its end of stream, without which readAvailable would go on answering
    // Pending.
    if (ok) ::shutdown(fd, SHUT_WR);
    ::close(fd);
    return ok;
}

}  // namespace vt::platform
