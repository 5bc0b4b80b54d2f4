// veltrasco-feed serve, run as a process and spoken to over real sockets.
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/feed/feed_test_support.h"

namespace vt::feedtest {
namespace {

constexpr const char* kSecret = "secret: must never be served";

class ServeTest : public FeedSandbox {
protected:
    ServeTest() {
        root_ = writeFeed("feed", marketImage(4, 60, 3), "20081024");
        dir_.write("secret.txt", kSecret);
        dir_.write("feed/empty.bin", "");
        dir_.write("feed/inner/file.txt", "inside");
        std::filesystem::create_symlink(dir_ / "secret.txt", dir_ / "feed/outside.txt");
        std::filesystem::create_directory_symlink(dir_.path(), dir_ / "feed/up");
        std::filesystem::create_symlink(dir_ / "feed/inner/file.txt", dir_ / "feed/alias.txt");
    }

    std::string root_;
};

TEST_F(ServeTest, ServesFilesWithTheirLengthAndAnswersHeadWithoutABody) {
    ServeProcess serve(root_);
    ASSERT_TRUE(serve.running());
    EXPECT_EQ(serve.banner(), "serving " + root_ + " on http://127.0.0.1:" + std::to_string(serve.port()) + "/\n");

    const std::string info = readFile(root_ + "/Tarnwell/Info.txt");
    const std::string image = readFile(root_ + "/Tarnwell/History.bin");
    const struct {
        const char* method;
        const char* target;
        std::string content;
        bool bodySent;
    } cases[] = {
        {"GET", "/Tarnwell/Info.txt", info, true},
        {"GET", "/Tarnwell/History.bin", image, true},
        {"HEAD", "/Tarnwell/History.bin", image, false},
        {"GET", "/empty.bin", "", true},
        {"HEAD", "/empty.bin", "", false},
        {"GET", "/Tarnwell/Info.txt?x=1", info, true},
        {"GET", "/Tarnwell//Info.txt", info, true},
        {"GET", "/alias.txt", "inside", true},
        {"GET", "/%54arnwell/Info.txt", info, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.target);
        const RawResponse response = rawRequest(serve.port(), c.method, c.target);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.header("Content-Length"), std::to_string(c.content.size()));
        EXPECT_EQ(response.body, c.bodySent ? c.content : std::string());
    }
}

TEST_F(ServeTest, OnlyGetAndHeadAreAllowed) {
    ServeProcess serve(root_);
    for (const char* method : {"POST", "PUT", "DELETE", "OPTIONS", "PATCH"}) {
        SCOPED_TRACE(method);
        const RawResponse response = rawRequest(
            serve.port(), std::string(method) +
                              " /Tarnwell/Info.txt HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(response.status, 405);
        EXPECT_EQ(response.header("Allow"), "GET, HEAD");
        EXPECT_FALSE(response.header("Content-Length").empty());
    }
    EXPECT_EQ(readFile(root_ + "/Tarnwell/Info.txt").substr(0, 9), "Database\t");
}

TEST_F(ServeTest, NoPathLeadsOutOfTheFolder) {
    ServeProcess serve(root_);
    const std::string absolute = "/" + dir_.path() + "/secret.txt"; // "//tmp/.../secret.txt"
    const std::string asIs = dir_.path() + "/secret.txt";          // "/tmp/.../secret.txt" inside the root
    const std::string targets[] = {
        "/../secret.txt",
        "/Tarnwell/../../secret.txt",
        "/%2e%2e/secret.txt",
        "/%2E%2E/secret.txt",
        "/.%2e/secret.txt",
        "/Tarnwell/%2e%2e%2f%2e%2e%2fsecret.txt",
        "/..%5csecret.txt",
        "/Tarnwell\\..\\..\\secret.txt",
        "/%5c..%5csecret.txt",
        absolute,
        asIs,
        "/outside.txt",
        "/up/secret.txt",
        "/Tarnwell/Info.txt%00.bin",
        "/secret.txt%00",
        "http://127.0.0.1/../secret.txt",
        "/./Tarnwell/Info.txt",
        "/",
        "/Tarnwell",
        "/Tarnwell/",
        "/missing.txt",
    };
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        const RawResponse response = rawRequest(serve.port(), "GET", target);
        EXPECT_GE(response.status, 400);
        EXPECT_LT(response.status, 500);
        EXPECT_EQ(response.body.find("secret:"), std::string::npos);
        EXPECT_EQ(response.body.find("Database\t"), std::string::npos);
    }
}

TEST_F(ServeTest, LogsOneLinePerRequest) {
    ServeProcess serve(root_);
    rawRequest(serve.port(), "GET", "/Tarnwell/Info.txt");
    rawRequest(serve.port(), "HEAD", "/Tarnwell/History.bin");
    rawRequest(serve.port(), "GET", "/../secret.txt");
    rawRequest(serve.port(), "GET", "/\x1b[31mred");
    EXPECT_EQ(serve.stop(SIGTERM), 0);
    const std::string log = serve.log();
    std::vector<std::string> lines;
    for (size_t at = 0; at < log.size();) {
        const size_t end = log.find('\n', at);
        lines.push_back(log.substr(at, end - at));
        at = end == std::string::npos ? log.size() : end + 1;
    }
    ASSERT_EQ(lines.size(), 4u) << log;
    EXPECT_NE(lines[0].find("GET /Tarnwell/Info.txt 200"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("HEAD /Tarnwell/History.bin 200"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("GET /../secret.txt 400"), std::string::npos) << lines[2];
    // No control byte of a request reaches the terminal.
    EXPECT_EQ(log.find('\x1b'), std::string::npos);
}

TEST_F(ServeTest, StopsCleanlyOnInterruptAndTerminate) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        ServeProcess serve(root_);
        ASSERT_TRUE(serve.running());
        EXPECT_EQ(rawRequest(serve.port(), "GET", "/Tarnwell/Info.txt").status, 200);
        EXPECT_EQ(serve.stop(signal), 0);
    }
}

TEST_F(ServeTest, RefusesBadArguments) {
    const struct {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{"serve"}, 2},
        {{"serve", root_, "--port", "70000"}, 2},
        {{"serve", root_, "--port", "x"}, 2},
        {{"serve", root_, "--bogus"}, 2},
        {{"serve", root_, root_}, 2},
        {{"serve", dir_ / "no-such-folder", "--port", "0"}, 1},
        {{"serve", root_ + "/Tarnwell/Info.txt", "--port", "0"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "(none)");
        const ToolRun run = runTool(VELTRASCO_FEED_TOOL, c.args, dir_.path());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_FALSE(run.err.empty());
    }
}

} // namespace
} // namespace vt::feedtest
