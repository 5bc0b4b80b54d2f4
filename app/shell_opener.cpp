/*
 * Finds the program registered for a file type and starts it on a target, or passes the target to
 * the desktop's handler. The constructor resolves the program path once, argumentVector() decides
 * between the two routes, and Open() acts on that decision. openDocument() is the entry for
 * callers: it uses the installed opener if there is one, else a new ShellOpener for each call, so
 * the association is read afresh each time.
 */
#include "app/shell_opener.h"

#include <cstring>
#include <utility>

#include "core/ascii_case.h"
#include "core/ref_ptr.h"
#include "platform/registry.h"
#include "platform/shell.h"

namespace vt {

using platform::RegistryKey;
using platform::RegistryRoot;
using platform::RegistryStatus;

namespace {

constexpr const char* kOpenCommandKey = "\\shell\\open\\command";

// The default value of a key under HKEY_CLASSES_ROOT, at most 259 characters; empty when the
// key or value is missing or longer.
std::string classesRootDefault(const std::string& path) {
    if (path.empty()) return std::string();
    RegistryKey key;
    if (RegistryKey::open(RegistryRoot::ClassesRoot, path, key) != RegistryStatus::Ok) return std::string();
    char buffer[ShellOpener::kValueBufferSize] = {};
    uint32_t size = sizeof buffer;
    const RegistryStatus status = key.queryValue("", buffer, size);
    key.close();
    if (status != RegistryStatus::Ok) return std::string();
    // The last byte is forced to zero and the length is bounded, so a value that fills the buffer
    // without a terminator is still read within it.
    buffer[sizeof buffer - 1] = '\0';
    return std::string(buffer, strnlen(buffer, sizeof buffer));
}

DocumentOpener& documentOpener() {
    // Created on first use and empty until SetDocumentOpener() fills it; openDocument() takes
    // empty as the default route.
    static DocumentOpener opener;
    return opener;
}

}  // namespace

ShellOpener::ShellOpener(const char* fileType) {
    const std::string className = classesRootDefault(fileType ? fileType : "");
    // Stopping here leaves programPath_ empty, which argumentVector() reads as no association.
    if (className.empty()) return;
    const std::string command = classesRootDefault(className + kOpenCommandKey);
    const std::string path = ProgramPathOf(command);
    programPath_.Append(path.c_str());
}

std::string ShellOpener::ProgramPathOf(std::string_view commandLine) {
    std::string text(commandLine);
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const size_t exe = text.find(".exe");
    if (exe != std::string::npos) {
        // Keeps the four characters of ".exe" and drops the rest: "C:\Apps\View.EXE" "%1" becomes
        // c:\apps\view.exe.
        text.resize(exe + 4);
        if (!text.empty() && text.front() == '"') text.erase(0, 1);
        return text;
    }
    if (!text.empty() && text.front() == '"') {
        // The search starts past the opening quote, so close - 1 is the length between the quotes;
        // without a closing quote the rest of the line is taken.
        const size_t close = text.find('"', 1);
        return text.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    const size_t blank = text.find_first_of(" \t");
    return blank == std::string::npos ? text : text.substr(0, blank);
}

std::vector<std::string> ShellOpener::argumentVector(const char* target, const char* arguments) const {
    std::vector<std::string> argv;
    if (!target || StartsWithNoCase(target, "mailto:") || programPath_.length() == 0) return argv;
    argv.emplace_back(programPath_.data());
    argv.emplace_back(target);
    if (arguments && *arguments) argv.emplace_back(arguments);
    return argv;
}

Status ShellOpener::Open(const char* target, const char* arguments) {
    if (!target) return Status::Error("nothing to open");
    const std::vector<std::string> argv = argumentVector(target, arguments);
    // An empty vector is no error here but the sign that the desktop's handler gets the target.
    if (argv.empty()) {
        if (platform::openWithDesktop(target)) return Status::Ok();
        return Status::Error(std::string("the desktop's handler could not be started for ") + target);
    }
    if (platform::startProgram(argv) >= 0) return Status::Ok();
    return Status::Error("cannot start " + argv[0] + " for " + target);
}

void SetDocumentOpener(DocumentOpener opener) { documentOpener() = std::move(opener); }

Status openDocument(const char* fileType, const char* target) {
    if (const DocumentOpener& opener = documentOpener()) return opener(fileType, target);
    return MakeRef<ShellOpener>(fileType)->Open(target);
}

Status openWebPage(const char* address) { return openDocument(".htm", address); }

}  // namespace vt
