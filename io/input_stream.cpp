/*
 * Reads bytes, texts and binary numbers through one buffer, filled block by block from a file or
 * once from memory. The buffer's first byte lies at bufferOffset_ in the source, cursor_ is the
 * next unread byte and valid_ the end of the loaded ones, so the position is bufferOffset_ +
 * cursor_. Reads go through readAt or takeByte, which call refill when the cursor reaches valid_;
 * for a file, refill loads from nextFileOffset_. With memory the buffer is the whole source and
 * refill adds nothing.
 */
#include "io/input_stream.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/parse_number.h"
#include "core/truncate_int32.h"
#include "io/file_location.h"

namespace vt {

InputStream::InputStream(int32_t bufferSize) { replaceBuffer(std::max(bufferSize, 0)); }

InputStream::~InputStream() {
    closeFile(file_);
    file_ = nullptr;
    mem::FreeLocked(buffer_);
}

// Drops the old block and whatever was unread in it. The new one stays locked, which keeps data_
// usable between calls.
bool InputStream::replaceBuffer(int32_t size) {
    mem::FreeLocked(buffer_);
    buffer_ = mem::Alloc(1, size, 0, false);
    data_ = buffer_ ? static_cast<uint8_t*>(mem::Lock(buffer_)) : nullptr;
    bufferSize_ = buffer_ ? size : 0;
    valid_ = 0;
    cursor_ = 0;
    return buffer_ != nullptr;
}

void InputStream::attachFile(FileHandle file) {
    // Without a handle only the error is set; a source attached earlier stays attached.
    if (!file) {
        markCannotOpen();
        return;
    }
    closeFile(file_);
    file_ = file;
    length_ = fileSize(file_);
    // Offsets and length must be set before refill, which reads at nextFileOffset_ and no further
    // than length_.
    valid_ = cursor_ = nextFileOffset_ = bufferOffset_ = 0;
    atEnd_ = fromMemory_ = false;
    refill();
}

void InputStream::attachMemory(MemHandle content) {
    // Multiplied in 64 bits so that a large block cannot overflow; more than INT32_MAX bytes are
    // cut to that.
    const int64_t bytes = content ? int64_t{mem::Count(content)} * mem::ElementSize(content) : 0;
    const int32_t n = static_cast<int32_t>(std::clamp<int64_t>(bytes, 0, INT32_MAX));
    if (!replaceBuffer(n)) {
        markCannotOpen();
        return;
    }
    if (n > 0) {
        // The stream reads from its own copy, so it does not need the caller's block afterwards.
        std::memcpy(data_, mem::Lock(content), static_cast<size_t>(n));
        mem::Unlock(content);
    }
    valid_ = length_ = n;
    nextFileOffset_ = bufferOffset_ = 0;
    fromMemory_ = true;
    error_ = 0;
}

void InputStream::markCannotOpen() { error_ = kStreamCannotOpen; }

void InputStream::bindLocation(FileLocation* location) { location_ = location; }

FileLocation* InputStream::location() const { return location_.get(); }

int32_t InputStream::available() const {
    // Can be negative, for example after a seek past the end of a file.
    const int64_t left = int64_t{length_} - bufferOffset_ - cursor_;
    return static_cast<int32_t>(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX));
}

bool InputStream::hasMore() const { return available() > 0; }

int16_t InputStream::readIntoBlock(MemHandle block, int32_t count, int32_t* countOut) {
    if (countOut) *countOut = 0;
    if (!block) return 0;
    const int64_t room = int64_t{mem::Count(block)} * mem::ElementSize(block);
    // Limits the count to the block's size in bytes, so the read cannot run past its end.
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(std::max(count, 0), room));
    void* target = mem::Lock(block);
    const int16_t status = readAt(target, 0, n, countOut);
    mem::Unlock(block);
    return status;
}

int16_t InputStream::read(void* buffer, int32_t count, int32_t* countOut) {
    return readAt(buffer, 0, count, countOut);
}

int16_t InputStream::readAt(void* buffer, int32_t offset, int32_t count, int32_t* countOut) {
    if (countOut) *countOut = 0;
    if (stopped_) return kStreamStopped;
    if (!buffer || offset < 0 || count <= 0) return 0;

    if (cursor_ >= valid_) refill();
    // Both tests are needed: length_ may promise bytes that the file did not deliver, and setSize
    // may end the source before the buffer does.
    if (available() <= 0 || cursor_ >= valid_) {
        atEnd_ = true;
        error_ = kStreamPastEnd;
        return kStreamPastEnd;
    }
    error_ = 0;
    uint8_t* out = static_cast<uint8_t*>(buffer) + offset;
    int32_t copied = 0;
    // With a buffer of 100 bytes and 30 unread, a request for 250 copies 30, 100, 100 and 20.
    while (copied < count) {
        if (cursor_ >= valid_) {
            if (!file_) break;
            refill();
            if (cursor_ >= valid_) break;
        }
        const int32_t piece = std::min(valid_ - cursor_, count - copied);
        std::memcpy(out + copied, data_ + cursor_, static_cast<size_t>(piece));
        cursor_ += piece;
        copied += piece;
    }
    // A short read still returns 0; the caller learns of it from countOut. Only a read that starts
    // at the end returns kStreamPastEnd.
    if (copied < count) atEnd_ = true;
    if (countOut) *countOut = copied;
    return error_;
}

