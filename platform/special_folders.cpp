/*
 * Works out where the user's and the system's folders lie, from the environment, the password
 * database and the desktop's user-dirs.dirs file. A request goes through one switch to an XDG
 * variable, a lookup in that file or a fixed path, with places below the home folder as common
 * fallbacks. Nothing is cached, so a changed environment shows at the next call. No folder is
 * created or checked for existence here; an empty string means that no path could be worked out.
 */
#include "platform/special_folders.h"

#include "platform/files.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace vt::platform {
namespace {

// Keeps a lone slash: "/a//" becomes "/a", while "/" stays the root.
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// XDG variables count only when set to an absolute path; anything else is ignored.
std::string absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return std::string();
    return withoutTrailingSlashes(value);
}

std::string inHome(const char* relative) {
    std::string home = homeFolder();
    if (home.empty()) return std::string();
    // With / as the home folder, .config gives /.config and not //.config.
    return (home == "/" ? std::string() : home) + "/" + relative;
}

std::string currentDirectory() {
    std::vector<char> buffer(4096);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size())) return buffer.data();
        // Only a buffer that is too small is worth another try. It doubles from 4096 bytes, and
        // the last attempt uses 2 MiB, as 1 MiB does not yet exceed the limit.
        if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

// One value of user-dirs.dirs: a double-quoted text that is either absolute or starts with
// $HOME. Backslash escapes a character, as in the shell.
std::string userDirValue(const std::string& raw, const std::string& home) {
    if (raw.size() < 2 || raw.front() != '"') return std::string();
    std::string value;
    bool closed = false;
    for (std::size_t i = 1; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '\\' && i + 1 < raw.size()) {
            value += raw[++i];
        } else if (c == '"') {
            closed = true;
            break;
        } else {
            value += c;
        }
    }
    if (!closed) return std::string();
    // $HOME must be the whole value or be followed by a slash. With home /home/ann, "$HOME/Docs"
    // gives /home/ann/Docs, while "$HOMEWORK/Docs" stays unexpanded and is refused below for not
    // starting with a slash.
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
        if (home.empty()) return std::string();
        value = home + value.substr(5);
    }
    if (value.empty() || value[0] != '/') return std::string();
    return withoutTrailingSlashes(value);
}

std::string userDirectory(const char* key, const char* fallback) {
    std::string config = configFolder();
    std::string text;
    std::string found;
    if (!config.empty() && readWholeFile(config + "/user-dirs.dirs", text)) {
        const std::string home = homeFolder();
        const std::string wanted = key;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            start = end + 1;
            std::size_t first = line.find_first_not_of(" \t");
            if (first == std::string::npos || line[first] == '#') continue;
            line.erase(0, first);
            // The equals sign must follow the key directly, so a longer name that merely begins
            // with the key does not match.
            if (line.compare(0, wanted.size(), wanted) != 0 || line.size() <= wanted.size() ||
                line[wanted.size()] != '=')
                continue;
            std::string value = userDirValue(line.substr(wanted.size() + 1), home);
            // A later assignment that yields no usable path leaves the earlier one standing.
            if (!value.empty()) found = value;  // the last assignment wins, as in the shell
        }
    }
    return found.empty() ? inHome(fallback) : found;
}

std::string dataHome() {
    std::string data = absoluteFromEnvironment("XDG_DATA_HOME");
    return data.empty() ? inHome(".local/share") : data;
}

}  // namespace

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return withoutTrailingSlashes(home);
    std::vector<char> buffer(16384);
    passwd entry;
    passwd* result = nullptr;
    // A user without an entry also returns 0, but with result null. The text of pw_dir lies in
    // buffer, so it is copied out before the buffer goes.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
        result->pw_dir && result->pw_dir[0] != '\0')
        return withoutTrailingSlashes(result->pw_dir);
    return std::string();
}

std::string configFolder() {
    std::string config = absoluteFromEnvironment("XDG_CONFIG_HOME");
    return config.empty() ? inHome(".config") : config;
}

std::string specialFolderPath(SpecialFolder kind) {
    switch (kind) {
        case SpecialFolder::WorkingDirectory:
        case SpecialFolder::CurrentDirectory: return currentDirectory();
        case SpecialFolder::AppData: return dataHome();
        case SpecialFolder::Desktop: return userDirectory("XDG_DESKTOP_DIR", "Desktop");
        case SpecialFolder::SystemFolder: return "/usr/share";
        case SpecialFolder::Personal: return userDirectory("XDG_DOCUMENTS_DIR", "Documents");
        case SpecialFolder::Programs: {
            std::string data = dataHome();
            // Without this test an unknown home folder would give /applications.
            return data.empty() ? data : data + "/applications";
        }
        case SpecialFolder::Cache: {
            std::string cache = absoluteFromEnvironment("XDG_CACHE_HOME");
            return cache.empty() ? inHome(".cache") : cache;
        }
        case SpecialFolder::Temporary: {
            std::string temp = absoluteFromEnvironment("TMPDIR");
            return temp.empty() ? "/tmp" : temp;
        }
    }
    return std::string();
}

std::string specialFolderPath(int kind) {
    // Checked before the cast, so a number outside 0 to 8 gives an empty path.
    if (kind < 0 || kind > 8) return std::string();
    return specialFolderPath(static_cast<SpecialFolder>(kind));
}

}  // namespace vt::platform
