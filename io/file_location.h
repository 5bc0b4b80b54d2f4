#pragma once
// The name of every file the program touches: a path or URL kept in one normalised form
// ("/" separators, no scheme, no host), optionally with its content in memory (a location
// made from a program resource, which readers then read instead of a file).
#include <cstdint>

#include "core/base_object.h"
#include "core/mem_handle.h"
#include "core/ref_ptr.h"
#include "core/text_string.h"

namespace vt {

class InputStream;
class OutputStream;

class FileLocation : public BaseObject {
public:
    static constexpr int32_t kLeafCapacity = 128; // 127 characters and the terminator
    static constexpr const char* kHttpUserAgent = "Tessira/1.0";

    // Null is taken as the empty text.
    explicit FileLocation(const char* pathOrUrl);
    ~FileLocation() override;

    // A location carrying the bytes of the program's resource (name, type); without such a
    // resource it carries no content and names the file called like the resource.
    static FileLocation* fromResource(const char* name, const char* type);

    // Same native path, letters compared without regard to case.
    bool IsEqual(const BaseObject* other) const override;
    // The location's full text (scheme, host and path) as a TextString writes itself.
    int16_t Write(ByteSink& stream) const override;

    const char* leafName() const { return leafName_; }
    const TextString& path() const { return *path_; }
    // Null when absent.
    const TextString* host() const { return host_.get(); }
    const TextString* scheme() const { return scheme_.get(); }
    const TextString* userAgent() const { return userAgent_.get(); }
    // Null unless the location was made from a resource that exists.
    MemHandle content() const { return content_; }
    bool hasContent() const { return content_ != nullptr; }
    int32_t readerMode() const { return readerMode_; }

    void setUserAgent(const char* text);

    // With withHost and a host: scheme "://" host "/" first, then the path. The native form
    // is the same text here, "/" being the native separator.
    TextString* nativePath(bool native, bool withHost) const;

    // Creates every folder of the path; a path ending in "/" names a folder, which is made
    // too. Failures of intermediate folders are ignored: the result is that of the last one.
    bool createFolders() const;

    // Always a stream; its error() is 770 when the source cannot be opened.
    InputStream* openReader(int32_t mode);
    // Null when the file cannot be created or opened.
    OutputStream* openWriter(bool buffered, bool append);

    // Backslashes become "/" and "|" becomes ":" (an old-style drive "C|").
    static void Normalise(TextString& text);

private:
    FileLocation() = default;
    void init(const char* text);
    void computeLeafName();
    void splitUrl();

    char leafName_[kLeafCapacity] = {};
    MemHandle content_ = nullptr;
    RefPtr<TextString> path_;
    RefPtr<TextString> host_;
    RefPtr<TextString> scheme_;
    RefPtr<TextString> userAgent_;
    int32_t readerMode_ = 0;
};

} // namespace vt