// After a success cursor_ is at least 1, even if a refill was needed, so a caller may step back
// over the byte.
bool InputStream::takeByte(uint8_t* byte) {
    if (cursor_ >= valid_) {
        if (!file_) return false;
        refill();
        if (cursor_ >= valid_) return false;
    }
    *byte = data_[cursor_++];
    return true;
}

// Appends to text without clearing it. A zero byte ends the text in both modes; CR and LF do so
// only in line mode.
int16_t InputStream::readText(TextString& text, bool lineMode) {
    if (stopped_) return kStreamStopped;
    char scratch[256];
    int32_t n = 0;
    // Tells an empty line, which returns 0, from the end of the source, which returns
    // kStreamPastEnd.
    bool consumed = false;
    for (;;) {
        uint8_t ch;
        if (!takeByte(&ch)) {
            atEnd_ = true;
            break;
        }
        consumed = true;
        if (ch == 0) break;
        if (lineMode && (ch == 13 || ch == 10)) {
            // CR LF, LF CR, CR CR and LF LF each end one line; any other byte stays unread.
            uint8_t next;
            // At the end of the source takeByte fails, and the order of the tests keeps the unset
            // byte from being looked at.
            if (takeByte(&next) && next != 13 && next != 10) --cursor_;
            break;
        }
        scratch[n++] = static_cast<char>(ch);
        if (n == static_cast<int32_t>(sizeof scratch)) {
            text.AppendBytes(scratch, n);
            n = 0;
        }
    }
    if (n > 0) text.AppendBytes(scratch, n);
    if (!consumed) {
        error_ = kStreamPastEnd;
        return kStreamPastEnd;
    }
    return 0;
}

int16_t InputStream::readIntoText(TextString& text, int32_t* countOut) {
    // Fills the text's present length, so the caller must size it beforehand.
    return readAt(text.mutableData(), 0, text.length(), countOut);
}

int16_t InputStream::readByteChecked(uint8_t* byte) {
    uint8_t ignored;
    if (!byte) byte = &ignored;
    *byte = 0;
    if (available() <= 0) {
        atEnd_ = true;
        error_ = kStreamPastEnd;
        return kStreamPastEnd;
    }
    if (stopped_) return kStreamStopped;
    if (!takeByte(byte)) {
        atEnd_ = true;
        error_ = kStreamPastEnd;
        return kStreamPastEnd;
    }
    return 0;
}

uint8_t InputStream::readByte() {
    uint8_t byte = 0;
    // 0 stands for a zero byte as well as for a failure; readByteChecked tells them apart.
    return readByteChecked(&byte) == 0 ? byte : uint8_t{0};
}

int16_t InputStream::peekByte(uint8_t* byte) {
    const int16_t status = readByteChecked(byte);
    // takeByte leaves the byte just taken in the buffer, even after a refill.
    if (status == 0) --cursor_;
    return status;
}

int16_t InputStream::skip(int32_t count, int32_t* countOut) {
    if (countOut) *countOut = 0;
    if (stopped_) return kStreamStopped;
    // With 40 bytes left, a skip of 100 moves 40, reports 40 and marks the end.
    const int32_t n = std::clamp(count, 0, std::max(available(), 0));
    if (n < count) atEnd_ = true;
    const int64_t target = int64_t{bufferOffset_} + cursor_ + n;
    // With 500 bytes loaded from offset 1000 and the cursor at 100, a skip of 200 only moves the
    // cursor to 300. A skip of 600 goes to 1700, so the file is read again from there and the
    // bytes between are not loaded.
    if (target <= int64_t{bufferOffset_} + valid_) {
        cursor_ = static_cast<int32_t>(target - bufferOffset_);
    } else if (file_) {
        nextFileOffset_ = static_cast<int32_t>(target);
        refill();
    } else {
        cursor_ = valid_;
    }
    if (countOut) *countOut = n;
    return 0;
}

int16_t InputStream::readInt16(int16_t* value) {
    int16_t ignored;
    if (!value) value = &ignored;
    *value = 0;
    uint8_t b[2];
    int32_t got = 0;
    if (int16_t status = readAt(b, 0, 2, &got)) return status;
    // A single last byte is used up, but the value stays 0. Otherwise the low byte comes first:
    // 0x34, 0x12 gives 0x1234.
    if (got < 2) {
        error_ = kStreamPastEnd;
        return kStreamPastEnd;
    }
    *value = static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
    return 0;
}

