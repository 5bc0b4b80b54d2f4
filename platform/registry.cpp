/*
 * Keeps the registry in one text file and serves each call as a complete operation on it. Reads go
 * through withTree, which takes the file lock only when the text is damaged. Changes go through
 * change, which locks, loads a copy of the tree, runs the caller's function on it and writes the
 * copy back if that function reports a change. Both hold the mutex of the one Store, which also
 * caches the last parsed tree. A RegistryKey holds a root and a path, not a node, so its path is
 * looked up again in each call.
 */
#include "platform/registry_common.h"

#include "platform/files.h"
#include "platform/registry_file.h"
#include "platform/special_folders.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt::platform {
namespace {

// State shared by the whole process; mutex guards every other field. It covers threads only, while
// the lock file orders the writers of different processes.
struct Store {
    std::mutex mutex;
    std::string explicitPath;
    // The last file text parsed, so that enumerating item by item does not parse every time.
    std::string cachedPath;
    // Kept whole and compared with the file's text at each read, so a change by another process is
    // noticed without relying on file times.
    std::string cachedText;
    RegistryTree cachedTree;
    bool cacheValid = false;
    // Where the last damaged file was set aside, until someone asks.
    std::string setAsidePath;
    bool tidied = false;  // leftovers of dead writers removed once per process
    std::string writeFailure;  // why the last change failed
};

// Built at the first call, which the language makes happen once even when several threads arrive
// together.
Store& store() {
    static Store instance;
    return instance;
}

// The caller must hold the mutex, since explicitPath may change. Empty when no path was set and
// there is no configuration folder; callers treat that as a failure.
std::string pathLocked(const Store& s) {
    if (!s.explicitPath.empty()) return s.explicitPath;
    std::string config = configFolder();
    return config.empty() ? std::string() : config + "/veltrasco/registry";
}

int rootIndex(RegistryRoot root) { return root == RegistryRoot::CurrentUser ? 0 : 1; }

// Walks down one key per part; an empty path gives the root itself. The pointer leads into the
// tree and holds only until the lists of children along the way change.
const RegistryNode* resolve(const RegistryTree& tree, RegistryRoot root, const std::vector<std::string>& path) {
    const RegistryNode* node = &tree.roots[rootIndex(root)];
    for (const std::string& part : path) {
        node = findRegistryChild(*node, part);
        if (!node) return nullptr;
    }
    return node;
}

RegistryNode* resolve(RegistryTree& tree, RegistryRoot root, const std::vector<std::string>& path) {
    // The cast only gives back the write access the caller already had, as the tree came in
    // non-const.
    return const_cast<RegistryNode*>(resolve(static_cast<const RegistryTree&>(tree), root, path));
}

// The lock sits on a file of its own because the registry file is replaced at each write: a lock
// on the old file would not hold back a process that opens the new one. Closing the returned
// descriptor releases it.
int openLock(const std::string& path) {
    int fd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    while (::flock(fd, LOCK_EX) != 0) {
        // A signal can interrupt the wait for the lock; only other errors give up.
        if (errno != EINTR) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

// With the lock held: keeps the damaged file for a person to look at, out of the way.
// Returns where it went; empty when it could not be kept.
std::string setAsideLocked(const std::string& path) {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::localtime_r(&now, &parts);
    // The stamp takes 15 characters and a zero, well within the buffer.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
    std::string target = path + ".damaged-" + stamp;
    // Two damaged files in the same second would get the same name, and rename would replace the
    // first. So the second gets "-2", the next "-3" and so on.
    for (int n = 2; n < 1000 && ::access(target.c_str(), F_OK) == 0; ++n)
        target = path + ".damaged-" + stamp + "-" + std::to_string(n);
    if (::rename(path.c_str(), target.c_str()) == 0) return target;
    ::unlink(path.c_str());
    return std::string();
}

// Missing stands for an empty registry, Failed for a file that may hold values but could not be
// read. Mixing them up would let a change replace an unreadable file with a nearly empty one.
enum class Read { Missing, Text, Failed };

Read readText(const std::string& path, std::string& text) {
    // A file beyond the limit is damaged: only enough of it is read to tell.
    if (readWholeFile(path, text, kMaxRegistryFileSize)) return Read::Text;
    // access runs first and sets errno, which the right-hand side then reads. ENOTDIR means that a
    // part of the path is not a folder, so the file cannot exist either.
    const bool missing = ::access(path.c_str(), F_OK) != 0 && (errno == ENOENT || errno == ENOTDIR);
    return missing ? Read::Missing : Read::Failed;
}

// Parses through the cache; false when the text is damaged.
bool parseCached(Store& s, const std::string& path, const std::string& text, const RegistryTree*& tree) {
    if (!(s.cacheValid && s.cachedPath == path && s.cachedText == text)) {
        // Parsing fills cachedTree in place, so the cache is marked invalid first; after a failed
        // parse no later call takes a half-filled tree for a good one.
        s.cacheValid = false;
        if (!parseRegistryText(text, s.cachedTree)) return false;
        s.cachedPath = path;
        s.cachedText = text;
        s.cacheValid = true;
    }
    // Points into the Store: good only while the mutex is held and until the next parse or write.
    tree = &s.cachedTree;
    return true;
}

// Tells loadLocked whether anything was salvaged; with nothing to keep, no new file is written.
bool isEmpty(const RegistryTree& tree) {
    for (const RegistryNode& root : tree.roots)
        if (!root.values.empty() || !root.children.empty()) return false;
    return true;
}

// Needs both the mutex and the file lock. On failure the cache keeps its earlier text and tree,
// which still belong together.
bool writeTreeLocked(Store& s, const std::string& path, RegistryTree& tree) {
    std::string out = formatRegistryText(tree);
    if (out.size() > kMaxRegistryFileSize) {
        s.writeFailure = "the settings would pass the file's size limit";
        return false;
    }
    // Cleared so that an error left by an earlier call is not reported as the reason for this one.
    errno = 0;
    if (!writeFileAtomically(path, out, 0600)) {
        s.writeFailure = errno != 0 ? std::strerror(errno) : "the settings file could not be replaced";
        return false;
    }
    // The text just written and its tree become the cache, so the next read finds equal text and
    // skips parsing.
    s.cachedPath = path;
    s.cachedText = std::move(out);
    s.cachedTree = tree;
    s.cacheValid = true;
    return true;
}

// With the file lock held: the registry as the file holds it. A damaged file is set aside
// for a person to look at and what could be read from it is written back in its place.
bool loadLocked(Store& s, const std::string& path, RegistryTree& tree) {
    // A missing file thus loads as an empty tree and still counts as success, which is how the
    // first change creates the file.
    tree = emptyRegistryTree();
    std::string text;
    switch (readText(path, text)) {
        case Read::Failed: return false;
        case Read::Missing: return true;
        case Read::Text: break;
    }
    const RegistryTree* current = nullptr;
    if (parseCached(s, path, text, current)) {
        // A copy, so that a change which later fails to be written leaves the cached tree
        // untouched.
        tree = *current;
        return true;
    }
    // Works from the text already in memory, so moving the file away next does not affect it.
    salvageRegistryText(text, tree);
    s.setAsidePath = setAsideLocked(path);
    if (!isEmpty(tree)) writeTreeLocked(s, path, tree);
    return true;
}

// Runs fn on the registry as the file holds it now.
RegistryStatus withTree(const std::function<RegistryStatus(const RegistryTree&)>& fn) {
    Store& s = store();
    // Held while fn runs, so fn must not call another registry function: the mutex is not
    // recursive and the thread would wait for itself.
    std::lock_guard<std::mutex> guard(s.mutex);
    const std::string path = pathLocked(s);
    if (path.empty()) return RegistryStatus::Failed;
    std::string text;
    switch (readText(path, text)) {
        case Read::Failed: return RegistryStatus::Failed;
        case Read::Missing: return fn(emptyRegistryTree());
        case Read::Text: break;
    }
    const RegistryTree* tree = nullptr;
    if (parseCached(s, path, text, tree)) return fn(*tree);
    // Damaged text means repairing the file, which needs the lock. loadLocked then reads the file
    // again, because another process may have repaired it in the meantime.
    RegistryTree salvaged = emptyRegistryTree();
    int lock = openLock(path);
    if (lock < 0) {
        // Without the lock the file stays as it is; this call answers from what can be read of the
        // text in memory.
        salvageRegistryText(text, salvaged);
        return fn(salvaged);
    }
    const bool read = loadLocked(s, path, salvaged);
    ::close(lock);
    return read ? fn(salvaged) : RegistryStatus::Failed;
}

// Applies one change to the registry as the file holds it under the lock, and writes the
// result back when fn reports a change.
RegistryStatus change(const std::function<RegistryStatus(RegistryTree&, bool& changed)>& fn) {
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.writeFailure.clear();
    // errno is read at once: later calls that succeed may still change it.
    const auto failed = [&s](const char* reason) {
        s.writeFailure = reason ? reason : std::strerror(errno);
        return RegistryStatus::Failed;
    };
    const std::string path = pathLocked(s);
    if (path.empty()) return failed("no folder for the settings");
    if (!createFolders(folderOfPath(path), 0700)) {
        // One more try at the last folder, for its reason (the loop's are not kept).
        ::mkdir(folderOfPath(path).c_str(), 0700);
        return failed(nullptr);
    }
    int lock = openLock(path);
    if (lock < 0) return failed(nullptr);
    // Writes cut short by a kill leave their temporary files; the lock says no live one is ours to race.
    if (!s.tidied) {
        // The cleanup takes the folder and the bare file name: "/a/registry" gives "/a" and
        // "registry".
        const std::size_t slash = path.rfind('/');
        removeStaleTemporaryFiles(folderOfPath(path), slash == std::string::npos ? path : path.substr(slash + 1));
        s.tidied = true;
    }

    RegistryStatus status = RegistryStatus::Failed;
    RegistryTree tree;
    if (loadLocked(s, path, tree)) {
        bool changed = false;
        status = fn(tree, changed);
        // A change counts only once it is on disk, so a failed write turns Ok into Failed. When fn
        // answers NotFound or changes nothing, this write is skipped.
        if (status == RegistryStatus::Ok && changed && !writeTreeLocked(s, path, tree)) status = RegistryStatus::Failed;
    } else {
        failed(nullptr);
    }
    ::close(lock);
    // A call that ends in Ok leaves no failure text, not even one from the write-back inside
    // loadLocked.
    if (status == RegistryStatus::Ok) s.writeFailure.clear();
    return status;
}

}  // namespace

void setRegistryFilePath(std::string path) {
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.explicitPath = std::move(path);
    // The cache belongs to the old path, and the folder of the new one may hold leftovers of its
    // own, so both flags start over.
    s.cacheValid = false;
    s.tidied = false;
}

std::string takeRegistrySetAsidePath() {
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    std::string path;
    // The swap hands out the path and empties the field under one lock, so two callers cannot both
    // get it.
    path.swap(s.setAsidePath);
    return path;
}

std::string registryWriteFailure() {
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.writeFailure;
}

RegistryStatus setRegistryValues(RegistryRoot root, const std::vector<RegistryValueWrite>& writes) {
    // Paths are split and checked before anything is locked, so one key that is too deep refuses
    // the whole batch with the file untouched.
    std::vector<std::vector<std::string>> paths;
    paths.reserve(writes.size());
    for (const RegistryValueWrite& write : writes) {
        paths.push_back(splitRegistryPath(write.keyPath));
        if (paths.back().size() > kMaxRegistryDepth) return RegistryStatus::Failed;
    }
    return change([&](RegistryTree& tree, bool& changed) {
        for (std::size_t i = 0; i < writes.size(); ++i) {
            RegistryNode* node = &tree.roots[rootIndex(root)];
            for (const std::string& part : paths[i]) {
                bool made = false;
                node = &obtainRegistryChild(*node, part, made);
                // A newly made key is a change by itself, so it is written even if its value is
                // then skipped.
                if (made) changed = true;
            }
            // Looks at the tree as changed so far: if two writes in the batch name the same absent
            // value and both set onlyIfAbsent, the first one wins.
            if (writes[i].onlyIfAbsent) {
                const auto& values = node->values;
                if (std::any_of(values.begin(), values.end(),
                                [&](const auto& value) { return registryNamesEqual(value.first, writes[i].name); }))
                    continue;
            }
            if (setRegistryValue(*node, writes[i].name, writes[i].data)) changed = true;
        }
        return RegistryStatus::Ok;
    });
}

std::string registryFilePath() {
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    return pathLocked(s);
}

// Closes key first, so it stays closed unless the lookup succeeds. A path that is too deep is
// NotFound, because create refuses to make such a key.
RegistryStatus RegistryKey::openPath(RegistryRoot root, std::vector<std::string> parts, RegistryKey& key) {
    key.close();
    if (parts.size() > kMaxRegistryDepth) return RegistryStatus::NotFound;
    return withTree([&](const RegistryTree& tree) {
        if (!resolve(tree, root, parts)) return RegistryStatus::NotFound;
        key.root_ = root;
        key.path_ = std::move(parts);
        key.open_ = true;
        return RegistryStatus::Ok;
    });
}

RegistryStatus RegistryKey::create(RegistryRoot root, std::string_view path, RegistryKey& key, bool* created) {
    key.close();
    if (created) *created = false;
    std::vector<std::string> parts = splitRegistryPath(path);
    if (parts.size() > kMaxRegistryDepth) return RegistryStatus::Failed;
    // After the loop this speaks for the last key: for "A\B" with only A present it ends true. An
    // empty path has no parts and leaves it false.
    bool made = false;
    RegistryStatus status = change([&](RegistryTree& tree, bool& changed) {
        RegistryNode* node = &tree.roots[rootIndex(root)];
        for (const std::string& part : parts) {
            node = &obtainRegistryChild(*node, part, made);
            if (made) changed = true;
        }
        return RegistryStatus::Ok;
    });
    if (status != RegistryStatus::Ok) return status;
    if (created) *created = made;
    // Filled in only after the change succeeded; on any failure above, key stays closed.
    key.root_ = root;
    key.path_ = std::move(parts);
    key.open_ = true;
    return status;
}

RegistryStatus RegistryKey::remove(RegistryRoot root, std::string_view path) {
    std::vector<std::string> parts = splitRegistryPath(path);
    // An empty path would mean the root, which has no parent to be erased from.
    if (parts.empty() || parts.size() > kMaxRegistryDepth) return RegistryStatus::Failed;
    const std::string leaf = parts.back();
    parts.pop_back();
    return change([&](RegistryTree& tree, bool& changed) {
        RegistryNode* parent = resolve(tree, root, parts);
        if (!parent) return RegistryStatus::NotFound;
        for (auto it = parent->children.begin(); it != parent->children.end(); ++it) {
            if (registryNamesEqual(it->name, leaf)) {
                // Erasing the node takes its subkeys and values along. The iterator is invalid
                // afterwards, so the loop returns at once.
                parent->children.erase(it);
                changed = true;
                return RegistryStatus::Ok;
            }
        }
        return RegistryStatus::NotFound;
    });
}

// Each call looks at the file afresh, so index counts the subkeys present now. Deleting subkey 0
// moves the former subkey 1 to 0, and a loop that deletes while counting up would skip it.
RegistryStatus RegistryKey::enumSubkey(std::uint32_t index, char* name, std::uint32_t& nameSize) const {
    if (!open_ || !name) return RegistryStatus::Failed;
    return withTree([&](const RegistryTree& tree) {
        const RegistryNode* node = resolve(tree, root_, path_);
        if (!node) return RegistryStatus::NotFound;
        if (index >= node->children.size()) return RegistryStatus::NoMoreItems;
        const std::string& text = node->children[index].name;
        return answerRegistryName(text, name, nameSize);
    });
}

RegistryStatus RegistryKey::enumValue(std::uint32_t index, char* name, std::uint32_t& nameSize, char* data,
                                      std::uint32_t& dataSize) const {
    // Only name must be given; data may be null when the caller just wants the size.
    if (!open_ || !name) return RegistryStatus::Failed;
    return withTree([&](const RegistryTree& tree) {
        const RegistryNode* node = resolve(tree, root_, path_);
        if (!node) return RegistryStatus::NotFound;
        if (index >= node->values.size()) return RegistryStatus::NoMoreItems;
        const auto& [valueName, valueData] = node->values[index];
        return answerRegistryValue(valueName, valueData, name, nameSize, data, dataSize);
    });
}

// Fetches the whole text through the other overload, whose locks are released by the time the
// caller's buffer is filled.
RegistryStatus RegistryKey::queryValue(std::string_view name, char* data, std::uint32_t& dataSize) const {
    std::string text;
    RegistryStatus status = queryValue(name, text);
    if (status != RegistryStatus::Ok) return status;
    return answerRegistryData(text, data, dataSize);
}

RegistryStatus RegistryKey::queryValue(std::string_view name, std::string& data) const {
    if (!open_) return RegistryStatus::Failed;
    return withTree([&](const RegistryTree& tree) {
        const RegistryNode* node = resolve(tree, root_, path_);
        if (!node) return RegistryStatus::NotFound;
        for (const auto& value : node->values) {
            if (registryNamesEqual(value.first, name)) {
                // The only place that writes data, so on any other outcome the caller's text stays
                // as it was.
                data = value.second;
                return RegistryStatus::Ok;
            }
        }
        return RegistryStatus::NotFound;
    });
}

RegistryStatus RegistryKey::setValue(std::string_view name, std::string_view data) {
    if (!open_) return RegistryStatus::Failed;
    return change([&](RegistryTree& tree, bool& changed) {
        RegistryNode* node = resolve(tree, root_, path_);
        // A key deleted since it was opened is not made again here; only create and
        // setRegistryValues make keys.
        if (!node) return RegistryStatus::NotFound;
        // When setRegistryValue reports no change, the file is not rewritten.
        changed = setRegistryValue(*node, name, data);
        return RegistryStatus::Ok;
    });
}

RegistryStatus RegistryKey::readTree(RegistryNode& out) const {
    if (!open_) return RegistryStatus::Failed;
    return withTree([&](const RegistryTree& tree) {
        const RegistryNode* node = resolve(tree, root_, path_);
        if (!node) return RegistryStatus::NotFound;
        // Copied because the node belongs to a tree that may be replaced once the mutex is
        // released.
        out = *node;
        return RegistryStatus::Ok;
    });
}

RegistryStatus RegistryKey::deleteValue(std::string_view name) {
    if (!open_) return RegistryStatus::Failed;
    return change([&](RegistryTree& tree, bool& changed) {
        RegistryNode* node = resolve(tree, root_, path_);
        if (!node) return RegistryStatus::NotFound;
        for (auto it = node->values.begin(); it != node->values.end(); ++it) {
            if (registryNamesEqual(it->first, name)) {
                // As in remove, erasing ends the loop, since the iterator no longer holds.
                node->values.erase(it);
                changed = true;
                return RegistryStatus::Ok;
            }
        }
        return RegistryStatus::NotFound;
    });
}

}  // namespace vt::platform
