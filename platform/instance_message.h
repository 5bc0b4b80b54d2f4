#pragma once
// How a later copy's message travels, for both systems: the message's line, then the command
// line, in at most kMaxMessageBytes bytes.
#include <string>

#include "platform/instance.h"

namespace vt::platform {

// The bytes to send; false when the message holds a line break or the whole is too long.
bool encodeInstanceMessage(const InstanceMessage& message, std::string& bytes);

// The message a sender's whole bytes carry.
InstanceMessage decodeInstanceMessage(const std::string& bytes);

}  // namespace vt::platform
