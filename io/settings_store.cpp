#include "io/settings_store.h"

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/ascii_case.h"
#include "core/parse_number.h"
#include "platform/registry.h"
#include "platform/registry_file.h"

namespace vt {
namespace {

// A stored text with the mark flush looks for.
class SettingValue final : public TextString {
public:
    SettingValue(const char* text, int32_t length, bool modified, bool onlyIfAbsent)
        : TextString(text, length), modified(modified), onlyIfAbsent(onlyIfAbsent) {}
    bool modified;
    bool onlyIfAbsent; // a default: never written over a value the file holds

};

std::string joined(const std::string& prefix, const char* name) {
    // A value Left in subkey Window becomes Window\Left; values of the store's own key keep their
    // bare name. writeValue reverses this.
    return prefix.empty() ? std::string(name) : prefix + "\\" + name;
}

// A key path's steps, empty ones dropped, as the registry reads a path.
std::vector<std::string_view> pathSteps(std::string_view path) {
    std::vector<std::string_view> steps;
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) steps.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return steps;
}

// The loaded values in order of first insertion; a name loaded again keeps its place and
// takes the new text, as the map's Set does.
class LoadedValues {
public:
    void put(std::string name, std::string_view text) {
        const auto [at, added] = positions_.try_emplace(name, values_.size());
        if (added) values_.emplace_back(std::move(name), std::string(text));
        else values_[at->second].second = text;
    }
    const std::vector<std::pair<std::string, std::string>>& values() const { return values_; }

private:
    std::vector<std::pair<std::string, std::string>> values_;
    std::unordered_map<std::string, size_t> positions_;
};

// A key's child by name as the registry finds it (the first whose name is equal without
// regard to ASCII case), through an index made the first time the key is asked: a key with
// many children named as paths is not scanned once for each.
class ChildLookup {
public:
    const platform::RegistryNode* find(const platform::RegistryNode& node, std::string_view name) {
        auto [at, added] = indexes_.try_emplace(&node);
        if (added) {
            for (size_t i = 0; i < node.children.size(); ++i) at->second.try_emplace(folded(node.children[i].name), i);
        }
        const auto child = at->second.find(folded(name));
        return child == at->second.end() ? nullptr : &node.children[child->second];
    }

private:
    static std::string folded(std::string_view name) {
        std::string out(name);
        for (char& c : out) c = AsciiLower(c);
        return out;
    }

    std::unordered_map<const platform::RegistryNode*, std::unordered_map<std::string, size_t>> indexes_;
};

// The key as a walk through the registry key by key sees it: subkeys first, each opened by
// its name as a path (so a name holding backslashes opens the key further down that it
// names, or none), then the key's own values. Names and data are taken as through buffers of
// kRegistryBufferSize bytes: a subkey whose name does not fit is skipped, and a value whose
// name or data does not fit ends that key's values.
void loadNode(const platform::RegistryNode& node, const std::string& prefix, ChildLookup& lookup,
              LoadedValues& out) {
    constexpr size_t kSize = SettingsStore::kRegistryBufferSize;
    for (const platform::RegistryNode& child : node.children) {
        if (child.name.size() >= kSize) continue;
        const platform::RegistryNode* opened = &child;
        if (child.name.find('\\') != std::string::npos) {
            const std::vector<std::string_view> steps = pathSteps(child.name);
            // Only backslashes: the path names this key itself, which would load without end.
            if (steps.empty()) continue;
            opened = &node;
            for (std::string_view step : steps)
                if (opened) opened = lookup.find(*opened, step);
            if (!opened) continue;
        }
        loadNode(*opened, joined(prefix, child.name.c_str()), lookup, out);
    }
    for (const auto& [name, data] : node.values) {
        if (name.size() >= kSize || data.size() >= kSize) break;
        // The text ends at the first zero, as a value's text ends at its terminating zero.
        out.put(joined(prefix, name.c_str()), std::string_view(data.c_str()));
    }
}

} // namespace

SettingsStore::SettingsStore(const char* keyPath, const char* versionText)
    : keyPath_(MakeRef<TextString>(keyPath ? keyPath : "")),
      versionText_(MakeRef<TextString>(versionText ? versionText : "")),
      values_(MakeRef<ObjectMap>()) {
    if (keyPath_->EndsWith("\\")) keyPath_->Truncate(1);
    load();
}

SettingsStore::~SettingsStore() = default;

void SettingsStore::load() {
    existed_ = false;
    platform::RegistryKey key;
    const std::string_view path(keyPath_->data(), static_cast<size_t>(keyPath_->length()));
    if (platform::RegistryKey::open(platform::RegistryRoot::CurrentUser, path, key) != platform::RegistryStatus::Ok) {
        noteSetAside();
        return;
    }
    existed_ = true;
    // One read of the whole key: asking the registry item by item reads its file each time.
    platform::RegistryNode tree;
    if (key.readTree(tree) == platform::RegistryStatus::Ok) {
        LoadedValues loaded;
        ChildLookup lookup;
        loadNode(tree, std::string(), lookup, loaded);
        // The names are distinct and the map is empty, so none needs looking for.
        for (const auto& [name, text] : loaded.values()) {
            const auto value = MakeRef<SettingValue>(text.data(), static_cast<int32_t>(text.size()), false, false);
            values_->AppendDistinct(name.c_str(), value.get());
        }
    }
    key.close();
    noteSetAside();
    setText(kVersionValueName, versionText_->data());
}

