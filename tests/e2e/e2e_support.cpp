/*
 * Runs programs as child processes for the tests. A child's stdout comes back through a pipe and
 * is cut into lines from a buffer kept between reads, while its stderr goes to a log file. The
 * feed server wrapper reads one banner line to learn its port, then rereads that log whenever a
 * test asks which requests arrived.
 */
#include "tests/e2e/e2e_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/tools/run_tool.h"

namespace vt::e2e {

namespace {

// Far beyond what any step takes; only a broken child ever reaches it.
constexpr int kSafetyMs = 60000;

}  // namespace

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

Child::Child(const std::vector<std::string>& args, const std::string& errorLog) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    // The parent drops its copy of the write end right after this; while it stayed open, the pipe
    // would never report the end of the output.
    pid_ = tooltest::spawnTool(args, pipeFds[1], "", errorLog);
    ::close(pipeFds[1]);
    out_ = pipeFds[0];
}

Child::~Child() {
    if (pid_ > 0) stop(SIGKILL);
    if (out_ >= 0) ::close(out_);
}

bool Child::readLine(std::string& line) {
    for (;;) {
        const size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return true;
        }
        pollfd fds{out_, POLLIN, 0};
        // The limit is for each wait, not for the whole line. A last line without a line end stays
        // in pending_ and is not returned.
        if (out_ < 0 || ::poll(&fds, 1, kSafetyMs) <= 0) return false;
        char buffer[512];
        const ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n <= 0) return false;
        pending_.append(buffer, static_cast<size_t>(n));
    }
}

bool Child::running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == 0) return true;
    // The child is reaped here, so its status is kept for a later stop() and the pid, which the
    // system may reuse, is forgotten.
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = -1;
    return false;
}

int Child::stop(int signal) {
    if (pid_ <= 0) return exitCode_;
    ::kill(pid_, signal);
    const int code = tooltest::waitForExit(pid_);
    pid_ = -1;
    return code;
}

FeedServer::FeedServer(const std::string& dir, const std::string& log)
    : log_(log), child_({VELTRASCO_FEED_TOOL, "serve", dir, "--port", "0"}, log) {
    std::string banner;
    if (!child_.readLine(banner)) return;
    // "serving DIR on http://127.0.0.1:PORT/"
    const size_t colon = banner.rfind(':');
    if (colon != std::string::npos) port_ = std::atoi(banner.c_str() + colon + 1);
}

std::vector<std::string> FeedServer::requests() const {
    std::vector<std::string> lines;
    std::istringstream in(tooltest::readFile(log_));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

int FeedServer::countRequests(const std::string& path) const {
    int n = 0;
    // The spaces around the path make it match as a whole word of the log line.
    for (const std::string& line : requests())
        if (line.find(" " + path + " ") != std::string::npos) ++n;
    return n;
}

}  // namespace vt::e2e
