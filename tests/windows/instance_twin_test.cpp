/*
 * Plays both the running copy and the later ones inside a single process. One InstanceChannel
 * claims a name, notifyRunningCopy sends it a message with a command line, and poll hands over
 * what finished senders wrote. The last test opens the named pipe itself, to stop a sender halfway
 * through.
 */
#include "platform/instance.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace vt::platform {
namespace {

// The process id keeps simultaneous test runs apart, and the label keeps the tests of one run
// apart.
std::string uniqueName(const char* what) {
    return std::string("twin-test-") + what + "-" + std::to_string(::GetCurrentProcessId());
}

TEST(WindowsInstanceTest, OneCopyClaimsTheNameAndHearsTheOthersInOrder) {
    const std::string name = uniqueName("order");
    EXPECT_FALSE(InstanceChannel::notifyRunningCopy(name, {"nobody", "listens"}));
    InstanceChannel running(name);
    ASSERT_TRUE(running.claim());
    EXPECT_TRUE(running.claim());  // again: still the running copy
    EXPECT_TRUE(running.isRunningCopy());
    InstanceChannel later(name);
    EXPECT_FALSE(later.claim());
    EXPECT_FALSE(later.isRunningCopy());
    EXPECT_TRUE(running.poll().empty());  // never waits

    // "show" and the line break take 5 bytes, so the whole message is one byte below the limit.
    // Adding "xx" below makes it one byte too long.
    const std::string longLine(InstanceChannel::kMaxMessageBytes - 6, 'x');  // "show" + "\n" + line
    ASSERT_TRUE(InstanceChannel::notifyRunningCopy(name, {"show", "--tab 2 C:/K\xC3\xA4se"}));
    ASSERT_TRUE(InstanceChannel::notifyRunningCopy(name, {"second", ""}));
    ASSERT_TRUE(InstanceChannel::notifyRunningCopy(name, {"show", longLine}));
    EXPECT_FALSE(InstanceChannel::notifyRunningCopy(name, {"show", longLine + "xx"}));  // past the limit
    // A line break separates the message from the command line, so a message containing one is
    // refused.
    EXPECT_FALSE(InstanceChannel::notifyRunningCopy(name, {"two\nlines", ""}));
    std::vector<InstanceMessage> messages = running.poll();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].message, "show");
    EXPECT_EQ(messages[0].commandLine, "--tab 2 C:/K\xC3\xA4se");
    EXPECT_EQ(messages[1].message, "second");
    EXPECT_EQ(messages[1].commandLine, "");
    EXPECT_EQ(messages[2].commandLine, longLine);
    EXPECT_TRUE(running.poll().empty());  // each message is handed out once
}

TEST(WindowsInstanceTest, TheNameIsFreeOnceTheRunningCopyEnds) {
    const std::string name = uniqueName("free");
    {
        InstanceChannel first(name);
        ASSERT_TRUE(first.claim());
    }
    InstanceChannel second(name);
    EXPECT_TRUE(second.claim());
    // Shows that the second claim also receives messages, beyond merely holding the name.
    ASSERT_TRUE(InstanceChannel::notifyRunningCopy(name, {"hello", "again"}));
    const std::vector<InstanceMessage> messages = second.poll();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, "hello");
}

TEST(WindowsInstanceTest, ASenderStillWritingIsHeldUntilItFinishes) {
    const std::string name = uniqueName("held");
    InstanceChannel running(name);
    ASSERT_TRUE(running.claim());
    // The path is the prefix, the user name, a dash and the channel name. It must match what
    // InstanceChannel listens on, or the open below fails.
    const std::wstring pipe = L"\\\\.\\pipe\\veltrasco-instance-";
    // A sender that has written half its message and not closed yet.
    wchar_t user[257];
    // 256 characters is the longest Windows user name, plus one for the terminator.
    DWORD size = 257;
    ASSERT_TRUE(::GetUserNameW(user, &size));
    std::wstring path = pipe + user + L"-";
    for (char c : name) path += static_cast<wchar_t>(c);
    HANDLE sender = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(sender, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    // These seven bytes are the message "slow", the separator and the first half of "half".
    ASSERT_TRUE(::WriteFile(sender, "slow\nha", 7, &written, nullptr));
    EXPECT_TRUE(running.poll().empty());
    ASSERT_TRUE(InstanceChannel::notifyRunningCopy(name, {"quick", "one"}));
    std::vector<InstanceMessage> messages = running.poll();
    ASSERT_EQ(messages.size(), 1u);  // a finished sender does not wait behind a slow one
    EXPECT_EQ(messages[0].message, "quick");
    // The rest arrives in a second write, and closing the handle marks the end. The next poll must
    // join both parts into one message.
    ASSERT_TRUE(::WriteFile(sender, "lf", 2, &written, nullptr));
    ::CloseHandle(sender);
    messages = running.poll();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, "slow");
    EXPECT_EQ(messages[0].commandLine, "half");
}

}  // namespace
}  // namespace vt::platform
