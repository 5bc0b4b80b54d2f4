#pragma once
// A buffered byte reader over a file, a memory block (a resource-backed location) or bytes
// supplied by the caller, with the typed reads that are the exact inverses of
// OutputStream's typed writes. Status results: 0 success, 770 the source cannot be opened,
// 774 read past the end, -128 the stream was stopped by fail.
#include <cstdint>

#include "core/base_object.h"
#include "core/mem_handle.h"
#include "core/ref_ptr.h"
#include "core/text_string.h"
#include "io/file_primitives.h"
#include "platform/geometry.h"

namespace vt {

class FileLocation;

inline constexpr int16_t kStreamCannotOpen = 770;
inline constexpr int16_t kStreamPastEnd = 774;
inline constexpr int16_t kStreamStopped = -128;
inline constexpr int32_t kStreamBufferSize = 8192;

class InputStream : public BaseObject {
public:
    explicit InputStream(int32_t bufferSize = kStreamBufferSize);
    ~InputStream() override;

    // The source, set once by FileLocation::openReader: an open file (taken over, the first
    // refill runs), a copy of a memory block, or nothing (error 770). Null handle: 770.
    void attachFile(FileHandle file);
    void attachMemory(MemHandle content);
    void markCannotOpen();

    // Slots 7 to 30, in this order.
    virtual void bindLocation(FileLocation* location);
    virtual FileLocation* location() const;
    virtual int32_t available() const;
    virtual bool hasMore() const;
    // At most the block's own size is filled.
    virtual int16_t readIntoBlock(MemHandle block, int32_t count, int32_t* countOut);
    virtual int16_t read(void* buffer, int32_t count, int32_t* countOut);
    virtual int16_t readAt(void* buffer, int32_t offset, int32_t count, int32_t* countOut);
    // Appends to text up to a zero byte or the end; in line mode also up to a line end
    // (CR or LF, and one more CR or LF right after it). 774 when nothing was left to read.
    virtual int16_t readText(TextString& text, bool lineMode);
    virtual int16_t readIntoText(TextString& text, int32_t* countOut);
    virtual int16_t readByteChecked(uint8_t* byte);
    virtual uint8_t readByte();
    virtual int16_t peekByte(uint8_t* byte);
    virtual int16_t skip(int32_t count, int32_t* countOut);
    virtual int16_t readInt16(int16_t* value);
    // Text mode: one line, as a number cut to an integer.
    virtual int16_t readInt32(int32_t* value, bool textMode);
    virtual int16_t readRect(platform::Rect* rect);
    // Binary: int32 f then int32 i, the value i + f * 0.0001. Text mode: one line.
    virtual int16_t readReal(double* value, bool textMode);
    virtual int16_t supply(const void* bytes, int32_t count);
    virtual int16_t refill();
    virtual int32_t size() const;
    virtual void setSize(int32_t length);
    virtual int16_t tell(int32_t* position) const;
    // -1 when the position lies outside a source held wholly in memory (the read position
    // then moves to its nearer end).
    virtual int16_t seek(int32_t position);
    virtual void fail(int16_t code);

    int16_t error() const { return error_; }
    bool atEnd() const { return atEnd_; }
    bool stopped() const { return stopped_; }
    bool fromMemory() const { return fromMemory_; }
    bool hasFile() const { return file_ != nullptr; }
    int32_t bufferSize() const { return bufferSize_; }
    int32_t validBytes() const { return valid_; }
    int32_t bufferOffset() const { return bufferOffset_; }

private:
    // The next byte, refilling when the buffer is used up; false at the end of the data.
    bool takeByte(uint8_t* byte);
    bool replaceBuffer(int32_t size);

    MemHandle buffer_ = nullptr;
    uint8_t* data_ = nullptr;
    int32_t bufferSize_ = 0;
    int32_t valid_ = 0;
    int32_t cursor_ = 0;
    int32_t nextFileOffset_ = 0;
    int32_t bufferOffset_ = 0;
    int32_t length_ = 0;
    FileHandle file_ = nullptr;
    bool stopped_ = false;
    bool atEnd_ = false;
    bool fromMemory_ = false;
    int16_t error_ = 0;
    RefPtr<FileLocation> location_;
};

} // namespace vt