void SettingsStore::noteSetAside() {
    const std::string aside = platform::takeRegistrySetAsidePath();
    if (!aside.empty()) damageNotice_ = kDamagedSettingsText + aside;
}

void SettingsStore::put(const char* name, const char* text, int32_t length, bool modified, bool onlyIfAbsent) {
    values_->Set(name, MakeRef<SettingValue>(text, length, modified, onlyIfAbsent).get());
}

// The result points into the stored entry, which a later setText for the same name replaces, so a
// caller that needs the text longer should take getTextCopy.
const char* SettingsStore::getText(const char* name, const char* fallback) const {
    const int32_t index = values_->IndexOf(name);
    if (index < 0) return fallback;
    const BaseObject* value = values_->At(index);
    return value ? static_cast<const TextString*>(value)->data() : fallback;
}

TextString* SettingsStore::getTextCopy(const char* name, const char* fallback) const {
    const char* text = getText(name, fallback);
    return text ? new TextString(text) : nullptr;
}

double SettingsStore::getNumber(const char* name, double fallback) const {
    const char* text = getText(name, nullptr);
    return text ? ParseNumber(text, 0, static_cast<int32_t>(std::strlen(text))) : fallback;
}

void SettingsStore::setText(const char* name, const char* text) {
    if (!name) return;
    if (!text) text = "";
    const char* stored = getText(name, nullptr);
    if (stored && std::strcmp(stored, text) == 0) return;
    put(name, text, static_cast<int32_t>(std::strlen(text)), true);
    dirty_ = true;
}

void SettingsStore::setDefaultText(const char* name, const char* text) {
    if (!name || getText(name, nullptr)) return;
    if (!text) text = "";
    put(name, text, static_cast<int32_t>(std::strlen(text)), true, true);
    dirty_ = true;
}

void SettingsStore::setInteger(const char* name, int32_t value) {
    if (!name) return;
    const char* stored = getText(name, nullptr);
    // Comparing as numbers leaves a stored 5.0 untouched when 5 is set, so a mere difference in
    // spelling does not cause a write.
    if (stored && ParseNumber(stored, 0, static_cast<int32_t>(std::strlen(stored))) == static_cast<double>(value))
        return;
    TextString text;
    text.AppendInt(value);
    setText(name, text.data());
}

bool SettingsStore::isModified(const char* name) const {
    const int32_t index = values_->IndexOf(name);
    if (index < 0) return false;
    const BaseObject* value = values_->At(index);
    return value && static_cast<const SettingValue*>(value)->modified;
}

const char* SettingsStore::textAt(int32_t index) const {
    const BaseObject* value = values_->At(index);
    return value ? static_cast<const TextString*>(value)->data() : "";
}

// Every modified value in one replacement of the registry file, so that a kill never leaves
// some of them written and others not. The marks go only once the file holds the values: a
// flush that fails leaves them all for the next one.
void SettingsStore::flush() {
    if (!dirty_) return;
    std::vector<platform::RegistryValueWrite> writes;
    std::vector<SettingValue*> written;
    writes.push_back(valueWrite(kVersionValueName, versionText_->data()));
    for (int32_t i = 0; i < values_->count(); ++i) {
        SettingValue* value = static_cast<SettingValue*>(values_->At(i));
        if (!value || !value->modified) continue;
        writes.push_back(valueWrite(values_->NameAt(i), value->data()));
        writes.back().onlyIfAbsent = value->onlyIfAbsent;
        written.push_back(value);
    }
    if (platform::setRegistryValues(platform::RegistryRoot::CurrentUser, writes) == platform::RegistryStatus::Ok) {
        for (SettingValue* value : written) {
            value->modified = false;
            value->onlyIfAbsent = false;
        }
        dirty_ = false;
        flushPending_ = false;
        return;
    }
    flushPending_ = true;
    flushFailures_++;
    flushFailure_ = platform::registryWriteFailure();
    if (flushFailure_.empty()) flushFailure_ = "the settings file could not be written";
    if (flushFailureHandler_) flushFailureHandler_(flushFailure_);
}

// The name's backslash-separated components but the last name subkeys below the store's
// key; the last is the value.
platform::RegistryValueWrite SettingsStore::valueWrite(const char* name, const char* text) const {
    platform::RegistryValueWrite write;
    write.keyPath.assign(keyPath_->data(), static_cast<size_t>(keyPath_->length()));
    const char* valueName = name;
    for (const char* p = name; *p; ++p) {
        if (*p != '\\') continue;
        write.keyPath += '\\';
        write.keyPath.append(valueName, static_cast<size_t>(p - valueName));
        valueName = p + 1;
    }
    write.name = valueName;
    write.data = text;
    return write;
}

} // namespace vt
