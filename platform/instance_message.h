#pragma once
// How a later copy's message travels, for both systems: the message's line, then the command
// line, in at most kMaxMessageBytes bytes.
#include <cstddef>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/instance.h"

namespace vt::platform {

// The bytes to send; false when the message holds a line break or the whole is too long.
bool encodeInstanceMessage(const InstanceMessage& message, std::string& bytes);

// The message a sender's whole bytes carry.
InstanceMessage decodeInstanceMessage(const std::string& bytes);

// What a non-waiting read of a sender found: more to come, the whole message, or a fault.
enum class InstanceRead { Pending, Finished, Dropped };

// Later copies still sending between two polls, at the most.
inline constexpr std::size_t kMaxHeldInstanceSenders = 16;

// The senders held from earlier polls, read first so that messages keep their order; each
// that finished or failed is closed and let go. Sender has the bytes read so far in bytes.
template <typename Sender, typename Read, typename Close>
void readHeldInstanceSenders(std::deque<Sender>& held, std::vector<InstanceMessage>& messages, Read read,
                             Close close) {
    for (auto it = held.begin(); it != held.end();) {
        const InstanceRead outcome = read(*it);
        if (outcome == InstanceRead::Pending) {
            ++it;
            continue;
        }
        if (outcome == InstanceRead::Finished) messages.push_back(decodeInstanceMessage(it->bytes));
        close(*it);
        it = held.erase(it);
    }
}

// A newcomer is read at once: one that has already sent its whole message is delivered and
// never takes a place that a stalled sender would have to give up. One still sending is held,
// the oldest held one given up to make room.
template <typename Sender, typename Read, typename Close>
void readNewInstanceSender(std::deque<Sender>& held, Sender sender, std::vector<InstanceMessage>& messages,
                           Read read, Close close) {
    const InstanceRead outcome = read(sender);
    if (outcome != InstanceRead::Pending) {
        if (outcome == InstanceRead::Finished) messages.push_back(decodeInstanceMessage(sender.bytes));
        close(sender);
        return;
    }
    if (held.size() >= kMaxHeldInstanceSenders) {
        close(held.front());
        held.pop_front();
    }
    held.push_back(std::move(sender));
}

}  // namespace vt::platform
