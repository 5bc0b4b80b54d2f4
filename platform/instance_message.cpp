/*
 * Joins a message and its command line with a line break and splits them at the first one.
 */
#include "platform/instance_message.h"

namespace vt::platform {

bool encodeInstanceMessage(const InstanceMessage& message, std::string& bytes) {
    // A line break here would move the split; in the command line it does no harm.
    if (message.message.find('\n') != std::string::npos) return false;
    bytes = message.message + "\n" + message.commandLine;
    return bytes.size() <= InstanceChannel::kMaxMessageBytes;
}

InstanceMessage decodeInstanceMessage(const std::string& bytes) {
    InstanceMessage message;
    const std::size_t split = bytes.find('\n');
    message.message = bytes.substr(0, split);
    if (split != std::string::npos) message.commandLine = bytes.substr(split + 1);
    return message;
}

}  // namespace vt::platform
