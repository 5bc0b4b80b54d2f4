#include "app/user_guide.h"

#include <unistd.h>

#include "app/shell_opener.h"
#include "core/mem_handle.h"
#include "io/app_settings.h"
#include "io/file_location.h"
#include "io/input_stream.h"
#include "io/output_stream.h"
#include "io/settings_store.h"
#include "platform/files.h"
#include "platform/resources.h"

namespace vt {

namespace {

std::string nativePathOf(const FileLocation& location) {
    TextString* path = location.nativePath(true, false);
    std::string text(path->data(), static_cast<size_t>(path->length()));
    Release(path);
    return text;
}

bool canBeOpened(const std::string& path) {
    FileLocation* location = new FileLocation(path.c_str());
    InputStream* reader = location->openReader(0);
    const bool open = reader->error() == 0 && reader->hasFile();
    Release(reader);
    Release(location);
    return open;
}

// The resource read as a stream into one block, written to a new file at path.
bool writeGuide(const std::string& path) {
    FileLocation* resource = FileLocation::fromResource(kUserGuideResource, platform::kResourceData.data());
    if (!resource->hasContent()) {
        Release(resource);
        return false;
    }
    InputStream* reader = resource->openReader(0);
    const int32_t size = reader->size();
    bool ok = size > 0 && reader->error() == 0;
    MemHandle block = ok ? mem::Alloc(1, size, 0, false) : nullptr;
    int32_t got = 0;
    if (block) ok = reader->readIntoBlock(block, size, &got) == 0 && got == size;
    Release(reader);
    Release(resource);
    if (!block) return false;

    FileLocation* target = new FileLocation(path.c_str());
    OutputStream* writer = ok ? target->openWriter(false, false) : nullptr;
    if (writer) {
        ok = writer->writeBlock(block, got) == 0 && writer->flush() == 0;
        Release(writer);
    } else {
        ok = false;
    }
    Release(target);
    mem::Free(block);
    return ok;
}

}  // namespace

std::string userGuidePath(const SettingsStore& settings) {
    // An empty setting would put the guide at the root of the file system.
    if (!*settings.getText(kDatabaseFolderSetting, "")) return std::string();
    FileLocation* location = fileInDataFolder(settings, kDatabaseFolderSetting, kUserGuideFileName);
    const std::string path = nativePathOf(*location);
    Release(location);
    return path;
}

std::string provideUserGuide(const SettingsStore& settings) {
    const std::string path = userGuidePath(settings);
    if (path.empty() || canBeOpened(path)) return path;
    const std::string partial = path + ".part-" + std::to_string(::getpid());
    if (writeGuide(partial)) {
        if (!platform::renamePath(partial, path)) platform::removeFile(partial);
    } else {
        platform::removeFile(partial);
    }
    return path;
}

Status userGuideReady(const std::string& path) {
    if (path.empty()) return Status::Error("no data folder is set");
    if (canBeOpened(path)) return Status::Ok();
    return Status::Error("it could not be written to " + path);
}

Status openUserGuide(const SettingsStore& settings) {
    const std::string path = provideUserGuide(settings);
    const Status ready = userGuideReady(path);
    if (!ready.ok()) return ready;
    return openDocument(".pdf", path.c_str());
}

}  // namespace vt
