// veltrasco-feed serve with many clients: kept-alive and pipelined requests, clients that
// send their request a byte at a time, and more connections than it takes.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/feed/feed_test_support.h"

namespace vt::feedtest {
namespace {

constexpr int kWaitMs = 5000; // bounds every read: a server that does not answer fails the test

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct Client {
    explicit Client(int port) : fd(connectTo(port)) {}
    ~Client() {
        if (fd >= 0) ::close(fd);
    }
    bool send(const std::string& bytes) const {
        return fd >= 0 && ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    bool fill() {
        pollfd wait{fd, POLLIN, 0};
        char buffer[16384];
        if (fd < 0 || ::poll(&wait, 1, kWaitMs) <= 0) return false;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        pending.append(buffer, static_cast<size_t>(n));
        return true;
    }
    // One response: "STATUS BODY" ("0" when none came); toHead: no body follows.
    std::string response(bool toHead = false) {
        while (pending.find("\r\n\r\n") == std::string::npos)
            if (!fill()) return "0";
        const size_t end = pending.find("\r\n\r\n") + 4;
        const std::string head = pending.substr(0, end);
        pending.erase(0, end);
        const size_t at = head.find("\r\nContent-Length: ");
        const size_t length = toHead || at == std::string::npos ? 0 : std::strtoul(head.c_str() + at + 18, nullptr, 10);
        while (pending.size() < length)
            if (!fill()) break;
        const std::string body = pending.substr(0, length);
        pending.erase(0, body.size());
        return head.substr(9, 3) + " " + body;
    }
    int fd;
    std::string pending;
};

class ServeCrowdTest : public FeedSandbox {
protected:
    ServeCrowdTest() : root_(writeFeed("feed", marketImage(4, 60, 3), "20081024")) {
        dir_.write("feed/a.txt", "first");
        dir_.write("feed/b.txt", "second");
    }
    std::string root_;
};

TEST_F(ServeCrowdTest, PipelinedAndKeptAliveRequestsAreAnsweredInOrder) {
    ServeProcess serve(root_);
    ASSERT_TRUE(serve.running());
    Client client(serve.port());
    const std::string get = " HTTP/1.1\r\nHost: x\r\n\r\n";
    // Three requests in one write, then another pair in one write split inside a request.
    ASSERT_TRUE(client.send("GET /a.txt" + get + "HEAD /b.txt" + get + "GET /missing" + get));
    EXPECT_EQ(client.response(), "200 first");
    EXPECT_EQ(client.response(true), "200 ");
    EXPECT_EQ(client.response(), "404 not found\n");
    ASSERT_TRUE(client.send("GET /b.txt" + get + "GET /a"));
    ASSERT_TRUE(client.send(".txt" + get));
    EXPECT_EQ(client.response(), "200 second");
    EXPECT_EQ(client.response(), "200 first");
    // Many on one kept connection, none closed unanswered.
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(client.send(std::string(i % 2 ? "GET /a.txt" : "GET /b.txt") + get));
        ASSERT_EQ(client.response(), i % 2 ? "200 first" : "200 second") << i;
    }
    // An HTTP/1.0 client is kept only when it asks.
    Client old(serve.port());
    ASSERT_TRUE(old.send("GET /a.txt HTTP/1.0\r\nConnection: keep-alive\r\n\r\nGET /b.txt HTTP/1.0\r\n\r\n"));
    EXPECT_EQ(old.response(), "200 first");
    EXPECT_EQ(old.response(), "200 second");
    EXPECT_FALSE(old.fill()); // closed after the second
}

// Clients sending their head a byte at a time do not stop the others being served, and are
// closed with 408 when their head's time is up.
TEST_F(ServeCrowdTest, SlowClientsNeitherHoldTheServerNorStayForEver) {
    ServeProcess serve(root_, {"--head-timeout", "1"});
    ASSERT_TRUE(serve.running());
    const std::string request = "GET /a.txt HTTP/1.1\r\nHost: x\r\nX-Padding: " + std::string(200, 'p') + "\r\n\r\n";
    std::vector<std::unique_ptr<Client>> slow;
    for (int i = 0; i < 50; ++i) {
        slow.push_back(std::make_unique<Client>(serve.port()));
        ASSERT_TRUE(slow.back()->send(request.substr(0, 1)));
    }
    // A byte each, a few rounds, with a normal client served in between every round.
    for (size_t at = 1; at < 6; ++at) {
        for (auto& client : slow) client->send(request.substr(at, 1));
        Client normal(serve.port());
        ASSERT_TRUE(normal.send("GET /b.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
        EXPECT_EQ(normal.response(), "200 second") << at;
    }
    // Then they stop sending: each gets its 408 and the close.
    int timedOut = 0;
    for (auto& client : slow) {
        const std::string answer = client->response();
        timedOut += answer.rfind("408 ", 0) == 0;
        EXPECT_FALSE(client->fill());
    }
    EXPECT_EQ(timedOut, 50);
}

TEST_F(ServeCrowdTest, ConnectionsPastTheLimitGetA503AndTheOthersAreServed) {
    ServeProcess serve(root_, {"--max-connections", "4"});
    ASSERT_TRUE(serve.running());
    std::vector<std::unique_ptr<Client>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<Client>(serve.port()));
        ASSERT_TRUE(held.back()->send("GET /a.txt HTTP/1.1\r\nHost: x\r\n\r\n"));
        ASSERT_EQ(held.back()->response(), "200 first"); // and kept open
    }
    Client extra(serve.port());
    EXPECT_EQ(extra.response().substr(0, 4), "503 ");
    held.pop_back();
    // The freed place is taken again; the count follows closes.
    bool served = false;
    for (int attempt = 0; attempt < 50 && !served; ++attempt) {
        Client again(serve.port());
        again.send("GET /b.txt HTTP/1.1\r\nHost: x\r\n\r\n");
        served = again.response() == "200 second";
        if (!served) ::poll(nullptr, 0, 20);
    }
    EXPECT_TRUE(served);
    for (auto& client : held) {
        ASSERT_TRUE(client->send("GET /b.txt HTTP/1.1\r\nHost: x\r\n\r\n"));
        EXPECT_EQ(client->response(), "200 second");
    }
}

TEST_F(ServeCrowdTest, RefusesBadCrowdSettings) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"serve", root_, "--head-timeout", "0"}, {"serve", root_, "--head-timeout", "x"},
          {"serve", root_, "--max-connections", "0"}, {"serve", root_, "--max-connections"}}) {
        const ToolRun run = runTool(VELTRASCO_FEED_TOOL, args, dir_.path());
        EXPECT_EQ(run.exitCode, 2) << args[2];
        EXPECT_FALSE(run.err.empty());
    }
}

} // namespace
} // namespace vt::feedtest