int16_t InputStream::readInt32(int32_t* value, bool textMode) {
    int32_t ignored;
    if (!value) value = &ignored;
    *value = 0;
    if (textMode) {
        TextString line;
        // Uses up the whole line, whatever part of it the number takes.
        if (int16_t status = readText(line, true)) return status;
        *value = truncateToInt32(ParseNumber(line.data(), 0, line.length()));
        return 0;
    }
    uint8_t b[4];
    int32_t got = 0;
    if (int16_t status = readAt(b, 0, 4, &got)) return status;
    if (got < 4) {
        error_ = kStreamPastEnd;
        return kStreamPastEnd;
    }
    // Each byte is widened to unsigned before shifting, so a top byte of 0x80 or more does not
    // shift into the sign of an int.
    const uint32_t bits = uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
    *value = static_cast<int32_t>(bits);
    return 0;
}

int16_t InputStream::readRect(platform::Rect* rect) {
    // Gathered here first, so the caller's rectangle changes only when all four values were read.
    int32_t v[4] = {};
    for (int32_t& each : v) {
        if (int16_t status = readInt32(&each, false)) return status;
    }
    if (rect) *rect = platform::Rect{v[0], v[1], v[2], v[3]};
    return 0;
}

int16_t InputStream::readReal(double* value, bool textMode) {
    double ignored;
    if (!value) value = &ignored;
    *value = 0.0;
    if (textMode) {
        TextString line;
        if (int16_t status = readText(line, true)) return status;
        *value = ParseNumber(line.data(), 0, line.length());
        return 0;
    }
    // The fraction is stored before the whole part: 2500 followed by 3 gives (3 * 10000 + 2500) /
    // 10000 = 3.25.
    int32_t fraction = 0;
    int32_t whole = 0;
    if (int16_t status = readInt32(&fraction, false)) return status;
    if (int16_t status = readInt32(&whole, false)) return status;
    // i + f * 0.0001, computed so that it is the double nearest to the decimal value: the
    // sum of two rounded terms can miss it by a unit in the last place.
    *value = (static_cast<double>(whole) * 10000.0 + static_cast<double>(fraction)) / 10000.0;
    return 0;
}

int16_t InputStream::supply(const void* bytes, int32_t count) {
    if (!bytes || count <= 0) return 0;
    // Each refusal comes before any state changes, so after -1 the stream reads on as before.
    if (!buffer_ || int64_t{valid_} + count > INT32_MAX || int64_t{length_} + count > INT32_MAX) return -1;
    if (valid_ + count > bufferSize_) {
        void* grown = mem::SetCount(buffer_, valid_ + count);
        if (!grown) return -1;
        // Growing may move the block, so data_ is taken anew; cursor_ is an index and stays right.
        data_ = static_cast<uint8_t*>(grown);
        bufferSize_ = valid_ + count;
    }
    std::memcpy(data_ + valid_, bytes, static_cast<size_t>(count));
    valid_ += count;
    // The length grows with the buffer, or available would not count the new bytes.
    length_ += count;
    // Without a file the buffer is the whole source from now on.
    if (!file_) {
        fromMemory_ = true;
        if (error_ == kStreamCannotOpen) error_ = 0;
    }
    atEnd_ = false;
    return 0;
}

// Returns 0 even when a file gave nothing, so callers compare cursor_ with valid_ afterwards.
int16_t InputStream::refill() {
    if (file_) {
        bufferOffset_ = nextFileOffset_;
        const int64_t rest = int64_t{length_} - nextFileOffset_;
        // The limit is length_, not the file's real end, so setSize also bounds what is loaded.
        // Past it nothing is read and the buffer is left empty.
        const int32_t want = static_cast<int32_t>(std::clamp<int64_t>(rest, 0, bufferSize_));
        valid_ = want > 0 ? readFileAt(file_, data_, &nextFileOffset_, want) : 0;
        cursor_ = 0;
        error_ = 0;
        return 0;
    }
    if (!fromMemory_) {
        error_ = kStreamCannotOpen;
        return kStreamCannotOpen;
    }
    return 0;
}

int32_t InputStream::size() const { return length_; }

void InputStream::setSize(int32_t length) { length_ = std::max(length, 0); }

int16_t InputStream::tell(int32_t* position) const {
    if (position) *position = bufferOffset_ + cursor_;
    return 0;
}

int16_t InputStream::seek(int32_t position) {
    if (position < 0) return -1;
    // The end of the loaded bytes counts as inside; the next read then refills.
    if (position >= bufferOffset_ && int64_t{position} <= int64_t{bufferOffset_} + valid_) {
        cursor_ = position - bufferOffset_;
        atEnd_ = false;
        return 0;
    }
    if (!file_) {
        // Without a file the cursor goes to the nearer end of the buffer and the call still
        // reports failure.
        cursor_ = position < bufferOffset_ ? 0 : valid_;
        return -1;
    }
    // A position past the end of a file is accepted here; the next read finds nothing and returns
    // kStreamPastEnd.
    nextFileOffset_ = position;
    refill();
    atEnd_ = false;
    return 0;
}

// The methods here never clear stopped_, so readAt, readText and skip return kStreamStopped from
// now on.
void InputStream::fail(int16_t code) {
    stopped_ = true;
    error_ = code;
}

} // namespace vt
