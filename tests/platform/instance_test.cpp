#include "platform/instance.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vt::platform {
namespace {

// A name of this test's own, so that a running program or a parallel test run is not disturbed.
std::string uniqueName() {
    return "test-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Connects to the running copy like a sender, but leaves the writing to the test. Never waits:
// -1 when the running copy's queue is full (or nobody listens).
int connectAsSender(const std::string& name) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = "veltrasco-instance-" + std::to_string(::getuid()) + "-" + name;
    std::memcpy(address.sun_path + 1, text.data(), text.size());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address),
                  static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + text.size())) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True when the running copy has closed its end of the sender's connection.
bool hungUp(int fd) {
    char byte;
    ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// Bytes that show it when a piece goes missing or arrives out of order.
std::string patterned(std::size_t size) {
    std::string text(size, ' ');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return text;
}

constexpr std::size_t kMessageCap = 64 * 1024;
const std::string kHeader = "VELTRASCO 1.0\n";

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
    int slow = connectAsSender(name);
    ASSERT_GE(slow, 0);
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

TEST(InstanceTest, TheSenderRefusesAMessageAboveTheCap) {
    const std::string name = uniqueName();
    InstanceChannel first(name);
    ASSERT_TRUE(first.claim());
    // The cap counts the whole payload: the message, its line end and the command line.
    const struct {
        std::size_t payload;
        bool sent;
    } cases[] = {{kMessageCap, true}, {kMessageCap + 1, false}, {4 * kMessageCap, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        const InstanceMessage m{"VELTRASCO 1.0", patterned(c.payload - kHeader.size())};
        EXPECT_EQ(InstanceChannel::notifyRunningCopy(name, m), c.sent);
        const std::vector<InstanceMessage> got = first.poll();
        ASSERT_EQ(got.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(got[0].message, m.message);
            EXPECT_EQ(got[0].commandLine, m.commandLine);
        }
    }
}

TEST(InstanceTest, TheRunningCopyHangsUpOnASenderThatPassesTheCap) {
    const std::string name = uniqueName();
    InstanceChannel first(name);
    ASSERT_TRUE(first.claim());
    for (std::size_t payload : {kMessageCap, kMessageCap + 1}) {
        SCOPED_TRACE(payload);
        const std::string bytes = kHeader + patterned(payload - kHeader.size());
        int sender = connectAsSender(name);
        ASSERT_GE(sender, 0);
        for (std::size_t done = 0; done < bytes.size();) {
            ssize_t n = ::send(sender, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else {
                ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << std::strerror(errno);
                ASSERT_TRUE(first.poll().empty());  // makes room, hands out nothing unfinished
            }
        }
        if (payload <= kMessageCap) {
            ASSERT_EQ(::shutdown(sender, SHUT_WR), 0);
            const std::vector<InstanceMessage> got = first.poll();
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(kHeader + got[0].commandLine, bytes);
        } else {
            // No end of message is sent: one byte too many is enough to drop it, neither cut nor kept.
            EXPECT_TRUE(first.poll().empty());
            EXPECT_TRUE(hungUp(sender));
        }
        ::close(sender);
        EXPECT_TRUE(first.poll().empty());
    }
    ASSERT_TRUE(InstanceChannel::notifyRunningCopy(name, {"VELTRASCO 1.0", "after"}));
    const std::vector<InstanceMessage> got = first.poll();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].commandLine, "after");
}

// Senders that connect, write part of a message and then stall; the running copy keeps a
// bounded number of them and must stay reachable for everyone else.
class InstancePendingTest : public ::testing::Test {
protected:
    static constexpr std::size_t kKept = 16;

    void SetUp() override { ASSERT_TRUE(first_.claim()); }
    void TearDown() override {
        for (int fd : stalled_) ::close(fd);
    }

    bool addStalled() {
        int fd = connectAsSender(name_);
        if (fd < 0) return false;
        const std::string part = kHeader + "stalled " + std::to_string(stalled_.size());
        stalled_.push_back(fd);
        return ::write(fd, part.data(), part.size()) == static_cast<ssize_t>(part.size());
    }

    // The newest kKept stalled senders are still connected, the older ones were let go; a
    // complete message still gets through without pushing anyone out, and the kept ones are
    // delivered in order once they finish.
    void expectNewestKeptAndLaterSendersServed() {
        ASSERT_GT(stalled_.size(), kKept);
        const std::size_t dropped = stalled_.size() - kKept;
        for (std::size_t i = 0; i < stalled_.size(); ++i) EXPECT_EQ(hungUp(stalled_[i]), i < dropped) << i;

        ASSERT_TRUE(InstanceChannel::notifyRunningCopy(name_, {"VELTRASCO 1.0", "later"}));
        std::vector<InstanceMessage> got = first_.poll();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].commandLine, "later");
        EXPECT_FALSE(hungUp(stalled_[dropped]));

        for (std::size_t i = dropped; i < stalled_.size(); ++i) ASSERT_EQ(::shutdown(stalled_[i], SHUT_WR), 0);
        got = first_.poll();
        ASSERT_EQ(got.size(), kKept);
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i].commandLine, "stalled " + std::to_string(dropped + i));
    }

    const std::string name_ = uniqueName();
    InstanceChannel first_{name_};
    std::vector<int> stalled_;
};

TEST_F(InstancePendingTest, StalledSendersBeyondTheLimitMakeRoomForNewerOnes) {
    for (std::size_t i = 0; i < kKept + 4; ++i) {
        ASSERT_TRUE(addStalled());
        EXPECT_TRUE(first_.poll().empty());
    }
    expectNewestKeptAndLaterSendersServed();
}

TEST_F(InstancePendingTest, AFullQueueIsTakenInAtOnceWithoutLosingLaterSenders) {
    // Fill the queue while the running copy is busy, until a further sender would have to wait.
    while (stalled_.size() < 4 * kKept && addStalled()) {
    }
    ASSERT_GE(stalled_.size(), kKept);
    EXPECT_TRUE(first_.poll().empty());
    while (stalled_.size() <= kKept) ASSERT_TRUE(addStalled());
    EXPECT_TRUE(first_.poll().empty());
    expectNewestKeptAndLaterSendersServed();
}

// Copies that start while the running one is busy have all sent their whole message before it
// looks: none of them may be lost to the limit on stalled senders, and they arrive in order.
TEST_F(InstancePendingTest, CompleteMessagesWaitingTogetherAreAllDelivered) {
    for (std::size_t i = 0; i <= kKept; ++i)
        ASSERT_TRUE(InstanceChannel::notifyRunningCopy(name_, {"VELTRASCO 1.0", "copy " + std::to_string(i)})) << i;
    const std::vector<InstanceMessage> got = first_.poll();
    ASSERT_EQ(got.size(), kKept + 1);
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].commandLine, "copy " + std::to_string(i));
}

}  // namespace
}  // namespace vt::platform
