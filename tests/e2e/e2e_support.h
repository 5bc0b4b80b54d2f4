#pragma once
// Processes for the whole-program tests (a built tool run to its end is tests/tools/run_tool.h):
// the feed server, and the program itself left running.
#include <sys/types.h>

#include <string>
#include <vector>

namespace vt::e2e {

// A child whose stdout the test reads line by line; stderr goes to a file.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::string& errorLog);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    // The next line of stdout without its line end; false at the end of the output (or after a
    // generous safety limit, so that a broken child cannot hang the tests).
    bool readLine(std::string& line);
    // Whether it is still running (not reaped yet).
    bool running();
    // Sends the signal and waits: the exit status, or -1 when it did not exit normally (the
    // status it ended with when it had ended already).
    int stop(int signal);

private:
    pid_t pid_ = -1;
    int exitCode_ = -1;
    int out_ = -1;
    std::string pending_;
};

// "veltrasco-feed serve DIR --port 0", its port read from the banner.
class FeedServer {
public:
    FeedServer(const std::string& dir, const std::string& log);
    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // The request lines it logged so far ("127.0.0.1 GET /Tarnwell/Info.txt 200").
    std::vector<std::string> requests() const;
    int countRequests(const std::string& path) const;

private:
    std::string log_;
    Child child_;
    int port_ = 0;
};

void writeFile(const std::string& path, const std::string& bytes);

}  // namespace vt::e2e
