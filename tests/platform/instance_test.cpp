#include "platform/instance.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vt::platform {
namespace {

// A name of this test's own, so that a running program or a parallel test run is not disturbed.
std::string uniqueName() {
    return "test-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

TEST(InstanceTest, SecondCopyHandsItsCommandLineToTheFirst) {
    const std::string name = uniqueName();
    InstanceChannel first(name);
    InstanceChannel second(name);
    EXPECT_FALSE(InstanceChannel::notifyRunningCopy(name, {"VELTRASCO 1.0", "x"}));  // nobody listens yet
    ASSERT_TRUE(first.claim());
    EXPECT_TRUE(first.claim());
    EXPECT_TRUE(first.isRunningCopy());
    EXPECT_FALSE(second.claim());
    EXPECT_FALSE(second.isRunningCopy());
    EXPECT_TRUE(first.poll().empty());

    const InstanceMessage sent[] = {
        {"VELTRASCO 1.0", "--open \"My File.csv\""},
        {"VELTRASCO 1.0", ""},
        {"VELTRASCO 1.0", "line one\nline two"},
    };
    for (const InstanceMessage& m : sent) ASSERT_TRUE(InstanceChannel::notifyRunningCopy(name, m));
    const std::vector<InstanceMessage> got = first.poll();
    ASSERT_EQ(got.size(), std::size(sent));
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].message, sent[i].message);
        EXPECT_EQ(got[i].commandLine, sent[i].commandLine);
    }
    EXPECT_TRUE(first.poll().empty());
    EXPECT_TRUE(second.poll().empty());
    EXPECT_FALSE(InstanceChannel::notifyRunningCopy(name, {"two\nlines", ""}));
}

TEST(InstanceTest, NameIsFreeAgainOnceTheRunningCopyEnds) {
    const std::string name = uniqueName();
    {
        InstanceChannel first(name);
        ASSERT_TRUE(first.claim());
    }
    EXPECT_FALSE(InstanceChannel::notifyRunningCopy(name, {"VELTRASCO 1.0", ""}));
    InstanceChannel next(name);
    EXPECT_TRUE(next.claim());
    InstanceChannel other(name + "-other");
    EXPECT_TRUE(other.claim());  // other names are other programs
}

TEST(InstanceTest, ASlowSenderHoldsUpNobody) {
    const std::string name = uniqueName();
    InstanceChannel first(name);
    ASSERT_TRUE(first.claim());

    // A sender that connects and writes half a message, then waits.
    int slow = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(slow, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = "veltrasco-instance-" + std::to_string(::getuid()) + "-" + name;
    std::memcpy(address.sun_path + 1, text.data(), text.size());
    ASSERT_EQ(::connect(slow, reinterpret_cast<sockaddr*>(&address),
                        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + text.size())),
              0);
    ASSERT_EQ(::write(slow, "VELTRASCO 1.0\nhal", 17), 17);
    EXPECT_TRUE(first.poll().empty());

    ASSERT_TRUE(InstanceChannel::notifyRunningCopy(name, {"VELTRASCO 1.0", "quick"}));
    std::vector<InstanceMessage> got = first.poll();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].commandLine, "quick");

    ASSERT_EQ(::write(slow, "f", 1), 1);
    ::close(slow);
    got = first.poll();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].commandLine, "half");
}

TEST(InstanceTest, AnotherProcessReachesTheRunningCopy) {
    const std::string name = uniqueName();
    InstanceChannel first(name);
    ASSERT_TRUE(first.claim());
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        InstanceChannel mine(name);
        if (mine.claim()) ::_exit(3);
        ::_exit(InstanceChannel::notifyRunningCopy(name, {"VELTRASCO 1.0", "from child"}) ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::vector<InstanceMessage> got = first.poll();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].commandLine, "from child");
}

}  // namespace
}  // namespace vt::platform
