/*
 * Supplies the user guide as a file on disk and opens it. openUserGuide has provideUserGuide find
 * or create the file, then asks userGuideReady whether it can really be opened before starting the
 * viewer. A failed write is therefore not passed along as an error but noticed by that second
 * test.
 */
#include "app/user_guide.h"

#include <unistd.h>

#include "app/shell_opener.h"
#include "core/mem_handle.h"
#include "core/ref_ptr.h"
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
    const RefPtr<TextString> path = AdoptRef(location.nativePath(true, false));
    return std::string(path->data(), static_cast<size_t>(path->length()));
}

// Tests by opening the file, so one that exists but cannot be read counts as missing and is
// written again.
bool canBeOpened(const std::string& path) {
    const RefPtr<InputStream> reader = AdoptRef(MakeRef<FileLocation>(path.c_str())->openReader(0));
    return reader->error() == 0 && reader->hasFile();
}

// The resource read as a stream into one block, written to a new file at path.
bool writeGuide(const std::string& path) {
    MemHandle block = nullptr;
    int32_t got = 0;
    bool ok = false;
    {
        // The inner scope releases the resource and its reader before the output file is opened.
        const RefPtr<FileLocation> resource =
            AdoptRef(FileLocation::fromResource(kUserGuideResource, platform::kResourceData.data()));
        if (!resource->hasContent()) return false;
        const RefPtr<InputStream> reader = AdoptRef(resource->openReader(0));
        const int32_t size = reader->size();
        ok = size > 0 && reader->error() == 0;
        block = ok ? mem::Alloc(1, size, 0, false) : nullptr;
        // A short read counts as a failure, or a cut-off guide would be written as if complete.
        if (block) ok = reader->readIntoBlock(block, size, &got) == 0 && got == size;
    }
    if (!block) return false;

    // After a failed read no file is opened, but control still goes on to the Free below, as the
    // block already exists.
    const RefPtr<OutputStream> writer =
        AdoptRef(ok ? MakeRef<FileLocation>(path.c_str())->openWriter(false, false) : nullptr);
    // The flush belongs to the test because buffered data may fail to reach the file only at that
    // point.
    ok = writer && writer->writeBlock(block, got) == 0 && writer->flush() == 0;
    mem::Free(block);
    return ok;
}

}  // namespace

std::string userGuidePath(const SettingsStore& settings) {
    // An empty setting would put the guide at the root of the file system.
    if (!*settings.getText(kDatabaseFolderSetting, "")) return std::string();
    return nativePathOf(*AdoptRef(fileInDataFolder(settings, kDatabaseFolderSetting, kUserGuideFileName)));
}

std::string provideUserGuide(const SettingsStore& settings) {
    const std::string path = userGuidePath(settings);
    if (path.empty() || canBeOpened(path)) return path;
    // The process id keeps two running programs from writing the same temporary file: process 4211
    // writes "UserGuide.pdf.part-4211". It lies beside the target, so the rename stays within one
    // folder.
    const std::string partial = path + ".part-" + std::to_string(::getpid());
    if (writeGuide(partial)) {
        if (!platform::renamePath(partial, path)) platform::removeFile(partial);
    } else {
        platform::removeFile(partial);
    }
    // Returned after a failure too, so that userGuideReady can name the path in its message.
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
