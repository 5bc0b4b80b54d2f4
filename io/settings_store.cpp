#include "io/settings_store.h"

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/parse_number.h"
#include "platform/registry.h"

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

using ValueSink = std::function<void(const std::string& name, const char* data, int32_t length)>;

std::string joined(const std::string& prefix, const char* name) {
    return prefix.empty() ? std::string(name) : prefix + "\\" + name;
}

// Subkeys first, then the key's own values; a value whose name or data does not fit the
// buffers ends that key's values, as any other failure does.
void loadKey(const platform::RegistryKey& key, const std::string& prefix, const ValueSink& sink) {
    constexpr uint32_t kSize = SettingsStore::kRegistryBufferSize;
    for (uint32_t index = 0;; ++index) {
        char name[kSize];
        uint32_t nameSize = kSize;
        const platform::RegistryStatus status = key.enumSubkey(index, name, nameSize);
        if (status == platform::RegistryStatus::MoreData) continue; // cannot be opened
        if (status != platform::RegistryStatus::Ok) break;
        platform::RegistryKey child;
        if (key.openSubkey(std::string_view(name, nameSize), child) != platform::RegistryStatus::Ok) continue;
        loadKey(child, joined(prefix, name), sink);
        child.close();
    }
    for (uint32_t index = 0;; ++index) {
        char name[kSize];
        char data[kSize];
        uint32_t nameSize = kSize;
        uint32_t dataSize = kSize;
        if (key.enumValue(index, name, nameSize, data, dataSize) != platform::RegistryStatus::Ok) break;
        // The stored length may or may not count a terminating zero; the text ends at the
        // first zero either way.
        const uint32_t limit = dataSize < kSize ? dataSize : kSize;
        const int32_t length = static_cast<int32_t>(strnlen(data, limit));
        sink(joined(prefix, name), data, length);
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
    loadKey(key, std::string(), [this](const std::string& name, const char* data, int32_t length) {
        put(name.c_str(), data, length, false);
    });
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
        return;
    }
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
