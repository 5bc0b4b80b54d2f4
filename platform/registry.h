#pragma once
// The registry: trees of keys holding named string values under two roots, kept in one file,
// $XDG_CONFIG_HOME/veltrasco/registry (default ~/.config/veltrasco/registry).
//
// Key and value names compare without regard to ASCII case; the spelling first stored is
// kept. Subkeys and values enumerate in the order they were made. Paths separate keys with
// backslashes ("Software\KVR\Veltrasco"); an empty path is the root itself.
//
// Every change re-reads the file under a lock (flock on "<file>.lock"), applies just that
// change and replaces the file atomically, so running copies never lose each other's values.
// Reads see the file as it is at that moment. A damaged file is renamed to
// "<file>.damaged-<yyyymmdd-hhmmss>" and every line of it that can still be read is written
// back in its place (registry_file.h says what a hand-edited file may hold).
//
// Safe to use from several threads; each call is one complete operation.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vt::platform {

enum class RegistryRoot { CurrentUser, ClassesRoot };

struct RegistryNode;  // registry_file.h

enum class RegistryStatus {
    Ok,
    NotFound,     // no such key or value (or the key was deleted since it was opened)
    MoreData,     // a caller's buffer is too small: nothing was copied
    NoMoreItems,  // enumeration index past the last item
    Failed,       // the file could not be read or written, or a bad argument
};

// An open key. Cheap to copy; it names the key by its path, so it needs no closing beyond
// close(), which only marks it closed.
class RegistryKey {
public:
    RegistryKey() = default;

    // Opens an existing key.
    static RegistryStatus open(RegistryRoot root, std::string_view path, RegistryKey& key);
    // Opens a key, creating it and any missing parents. created (may be null) tells whether
    // the key is new.
    static RegistryStatus create(RegistryRoot root, std::string_view path, RegistryKey& key,
                                 bool* created = nullptr);
    // Deletes the key with all its subkeys and values. The root itself cannot be deleted.
    static RegistryStatus remove(RegistryRoot root, std::string_view path);

    // Opens an existing subkey (path relative to this key).
    RegistryStatus openSubkey(std::string_view path, RegistryKey& key) const;

    bool isOpen() const { return open_; }
    void close() { open_ = false; }

    // The subkey at index. nameSize: on entry the buffer's size in bytes, room for the
    // terminating zero included; on success the name's length without it. MoreData (and
    // nameSize = the size needed, zero included) when the name does not fit.
    RegistryStatus enumSubkey(std::uint32_t index, char* name, std::uint32_t& nameSize) const;

    // The value at index: its name as for enumSubkey, and its data with a terminating zero.
    // dataSize: on entry the data buffer's size; on success the bytes stored, the zero
    // included (length + 1). data may be null to learn the size only. MoreData, with both
    // sizes set to what is needed, when the name or the data does not fit.
    RegistryStatus enumValue(std::uint32_t index, char* name, std::uint32_t& nameSize, char* data,
                             std::uint32_t& dataSize) const;

    // A value's data by name (empty name = the key's default value), with a terminating zero
    // as for enumValue.
    RegistryStatus queryValue(std::string_view name, char* data, std::uint32_t& dataSize) const;
    // The same, into a text of any length.
    RegistryStatus queryValue(std::string_view name, std::string& data) const;

    // Sets a string value, creating or replacing it. Any bytes are kept as given.
    RegistryStatus setValue(std::string_view name, std::string_view data);
    RegistryStatus deleteValue(std::string_view name);

    // The key with every subkey and value below it, in enumeration order, names and data whole,
    // from one read of the registry: a large key costs one pass, not one read per item.
    RegistryStatus readTree(RegistryNode& tree) const;

private:
    // Opens the key at parts below root when it exists.
    static RegistryStatus openPath(RegistryRoot root, std::vector<std::string> parts, RegistryKey& key);

    RegistryRoot root_ = RegistryRoot::CurrentUser;
    std::vector<std::string> path_;
    bool open_ = false;
};

// One value to set, its key named by a path below the root.
struct RegistryValueWrite {
    std::string keyPath;
    std::string name;
    std::string data;
    bool onlyIfAbsent = false;  // a value already in the file is left as it is
};

// Creates the keys and sets every value in one replacement of the file: a kill leaves all
// of them or none.
RegistryStatus setRegistryValues(RegistryRoot root, const std::vector<RegistryValueWrite>& writes);

// Why the last write of the settings failed ("Not a directory"); empty after one that
// succeeded, or when no reason is known.
std::string registryWriteFailure();

// Where the last damaged file was set aside (empty when none was since the last call);
// the call forgets it.
std::string takeRegistrySetAsidePath();

// The file the registry lives in. An explicit path set here wins (tests point it at a
// folder of their own); an empty text goes back to the default, which is worked out afresh
// from XDG_CONFIG_HOME and HOME at each use.
void setRegistryFilePath(std::string path);
std::string registryFilePath();

}  // namespace vt::platform
