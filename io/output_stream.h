#pragma once
// A byte writer over a file, buffered (8192 bytes for the writers the program makes) or
// not, with the typed writes whose exact inverses are InputStream's typed reads. It is the
// ByteSink through which core objects Write themselves. Destroying it flushes.
#include <cstdint>

#include "core/base_object.h"
#include "core/byte_sink.h"
#include "core/mem_handle.h"
#include "core/ref_ptr.h"
#include "core/text_string.h"
#include "io/file_primitives.h"

namespace vt {

class FileLocation;

class OutputStream : public BaseObject, public ByteSink {
public:
    // bufferSize 0: unbuffered.
    explicit OutputStream(int32_t bufferSize);
    ~OutputStream() override;

    // Slots 7 to 17, in this order. Status results: 0 success, else a code.
    virtual void bindLocation(FileLocation* location);
    virtual FileLocation* location() const;
    // Takes over an open handle (a previous one is flushed and closed); with append the
    // writes continue at the file's end, otherwise at its start.
    virtual int16_t attach(FileHandle file, bool append);
    // Opens the location's file (created, truncated unless append) and attaches it. 770 when
    // it cannot be opened.
    virtual int16_t open(FileLocation* location, bool append);
    virtual int16_t flush();
    virtual int16_t write(const void* bytes, int32_t count);
    virtual int16_t tell(int32_t* position) const;
    // Buffered writers flush first, so every byte lands at the offset it was written at.
    virtual int16_t seek(int32_t position);
    virtual int32_t size() const;
    // Flushes; the length is not applied.
    virtual int16_t truncate(int32_t length);
    virtual int16_t writeByte(uint8_t byte);

    int16_t writeInt16(int16_t value);
    // Text mode: decimal digits, then CR LF.
    int16_t writeInt32(int32_t value, bool textMode);
    // Binary: int32 of the fraction in ten-thousandths cut toward zero, then int32 trunc(value). Text
    // mode: two decimals (cut, not rounded), then CR LF.
    int16_t writeReal(double value, bool textMode);
    // The characters; then, with terminate, CR LF when newline is set, else one zero byte.
    int16_t writeText(const char* text, bool terminate, bool newline);
    // A null text is written as an empty one.
    int16_t writeTextString(const TextString* text, bool terminate, bool newline);
    // The block's whole size in bytes, or at most count bytes of it when count >= 0.
    int16_t writeBlock(MemHandle block, int32_t count = -1);

    // ByteSink.
    int16_t putInt16(int16_t value) override { return writeInt16(value); }
    int16_t putInt32(int32_t value) override { return writeInt32(value, false); }
    int16_t putBytes(const void* bytes, int32_t count) override { return write(bytes, count); }

    bool isBuffered() const { return buffer_ != nullptr; }
    bool hasFile() const { return file_ != nullptr; }
    int32_t bufferedCount() const { return buffered_; }

private:
    void closeCurrent();

    MemHandle buffer_ = nullptr;
    uint8_t* data_ = nullptr;
    int32_t bufferSize_ = 0;
    int32_t buffered_ = 0;
    FileHandle file_ = nullptr;
    int32_t fileOffset_ = 0;
    RefPtr<FileLocation> location_;
    char lineEnd_[2] = {13, 10};
};

} // namespace vt
