#include "platform/shell_common.h"

#include <cstdlib>
#include <mutex>

#include "platform/shell.h"

namespace vt::platform {
namespace {

std::mutex openerMutex;
std::string openerProgram;

}  // namespace

void setDesktopOpener(std::string program) {
    std::lock_guard<std::mutex> guard(openerMutex);
    openerProgram = std::move(program);
}

std::string namedDesktopOpener() {
    const char* fromEnvironment = std::getenv("VELTRASCO_OPENER");
    if (fromEnvironment && fromEnvironment[0] != '\0') return fromEnvironment;
    std::lock_guard<std::mutex> guard(openerMutex);
    return openerProgram;
}

std::string desktopOpenTarget(const std::string& target) {
    if (!target.empty() && target[0] == '-') return "./" + target;
    return target;
}

bool startableArguments(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments[0].empty()) return false;
    for (const std::string& a : arguments)
        if (a.find('\0') != std::string::npos) return false;
    return true;
}

}  // namespace vt::platform
