/*
 * Turns a path or URL into a normalised path with separate scheme, host and user agent, and opens
 * streams on it. Both ways of making a location end in init, which normalises the text, takes the
 * leaf name and only then splits off scheme and host, so the path afterwards holds just what
 * follows the host. nativePath rebuilds a text from these parts for comparing, writing out and
 * opening files. A location that carries content is read from that memory block instead of from a
 * file.
 */
#include "io/file_location.h"

#include <climits>
#include <cstring>
#include <string>

#include "io/input_stream.h"
#include "io/output_stream.h"
#include "platform/files.h"
#include "platform/resources.h"

namespace vt {

FileLocation::FileLocation(const char* pathOrUrl) {
    SetKind(kKindFileLocation);
    init(pathOrUrl);
}

FileLocation::~FileLocation() { mem::Free(content_); }

FileLocation* FileLocation::fromResource(const char* name, const char* type) {
    FileLocation* location = new FileLocation();
    location->SetKind(kKindFileLocation);
    const platform::ResourceEntry* entry =
        name && type ? platform::findResource(name, type) : nullptr;
    // A handle counts its elements in 32 bits, so a larger resource is treated like a missing one
    // and the location carries no content.
    if (entry && entry->size <= static_cast<size_t>(INT32_MAX)) {
        const int32_t n = static_cast<int32_t>(entry->size);
        location->content_ = mem::Alloc(1, n, 0, false);
        if (location->content_ && n > 0) {
            std::memcpy(mem::Lock(location->content_), entry->data, static_cast<size_t>(n));
            mem::Unlock(location->content_);
        }
    }
    location->init(name);
    return location;
}

void FileLocation::Normalise(TextString& text) {
    text.ReplaceChar('\\', '/');
    text.ReplaceChar('|', ':');
}

void FileLocation::init(const char* text) {
    path_ = AdoptRef(new TextString(text ? text : ""));
    Normalise(*path_);
    computeLeafName();
    splitUrl();
}

// The leaf name is what follows the last "/", so "data/list.txt" gives "list.txt" and "data/"
// gives an empty name. Leading tabs are dropped.
void FileLocation::computeLeafName() {
    const TextString& path = *path_;
    int32_t start = 0;
    for (int32_t i = path.length() - 1; i > 0; --i) {
        if (path.At(i) == '/') {
            start = i + 1;
            break;
        }
    }
    while (start < path.length() && path.At(start) == '\t') ++start;
    int32_t n = path.length() - start;
    // Cut to 127 bytes so that the terminator still fits.
    if (n > kLeafCapacity - 1) n = kLeafCapacity - 1;
    std::memcpy(leafName_, path.data() + start, static_cast<size_t>(n));
    leafName_[n] = 0;
}

void FileLocation::splitUrl() {
    TextString& path = *path_;
    const int32_t mark = path.Find("://");
    // Without "://", or with nothing before it, the text stays a plain path and scheme, host and
    // user agent stay null.
    if (mark <= 0) return;
    scheme_ = AdoptRef(new TextString(path.data(), 0, mark));
    path.RemoveRange(0, mark + 3);
    if (scheme_->EqualsNoCase("file")) {
        int32_t slashes = 0;
        while (slashes < path.length() && path.At(slashes) == '/') ++slashes;
        // A drive path ("C:/...") starts after the slashes; a path of this system is rooted,
        // so it keeps one of them.
        const bool drive = path.length() - slashes >= 2 && path.At(slashes + 1) == ':';
        if (slashes > 0 && !drive) --slashes;
        path.RemoveRange(0, slashes);
        return;
    }
    const int32_t slash = path.FindChar('/');
    const int32_t hostLength = slash < 0 ? path.length() : slash;
    host_ = AdoptRef(new TextString(path.data(), 0, hostLength));
    path.RemoveRange(0, slash < 0 ? hostLength : hostLength + 1);
    userAgent_ = AdoptRef(new TextString(kHttpUserAgent));
}

bool FileLocation::IsEqual(const BaseObject* other) const {
    if (other == this) return true;
    if (!other || other->Kind() != kKindFileLocation) return false;
    const FileLocation* that = static_cast<const FileLocation*>(other);
    const auto mine = AdoptRef(nativePath(true, true));
    const auto theirs = AdoptRef(that->nativePath(true, true));
    return mine->EqualsNoCase(*theirs);
}

int16_t FileLocation::Write(ByteSink& stream) const {
    return AdoptRef(nativePath(false, true))->Write(stream);
}

void FileLocation::setUserAgent(const char* text) {
    userAgent_ = AdoptRef(new TextString(text ? text : ""));
}

TextString* FileLocation::nativePath(bool, bool withHost) const {
    TextString* result = new TextString();
    if (withHost && host_) {
        if (scheme_) result->Append(*scheme_);
        result->Append("://");
        result->Append(*host_);
        result->Append("/");
    }
    // Normalise changes its argument, so it works on a copy and path_ stays as it is.
    TextString path(path_->data(), path_->length());
    Normalise(path);
    result->Append(path);
    // "/" is the native separator here, and a path names a file by its exact spelling, so
    // the native form needs no conversion and no long-name lookup.
    return result;
}

bool FileLocation::createFolders() const {
    TextString folders(path_->data(), path_->length());
    Normalise(folders);
    int32_t last = folders.length() - 1;
    while (last >= 0 && folders.At(last) != '/') --last;
    if (last < 0) return false;
    // Drops what follows the last "/": "a/b/c.txt" becomes "a/b/", so a file name is never made as
    // a folder.
    folders.Truncate(folders.length() - (last + 1));

    // The root ("/") or a drive ("C:/") is where creation starts; a relative path's first
    // folder is made like the others.
    const int32_t firstSlash = folders.FindChar('/');
    int32_t pos = 0;
    // Creation starts at 1 for "/a/", at 3 for "C:/a/" and at 0 for "a/b/". If nothing follows the
    // root, the loop does not run and the result is false.
    if (firstSlash == 0 || (firstSlash > 0 && folders.At(firstSlash - 1) == ':')) pos = firstSlash + 1;
    bool result = false;
    while (pos < folders.length()) {
        int32_t end = folders.FindChar('/', pos);
        if (end < 0) end = folders.length();
        // Skips the empty part between doubled slashes. Each prefix runs from the start of the
        // path, so "a" is made before "a/b".
        if (end > pos) {
            const std::string prefix(folders.data(), static_cast<size_t>(end));
            result = platform::createFolder(prefix);
        }
        pos = end + 1;
    }
    return result;
}

InputStream* FileLocation::openReader(int32_t mode) {
    readerMode_ = mode;
    InputStream* stream = new InputStream(kStreamBufferSize);
    stream->bindLocation(this);
    if (content_) {
        stream->attachMemory(content_);
    } else {
        // A failed open arrives as a null handle, which attachFile turns into the stream's error,
        // so the caller still gets a stream.
        stream->attachFile(openFile(*this, true, false));
    }
    return stream;
}

OutputStream* FileLocation::openWriter(bool buffered, bool append) {
    // Opened before the stream is made, so a failure leaves nothing to release.
    FileHandle file = openFile(*this, false, append);
    if (!file) return nullptr;
    OutputStream* stream = new OutputStream(buffered ? kStreamBufferSize : 0);
    stream->attach(file, append);
    stream->bindLocation(this);
    return stream;
}

} // namespace vt
