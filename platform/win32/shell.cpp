// Starting other programs on Windows: documents and addresses through ShellExecuteExW (the
// user's file associations), a given program through CreateProcessW with a command line
// quoted so that each argument arrives whole.
#include "platform/shell.h"

#include <cstdlib>
#include <windows.h>

#include <shellapi.h>

#include "platform/shell_common.h"
#include "platform/win32/text_utf16.h"

namespace vt::platform {
namespace {

// The quoting CommandLineToArgvW and the C runtime undo: backslashes count only before a quote.
std::wstring quotedArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    for (std::size_t i = 0;; ++i) {
        std::size_t slashes = 0;
        while (i < argument.size() && argument[i] == L'\\') {
            ++i;
            ++slashes;
        }
        if (i == argument.size()) {
            quoted.append(slashes * 2, L'\\');
            break;
        }
        if (argument[i] == L'"') {
            quoted.append(slashes * 2 + 1, L'\\');
        } else {
            quoted.append(slashes, L'\\');
        }
        quoted += argument[i];
    }
    return quoted + L"\"";
}

}  // namespace

// Empty means the shell's own association.
std::string desktopOpener() {
    return namedDesktopOpener();
}

std::vector<std::string> desktopOpenArguments(const std::string& target) {
    const std::string safeTarget = desktopOpenTarget(target);
    const std::string opener = desktopOpener();
    if (opener.empty()) return {safeTarget};
    return {opener, safeTarget};
}

bool openWithDesktop(const std::string& target) {
    if (target.empty() || target.find('\0') != std::string::npos) return false;
    const std::vector<std::string> arguments = desktopOpenArguments(target);
    if (arguments.size() == 2) return startProgram(arguments) > 0;
    const std::wstring file = win32::toUtf16(arguments[0]);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ::ShellExecuteExW(&info) != FALSE;
}

int startProgram(const std::vector<std::string>& arguments) {
    if (!startableArguments(arguments)) return -1;
    std::wstring commandLine;
    for (const std::string& a : arguments) {
        if (!commandLine.empty()) commandLine += L' ';
        commandLine += quotedArgument(win32::toUtf16(a));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // No handles are inherited, so the program holds none of ours.
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                          CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &startup, &process))
        return -1;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return static_cast<int>(process.dwProcessId);
}

}  // namespace vt::platform
