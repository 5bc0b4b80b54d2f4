#pragma once
// The program's persistent settings: every string value of one registry key below
// HKEY_CURRENT_USER (and of its subkeys, named "subkey\value"), loaded at construction,
// answered from memory, and written back value by value on flush, only where changed.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "core/base_object.h"
#include "core/object_map.h"
#include "core/ref_ptr.h"
#include "core/text_string.h"

namespace vt::platform {
struct RegistryValueWrite;
}

namespace vt {

class SettingsStore : public BaseObject {
public:
    // Names and values are read through buffers of this many bytes: 259 characters at most.
    static constexpr uint32_t kRegistryBufferSize = 260;
    static constexpr const char* kVersionValueName = "__MinimumVersion";
    static constexpr const char* kDamagedSettingsText =
        "Some settings could not be read and were reset: the old file is at ";
    static constexpr const char* kSaveFailedText = "Could not save the settings: ";
    // Told the reason of every flush that could not write the file (the status line's).
    using FlushFailureHandler = std::function<void(const std::string& reason)>;

    // A trailing backslash of keyPath is dropped. Loads at once.
    SettingsStore(const char* keyPath, const char* versionText);
    ~SettingsStore() override;

    // The stored text (it belongs to the store) or the fallback, which may be null.
    const char* getText(const char* name, const char* fallback) const;
    // A new text owned by the caller; null when absent and fallback is null.
    TextString* getTextCopy(const char* name, const char* fallback) const;
    // The stored text as a decimal number, or the fallback when absent.
    double getNumber(const char* name, double fallback) const;
    // No change (and nothing marked) when the stored text is exactly the same.
    void setText(const char* name, const char* text);
    // Sets the text only when the name is absent, and writes it only where the registry
    // holds no value of that name either (one the store could not read stays as it is).
    void setDefaultText(const char* name, const char* text);
    // No change when the stored text's numeric value is the integer already.
    void setInteger(const char* name, int32_t value);
    // Writes the version and every modified value in one step; nothing when no value changed.
    void flush();
    // Flushes that could not write the registry file.
    int32_t flushFailures() const { return flushFailures_; }
    // Why the last failed flush failed; never empty after one.
    const std::string& flushFailure() const { return flushFailure_; }
    // The last flush failed: what it was to write waits for the next one.
    bool flushPending() const { return flushPending_; }
    void setFlushFailureHandler(FlushFailureHandler handler) { flushFailureHandler_ = std::move(handler); }
    // For the status line when the settings file was damaged as this store loaded it: the
    // message naming where the old file was set aside; empty otherwise.
    const std::string& damageNotice() const { return damageNotice_; }
    // Whether the key existed at load time (false on the first run).
    bool existed() const { return existed_; }

    bool isDirty() const { return dirty_; }
    bool isModified(const char* name) const;
    int32_t valueCount() const { return values_->count(); }
    // In order of first insertion; no bounds test.
    const char* nameAt(int32_t index) const { return values_->NameAt(index); }
    const char* textAt(int32_t index) const;
    const TextString& keyPath() const { return *keyPath_; }
    const TextString& versionText() const { return *versionText_; }

private:
    void load();
    void put(const char* name, const char* text, int32_t length, bool modified, bool onlyIfAbsent = false);
    platform::RegistryValueWrite valueWrite(const char* name, const char* text) const;
    void noteSetAside();

    NonnullRefPtr<TextString> keyPath_;
    NonnullRefPtr<TextString> versionText_;
    NonnullRefPtr<ObjectMap> values_;
    bool dirty_ = false;
    bool existed_ = false;
    int32_t flushFailures_ = 0;
    bool flushPending_ = false;
    std::string flushFailure_;
    FlushFailureHandler flushFailureHandler_;
    std::string damageNotice_;
};

} // namespace vt
