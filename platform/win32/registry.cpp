// The registry on Windows is the system's own: HKEY_CURRENT_USER and HKEY_CLASSES_ROOT.
// Names are UTF-8 here and UTF-16 there; data that is valid UTF-8 is stored as REG_SZ, any
// other bytes as REG_BINARY, so every byte string comes back as given. The system keeps
// subkeys in its own order (by name), not in the order they were made, and a batch of writes
// is applied one value after another: the system registry has no file to replace whole.
#include "platform/registry_common.h"

#include <mutex>
#include <windows.h>

#include "platform/registry_file.h"
#include "platform/win32/text_utf16.h"

namespace vt::platform {
namespace {

// Guards sandboxPath and writeFailure. It is not recursive, so code that holds it must not call
// noted, sandboxPrefix or the public getters, which lock it themselves.
std::mutex sandboxMutex;
std::string sandboxPath;  // set by tests: the store moves under a key of its own
std::string writeFailure;  // why the last change failed; guarded by sandboxMutex

// Keeps the reason of a change's outcome: the system's text for a failure, nothing for success.
RegistryStatus noted(RegistryStatus status, LSTATUS code) {
    std::lock_guard<std::mutex> guard(sandboxMutex);
    // A status other than Ok and Failed, such as NotFound, leaves the earlier text standing.
    if (status == RegistryStatus::Ok) writeFailure.clear();
    else if (status == RegistryStatus::Failed) writeFailure = win32::errorText(static_cast<unsigned long>(code));
    return status;
}

// Callers read an empty result as "no sandbox, use the real roots", so it must stay empty while
// sandboxPath is.
std::wstring sandboxPrefix() {
    std::lock_guard<std::mutex> guard(sandboxMutex);
    if (sandboxPath.empty()) return std::wstring();
    // A backslash would split the name into nested subkeys, so the path is flattened into one key
    // name: "C:\tmp\a.reg" becomes "C__tmp_a.reg".
    std::string leaf = sandboxPath;
    for (char& c : leaf)
        if (c == '\\' || c == '/' || c == ':') c = '_';
    // A key name may have 255 characters; 200 bytes of UTF-8 give at most 200 UTF-16 units. The
    // tail is kept: a path of 230 bytes loses its first 30.
    if (leaf.size() > 200) leaf.erase(0, leaf.size() - 200);
    return L"Software\\Veltrasco Sandboxes\\" + win32::toUtf16(leaf);
}

HKEY rootKey(RegistryRoot root) { return root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_CLASSES_ROOT; }

// The key's path below the system root: the sandbox's key is the root while one is set.
std::wstring systemPath(RegistryRoot root, const std::vector<std::string>& parts) {
    // With a sandbox, {"A", "B"} under CurrentUser gives the prefix followed by
    // "\CurrentUser\A\B"; without one it gives "A\B". No parts and no sandbox give an empty path,
    // which stands for the root itself.
    std::wstring path = sandboxPrefix();
    // Both roots share one sandbox key, so each gets a subkey of its own; otherwise the same path
    // in the two would be one key.
    if (!path.empty()) path += root == RegistryRoot::CurrentUser ? L"\\CurrentUser" : L"\\ClassesRoot";
    for (const std::string& part : parts) {
        if (!path.empty()) path += L'\\';
        path += win32::toUtf16(part);
    }
    return path;
}

// Goes together with systemPath: a sandbox lies under HKEY_CURRENT_USER for both roots, so a
// sandboxed ClassesRoot path must be opened from there too.
HKEY systemRoot(RegistryRoot root) { return sandboxPrefix().empty() ? rootKey(root) : HKEY_CURRENT_USER; }

// A key deleted while a handle to it was open counts as NotFound, like one that was not there. A
// code not listed, such as access denied, becomes Failed.
RegistryStatus statusOf(LSTATUS code) {
    switch (code) {
        case ERROR_SUCCESS: return RegistryStatus::Ok;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_KEY_DELETED: return RegistryStatus::NotFound;
        case ERROR_MORE_DATA: return RegistryStatus::MoreData;
        case ERROR_NO_MORE_ITEMS: return RegistryStatus::NoMoreItems;
        default: return RegistryStatus::Failed;
    }
}

// An open system key for the length of one call.
struct OpenKey {
    // Owned: the destructor closes it, so an OpenKey must not be copied, or the handle would be
    // closed twice. It stays null when nothing was opened.
    HKEY key = nullptr;
    ~OpenKey() {
        if (key) ::RegCloseKey(key);
    }
};

// Answers the raw system code, not a status, because setValue needs the code for the failure text.
LSTATUS openSystem(RegistryRoot root, const std::vector<std::string>& parts, REGSAM access, OpenKey& out) {
    const std::wstring path = systemPath(root, parts);
    if (path.empty()) return ::RegOpenKeyExW(systemRoot(root), nullptr, 0, access, &out.key);
    return ::RegOpenKeyExW(systemRoot(root), path.c_str(), 0, access, &out.key);
}

// The system makes missing parent keys on the way, and opens a key that already exists without
// touching its values.
LSTATUS createSystem(RegistryRoot root, const std::vector<std::string>& parts, OpenKey& out, bool* created) {
    DWORD disposition = 0;
    const std::wstring path = systemPath(root, parts);
    const LSTATUS code = ::RegCreateKeyExW(systemRoot(root), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                           KEY_READ | KEY_WRITE, nullptr, &out.key, &disposition);
    // The disposition tells a new key from one that was there before; a failed call reports false.
    if (created) *created = code == ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY;
    return code;
}

bool isUtf8(std::string_view data) {
    // NUL is valid UTF-8, but readValue strips trailing NULs from strings: "ab" plus a NUL would
    // come back as "ab". Such data goes to REG_BINARY.
    if (data.find('\0') != std::string_view::npos) return false;
    // Invalid bytes turn into U+FFFD on the way to UTF-16, so the round trip shows them: a lone FF
    // byte comes back as EF BF BD and does not compare equal.
    return win32::toUtf8(win32::toUtf16(data)) == data;
}

LSTATUS writeValue(HKEY key, std::string_view name, std::string_view data) {
    const std::wstring wideName = win32::toUtf16(name);
    if (isUtf8(data)) {
        const std::wstring wide = win32::toUtf16(data);
        // The size is in bytes and counts the terminator: "abc" is (3 + 1) * 2 = 8.
        return ::RegSetValueExW(key, wideName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                                static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
    }
    return ::RegSetValueExW(key, wideName.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(data.data()),
                            static_cast<DWORD>(data.size()));
}

// Asks for the size first and the bytes second. The caller's data is assigned on success and left
// alone on an error.
LSTATUS readValue(HKEY key, const std::wstring& name, std::string& data) {
    for (;;) {
        DWORD type = 0;
        DWORD size = 0;
        LSTATUS code = ::RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
        if (code != ERROR_SUCCESS) return code;
        std::string raw(size, '\0');
        code = ::RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(raw.data()), &size);
        if (code == ERROR_MORE_DATA) continue;  // grew in between
        if (code != ERROR_SUCCESS) return code;
        // The value may also have shrunk between the two calls, so the size the second one reports
        // counts.
        raw.resize(size);
        // The text of a REG_EXPAND_SZ is given back with its %variables% unexpanded.
        if (type == REG_SZ || type == REG_EXPAND_SZ) {
            // Stored strings may or may not carry a terminator, so trailing NULs are stripped
            // instead of counting on one: 8 bytes give 4 units, of which "abc" remains.
            std::wstring_view wide(reinterpret_cast<const wchar_t*>(raw.data()), raw.size() / sizeof(wchar_t));
            while (!wide.empty() && wide.back() == L'\0') wide.remove_suffix(1);
            data = win32::toUtf8(wide);
        } else {
            // Other types come back as their raw bytes; a REG_DWORD of 1 reads as 01 00 00 00.
            data = std::move(raw);
        }
        return ERROR_SUCCESS;
    }
}

}  // namespace

// Takes effect at the next call, since the prefix is worked out anew each time. A RegistryKey
// opened before the change then looks for its path in the new place.
void setRegistryFilePath(std::string path) {
    std::lock_guard<std::mutex> guard(sandboxMutex);
    sandboxPath = std::move(path);
}

std::string registryFilePath() {
    std::lock_guard<std::mutex> guard(sandboxMutex);
    return sandboxPath.empty() ? std::string("HKEY_CURRENT_USER") : sandboxPath;
}

std::string registryWriteFailure() {
    std::lock_guard<std::mutex> guard(sandboxMutex);
    return writeFailure;
}

// Nothing is ever set aside: the system keeps its registry whole.
std::string takeRegistrySetAsidePath() { return std::string(); }

// Stops at the first failure; the writes before it stay in place.
RegistryStatus setRegistryValues(RegistryRoot root, const std::vector<RegistryValueWrite>& writes) {
    for (const RegistryValueWrite& write : writes) {
        const std::vector<std::string> parts = splitRegistryPath(write.keyPath);
        if (parts.size() > kMaxRegistryDepth) return RegistryStatus::Failed;
        OpenKey key;
        // The key is created even if onlyIfAbsent then skips its value.
        const LSTATUS created = createSystem(root, parts, key, nullptr);
        if (created != ERROR_SUCCESS) return noted(RegistryStatus::Failed, created);
        if (write.onlyIfAbsent) {
            std::string existing;
            // A value of whatever type or length counts as present. A read that fails for whatever
            // reason counts as absent and leads to the write.
            if (readValue(key.key, win32::toUtf16(write.name), existing) == ERROR_SUCCESS) continue;
        }
        const LSTATUS written = writeValue(key.key, write.name, write.data);
        if (written != ERROR_SUCCESS) return noted(RegistryStatus::Failed, written);
    }
    return noted(RegistryStatus::Ok, ERROR_SUCCESS);
}

// The probe is closed on return: a RegistryKey keeps the root and path, and its methods open the
// system key again. A key removed in the meantime therefore shows up as an error from those later
// calls.
RegistryStatus RegistryKey::openPath(RegistryRoot root, std::vector<std::string> parts, RegistryKey& key) {
    // Reset first, so that a failed open does not leave the caller with the key it held before.
    key = RegistryKey();
    // create refuses paths this deep, so such a key counts as not there.
    if (parts.size() > kMaxRegistryDepth) return RegistryStatus::NotFound;
    OpenKey probe;
    const RegistryStatus status = statusOf(openSystem(root, parts, KEY_READ, probe));
    if (status != RegistryStatus::Ok) return status;
    key.root_ = root;
    key.path_ = std::move(parts);
    key.open_ = true;
    return RegistryStatus::Ok;
}

RegistryStatus RegistryKey::create(RegistryRoot root, std::string_view path, RegistryKey& key, bool* created) {
    key = RegistryKey();
    std::vector<std::string> parts = splitRegistryPath(path);
    if (parts.size() > kMaxRegistryDepth) return RegistryStatus::Failed;
    OpenKey made;
    if (createSystem(root, parts, made, created) != ERROR_SUCCESS) return RegistryStatus::Failed;
    key.root_ = root;
    key.path_ = std::move(parts);
    key.open_ = true;
    return RegistryStatus::Ok;
}

RegistryStatus RegistryKey::remove(RegistryRoot root, std::string_view path) {
    std::vector<std::string> parts = splitRegistryPath(path);
    // No parts means the root itself, which is not to be deleted.
    if (parts.empty()) return RegistryStatus::Failed;
    const std::string leaf = parts.back();
    parts.pop_back();
    OpenKey parent;
    // The tree call takes the parent's handle and the leaf's name, so the last part is split off
    // and the parent opened.
    const LSTATUS opened = openSystem(root, parts, KEY_READ | KEY_WRITE, parent);
    if (opened != ERROR_SUCCESS) return statusOf(opened);
    // With a subkey named, the tree call removes that key too.
    return statusOf(::RegDeleteTreeW(parent.key, win32::toUtf16(leaf).c_str()));
}

// Ask with index 0, 1, 2 and so on until NoMoreItems. Removing a subkey during the walk shifts the
// indexes after it.
RegistryStatus RegistryKey::enumSubkey(std::uint32_t index, char* name, std::uint32_t& nameSize) const {
    if (!open_ || !name) return RegistryStatus::Failed;
    OpenKey key;
    const LSTATUS opened = openSystem(root_, path_, KEY_READ, key);
    if (opened != ERROR_SUCCESS) return statusOf(opened);
    wchar_t buffer[256];  // the system's longest key name is 255
    // Goes in as the capacity with the terminator and comes back as the length without it.
    DWORD length = 256;
    const LSTATUS code = ::RegEnumKeyExW(key.key, index, buffer, &length, nullptr, nullptr, nullptr, nullptr);
    if (code != ERROR_SUCCESS) return statusOf(code);
    const std::string text = win32::toUtf8(std::wstring_view(buffer, length));
    return answerRegistryName(text, name, nameSize);
}

RegistryStatus RegistryKey::enumValue(std::uint32_t index, char* name, std::uint32_t& nameSize, char* data,
                                      std::uint32_t& dataSize) const {
    if (!open_ || !name) return RegistryStatus::Failed;
    OpenKey key;
    const LSTATUS opened = openSystem(root_, path_, KEY_READ, key);
    if (opened != ERROR_SUCCESS) return statusOf(opened);
    wchar_t buffer[16384];  // the system's longest value name is 16383
    DWORD length = 16384;
    const LSTATUS code = ::RegEnumValueW(key.key, index, buffer, &length, nullptr, nullptr, nullptr, nullptr);
    if (code != ERROR_SUCCESS) return statusOf(code);
    // The enumeration gives just the name; the data comes through readValue, so it is converted
    // the same way as in queryValue.
    const std::wstring wideName(buffer, length);
    std::string valueData;
    // The value may have been deleted since its name was listed.
    if (readValue(key.key, wideName, valueData) != ERROR_SUCCESS) return RegistryStatus::NotFound;
    const std::string valueName = win32::toUtf8(wideName);
    return answerRegistryValue(valueName, valueData, name, nameSize, data, dataSize);
}

RegistryStatus RegistryKey::queryValue(std::string_view name, char* data, std::uint32_t& dataSize) const {
    std::string text;
    const RegistryStatus status = queryValue(name, text);
    if (status != RegistryStatus::Ok) return status;
    return answerRegistryData(text, data, dataSize);
}

RegistryStatus RegistryKey::queryValue(std::string_view name, std::string& data) const {
    if (!open_) return RegistryStatus::Failed;
    OpenKey key;
    const LSTATUS opened = openSystem(root_, path_, KEY_READ, key);
    if (opened != ERROR_SUCCESS) return statusOf(opened);
    return statusOf(readValue(key.key, win32::toUtf16(name), data));
}

// Opens the key but does not create it: if it has been removed since, the answer is NotFound and
// nothing is written.
RegistryStatus RegistryKey::setValue(std::string_view name, std::string_view data) {
    if (!open_) return RegistryStatus::Failed;
    OpenKey key;
    const LSTATUS opened = openSystem(root_, path_, KEY_READ | KEY_WRITE, key);
    if (opened != ERROR_SUCCESS) return noted(statusOf(opened), opened);
    const LSTATUS written = writeValue(key.key, name, data);
    return noted(statusOf(written), written);
}

// Each item is one system call here, so asking item by item is the one pass.
RegistryStatus RegistryKey::readTree(RegistryNode& tree) const { return readRegistryTreeByItems(*this, tree); }

RegistryStatus RegistryKey::deleteValue(std::string_view name) {
    if (!open_) return RegistryStatus::Failed;
    OpenKey key;
    const LSTATUS opened = openSystem(root_, path_, KEY_READ | KEY_WRITE, key);
    if (opened != ERROR_SUCCESS) return statusOf(opened);
    return statusOf(::RegDeleteValueW(key.key, win32::toUtf16(name).c_str()));
}

}  // namespace vt::platform
