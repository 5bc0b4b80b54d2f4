// The user's special folders as Windows names them (known folders), with "/" separators so
// that paths built from them look the same as on Linux.
#include "platform/special_folders.h"

#include <windows.h>

#include <shlobj.h>

#include "platform/win32/text_utf16.h"

namespace vt::platform {
namespace {

// Turns "C:\Users\" into "C:/Users", but leaves "C:/" and "/" whole, because without the slash
// they would no longer name a root. Going byte by byte is right for UTF-8, where no byte of a
// longer sequence equals a backslash.
std::string withSlashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    while (path.size() > 1 && path.back() == '/' && !(path.size() == 3 && path[1] == ':')) path.pop_back();
    return path;
}

// Answers an empty string when the system has no such folder. The buffer belongs to the caller and
// is freed on failure too; CoTaskMemFree ignores null.
std::string knownFolder(REFKNOWNFOLDERID id) {
    PWSTR wide = nullptr;
    std::string path;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &wide)) && wide)
        path = withSlashes(win32::toUtf8(wide));
    ::CoTaskMemFree(wide);
    return path;
}

std::string currentDirectory() {
    // With no buffer the call answers the size including the terminator; the second call answers
    // the length without it. So got >= n means the directory changed to a longer one in between.
    const DWORD n = ::GetCurrentDirectoryW(0, nullptr);
    if (n == 0) return std::string();
    std::wstring buffer(n, L'\0');
    const DWORD got = ::GetCurrentDirectoryW(n, buffer.data());
    if (got == 0 || got >= n) return std::string();
    buffer.resize(got);
    return withSlashes(win32::toUtf8(buffer));
}

std::string temporaryFolder() {
    wchar_t buffer[MAX_PATH + 2];
    const DWORD n = ::GetTempPathW(MAX_PATH + 2, buffer);
    // A result beyond MAX_PATH + 1 is the size needed, not a length written, and the buffer then
    // holds no path.
    if (n == 0 || n > MAX_PATH + 1) return std::string();
    return withSlashes(win32::toUtf8(std::wstring_view(buffer, n)));
}

}  // namespace

std::string specialFolderPath(SpecialFolder kind) {
    switch (kind) {
        case SpecialFolder::WorkingDirectory:
        case SpecialFolder::CurrentDirectory: return currentDirectory();
        case SpecialFolder::AppData: return knownFolder(FOLDERID_RoamingAppData);
        case SpecialFolder::Desktop: return knownFolder(FOLDERID_Desktop);
        case SpecialFolder::SystemFolder: return knownFolder(FOLDERID_System);
        case SpecialFolder::Personal: return knownFolder(FOLDERID_Documents);
        case SpecialFolder::Programs: return knownFolder(FOLDERID_Programs);
        case SpecialFolder::Cache: return knownFolder(FOLDERID_LocalAppData);
        case SpecialFolder::Temporary: return temporaryFolder();
    }
    return std::string();
}

std::string specialFolderPath(int kind) {
    // Checked before the cast; the range covers the nine folders of the switch above.
    if (kind < 0 || kind > 8) return std::string();
    return specialFolderPath(static_cast<SpecialFolder>(kind));
}

std::string homeFolder() { return knownFolder(FOLDERID_Profile); }

// Settings live in the registry here; this is where a program keeps its own files.
std::string configFolder() { return knownFolder(FOLDERID_RoamingAppData); }

}  // namespace vt::platform
