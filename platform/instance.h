#pragma once
// One running copy per user: the first copy claims a per-user socket and listens on it; a
// later copy finds it taken and hands its message to the running copy instead of starting.
//
// The socket lives in the abstract namespace under a name made of the given name and the
// user's id, so it vanishes with the process that held it (no stale files after a crash).
// Both ends check that the other runs as the same user.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vt::platform {

struct InstanceMessage {
    std::string message;      // e.g. the registered message's name
    std::string commandLine;  // the later copy's command line
};

class InstanceChannel {
public:
    // The largest message + "\n" + command line either end takes: a command line, not a document.
    static constexpr std::size_t kMaxMessageBytes = 64 * 1024;

    explicit InstanceChannel(std::string name);
    ~InstanceChannel();
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

    // Tries to become the running copy. True when this channel now listens (also when it
    // already did); false when another copy holds the name or the socket cannot be made.
    bool claim();
    bool isRunningCopy() const;

    // For the running copy: the messages that arrived since the last call, oldest first.
    // Never waits. A message is handed out once its sender has finished sending.
    std::vector<InstanceMessage> poll();

    // For a later copy: sends the message to the running copy. False when no copy listens
    // (or one of another user does).
    static bool notifyRunningCopy(const std::string& name, const InstanceMessage& message);

private:
    struct State;
    std::string name_;
    std::unique_ptr<State> state_;
};

}  // namespace vt::platform
