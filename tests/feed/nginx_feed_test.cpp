// The update against nginx serving a feed folder, as the README shows it, when nginx is
// installed: a plain start, a second start, a moved feed that redirects, and a redirect that
// leaves the server.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/app_settings.h"
#include "io/settings_store.h"
#include "database/feed_update.h"
#include "tests/feed/feed_test_support.h"

namespace vt::feedtest {
namespace {

constexpr const char* kNginx = "/usr/sbin/nginx";

// Owns one nginx process for as long as the object lives. The constructor writes the
// configuration, starts the process and waits for an answer; the destructor ends it. A failed
// start does not throw but leaves up() false, so the test must check that first.
class Nginx {
public:
    Nginx(const ScratchFolder& dir, const std::string& root) : port_(FaultyServer::closedPort()) {
        const std::string prefix = dir / "nginx";
        // Without daemon and master process, pid_ is the server itself and one signal ends it. The
        // pid file, error log and temporary paths lie under the scratch prefix, away from the
        // system's folders. /old/ redirects to the same server without that part of the path,
        // while /away/ points to port 1, which counts as leaving the server.
        const std::string config = "daemon off; master_process off; worker_processes 1;\n"
                                   "pid " + prefix + "/nginx.pid; error_log " + prefix + "/error.log;\n"
                                   "events { worker_connections 256; }\n"
                                   "http {\n  access_log off;\n"
                                   "  client_body_temp_path " + prefix + "/body; proxy_temp_path " + prefix +
                                   "/proxy;\n  fastcgi_temp_path " + prefix + "/fastcgi; uwsgi_temp_path " + prefix +
                                   "/uwsgi; scgi_temp_path " + prefix + "/scgi;\n"
                                   "  server {\n    listen 127.0.0.1:" + std::to_string(port_) + ";\n"
                                   "    root " + root + ";\n"
                                   "    location /old/ { rewrite ^/old/(.*)$ /$1 permanent; }\n"
                                   "    location /away/ { return 301 http://127.0.0.1:1/$request_uri; }\n"
                                   "  }\n}\n";
        dir.write("nginx/nginx.conf", config);
        pid_ = tooltest::spawnTool({kNginx, "-p", prefix, "-c", prefix + "/nginx.conf"}, -1, prefix + "/stdout",
                                   prefix + "/stderr");
        // Up once it answers.
        for (int attempt = 0; attempt < 200 && pid_ > 0; ++attempt) {
            // Tries up to 200 times with 20 ms between, about four seconds of waiting. Asking for
            // a feed file also proves that root is right, so the feed must be written before this
            // object is built.
            if (rawRequest(port_, "GET", "/Tarnwell/Info.txt").status == 200) {
                up_ = true;
                break;
            }
            ::usleep(20000);
        }
        // Read whether or not the start worked, so that a failed check can print the cause. Later
        // entries are not picked up.
        log_ = readFile(prefix + "/error.log");
    }
    ~Nginx() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            // Collects the child, so that no zombie stays and the process has ended before the
            // test goes on.
            tooltest::waitForExit(pid_);
        }
    }
    // A copy would signal and wait for the same process a second time.
    Nginx(const Nginx&) = delete;
    Nginx& operator=(const Nginx&) = delete;

    bool up() const { return up_; }
    const std::string& log() const { return log_; }
    std::string url(const std::string& base = "") const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + base;
    }

private:
    int port_;
    // Stays -1 until a process is started. The destructor asks for a value above 0 because kill
    // treats 0 and negative numbers as groups of processes.
    pid_t pid_ = -1;
    bool up_ = false;
    std::string log_;
};

std::string lastLine(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
    // Without a line feed rfind gives npos, and npos + 1 wraps to 0, so a single line comes back
    // whole.
    return trimmed.substr(trimmed.rfind('\n') + 1);
}

class NginxFeedTest : public FeedSandbox {
protected:
    // The runs share one scratch folder, so a later update finds what an earlier one stored.
    ToolRun update(const std::string& url) {
        return runTool(VELTRASCO_CLI_TOOL, {"update", "--feed", url}, dir_.path());
    }
};

TEST_F(NginxFeedTest, TheUpdateRunsAgainstNginxAndFollowsItsRedirects) {
    if (::access(kNginx, X_OK) != 0) GTEST_SKIP() << "nginx is not installed (scripts/setup installs nginx-light)";
    const std::string root = writeFeed("feed", marketImage(12, 80, 5), "20081024");
    Nginx nginx(dir_, root);
    ASSERT_TRUE(nginx.up()) << nginx.log();

    const ToolRun first = update(nginx.url());
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    EXPECT_NE(first.out.find("Downloading database..."), std::string::npos) << first.out;
    EXPECT_EQ(lastLine(first.out), "Stock data good through 10-24-2008");
    const ToolRun second = update(nginx.url());
    ASSERT_EQ(second.exitCode, 0) << second.err;
    // The whole output is compared: with an unchanged feed the date line stands alone, without a
    // download notice.
    EXPECT_EQ(second.out, "Stock data good through 10-24-2008\n");

    // The feed moved: nginx answers 301 for both files, on the same server.
    writeFeed("feed", marketImage(12, 81, 5), "20081027");
    const ToolRun moved = update(nginx.url("old/"));
    ASSERT_EQ(moved.exitCode, 0) << moved.out << moved.err;
    // The folder now holds a later date, so this line shows that the new data came through the
    // redirect and not from the local copy.
    EXPECT_EQ(lastLine(moved.out), "Stock data good through 10-27-2008");

    // A redirect to another port is not followed, and says so; the local copy is shown.
    const ToolRun away = update(nginx.url("away/"));
    // Success in spite of the refused redirect, because the earlier runs left data to show. This
    // step therefore has to come after them.
    EXPECT_EQ(away.exitCode, 0);
    EXPECT_NE(away.err.find("HTTP status 301"), std::string::npos) << away.err;
    EXPECT_NE(away.err.find("was not followed"), std::string::npos) << away.err;
    EXPECT_NE(away.err.find(kOfflineNoticePrefix), std::string::npos) << away.err;
}

} // namespace
} // namespace vt::feedtest
