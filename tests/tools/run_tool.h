#pragma once
// Runs built tools as processes: to their end with the output captured through files, or
// started with stdout on a descriptor the test reads.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace vt::tooltest {

struct ToolRun {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts argv[0] with the test's environment and stdin from /dev/null; stdout goes to outFd
// when it is 0 or more, else to the file outPath; stderr to the file errPath. The process id,
// or -1.
inline pid_t spawnTool(const std::vector<std::string>& args, int outFd, const std::string& outPath,
                       const std::string& errPath) {
    if (args.empty()) return -1;
    std::vector<std::string> all = args;
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    else posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Waits for the process: its exit status, or -1 when it did not exit normally.
inline int waitForExit(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// scratch: a folder for the two capture files.
inline ToolRun runTool(const std::string& program, const std::vector<std::string>& args, const std::string& scratch) {
    ToolRun run;
    const std::string outPath = scratch + "/.tool_stdout", errPath = scratch + "/.tool_stderr";
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t pid = spawnTool(all, -1, outPath, errPath);
    if (pid <= 0) return run;
    run.exitCode = waitForExit(pid);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

} // namespace vt::tooltest
