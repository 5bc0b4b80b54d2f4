// One writer at a time in a data folder, on Windows: a named mutex per folder (its path in
// lower case, as the file system ignores case), which the system releases when the holder dies.
#include "database/data_folder_lock.h"

#include <windows.h>

#include "platform/files.h"

namespace vt {
namespace {

std::wstring mutexName(const std::string& folder) {
    std::wstring wide(folder.size() + 1, L'\0');
    wide.resize(static_cast<std::size_t>(
        ::MultiByteToWideChar(CP_UTF8, 0, folder.data(), static_cast<int>(folder.size()), wide.data(),
                              static_cast<int>(wide.size()))));
    wchar_t full[MAX_PATH * 2];
    const DWORD n = ::GetFullPathNameW(wide.c_str(), MAX_PATH * 2, full, nullptr);
    std::wstring name = n > 0 && n < MAX_PATH * 2 ? std::wstring(full, n) : wide;
    for (wchar_t& c : name) {
        if (c == L'\\' || c == L'/') c = L'|';  // a backslash would name a namespace
        else if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    while (!name.empty() && name.back() == L'|') name.pop_back();
    return L"Local\\veltrasco-data-folder-" + name.substr(0, 200);
}

}  // namespace

DataFolderLock::DataFolderLock(const std::string& folder, int waitMs) {
    const std::string path = folder.empty() ? "." : folder;
    if (!platform::folderExists(path)) {
        error_ = "cannot open the data folder " + path;
        return;
    }
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, mutexName(path).c_str());
    if (!mutex) {
        error_ = "cannot open the data folder " + path;
        return;
    }
    const DWORD waited = ::WaitForSingleObject(mutex, static_cast<DWORD>(waitMs < 0 ? 0 : waitMs));
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        // The header keeps an int: the handle's bits fit, and -1 stays "not held".
        fd_ = static_cast<int>(reinterpret_cast<intptr_t>(mutex));
        return;
    }
    ::CloseHandle(mutex);
    error_ = "another program is writing in the data folder " + path;
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) {
        HANDLE mutex = reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd_));
        ::ReleaseMutex(mutex);
        ::CloseHandle(mutex);
    }
}

}  // namespace vt
