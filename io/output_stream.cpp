/*
 * Turns numbers, text and memory blocks into bytes and sends them to a file, through a buffer if
 * there is one. The typed writes all end in write or writeByte, which fill the buffer and flush it
 * as soon as it is full. While buffered, fileOffset_ is where the buffer's first byte belongs in
 * the file, so the stream's position is fileOffset_ + buffered_; tell, seek and size rely on that.
 * Without a buffer, the file handle's own position is used instead.
 */
#include "io/output_stream.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "core/truncate_int32.h"
#include "io/file_location.h"
#include "io/input_stream.h"

namespace vt {
// When the allocation fails, buffer_ stays null as it does for size 0, and the stream works
// unbuffered.
OutputStream::OutputStream(int32_t bufferSize) {
    if (bufferSize > 0) {
        buffer_ = mem::Alloc(1, bufferSize, 0, false);
        if (buffer_) {
            data_ = static_cast<uint8_t*>(mem::Lock(buffer_));
            bufferSize_ = bufferSize;
        }
    }
}

OutputStream::~OutputStream() {
    // The last flush reads from the buffer, so this has to come before the buffer is freed.
    closeCurrent();
    mem::FreeLocked(buffer_);
}

void OutputStream::closeCurrent() {
    if (!file_) return;
    flush();
    closeFile(file_);
    file_ = nullptr;
}

void OutputStream::bindLocation(FileLocation* location) { location_ = location; }

FileLocation* OutputStream::location() const { return location_.get(); }

int16_t OutputStream::attach(FileHandle file, bool append) {
    // The old file's flush needs the old offset and count, so it runs before they are reset.
    closeCurrent();
    file_ = file;
    fileOffset_ = 0;
    buffered_ = 0;
    if (!file_) return kStreamCannotOpen;
    if (append) {
        fileOffset_ = fileSize(file_);
        seekFile(file_, fileOffset_);
    } else {
        seekFile(file_, 0);
    }
    return 0;
}

int16_t OutputStream::open(FileLocation* location, bool append) {
    if (!location) return kStreamCannotOpen;
    FileHandle file = openFile(*location, false, append);
    // Returning before attach leaves the previous file and location in use when the new file
    // cannot be opened.
    if (!file) return kStreamCannotOpen;
    const int16_t status = attach(file, append);
    bindLocation(location);
    return status;
}

int16_t OutputStream::flush() {
    if (buffered_ <= 0) return 0;
    const int32_t wanted = buffered_;
    const int32_t written = writeFileAt(file_, data_, &fileOffset_, wanted);
    // Cleared even after a short write: write's loop and writeByte both count on free room after a
    // flush.
    buffered_ = 0;
    if (written < wanted) return file_ ? lastSystemError() : kStreamCannotOpen;
    return 0;
}

int16_t OutputStream::write(const void* bytes, int32_t count) {
    if (!bytes || count <= 0) return 0;
    if (!buffer_) {
        if (!file_) return kStreamCannotOpen;
        if (writeFileAt(file_, bytes, nullptr, count) < count) return lastSystemError();
        return 0;
    }
    const uint8_t* from = static_cast<const uint8_t*>(bytes);
    int16_t status = 0;
    while (count > 0) {
        // At least 1, as the buffer is never left full. With 8000 of 8192 bytes used and 500 to
        // write, 192 are copied and flushed, then the other 308 stay buffered.
        const int32_t piece = std::min(count, bufferSize_ - buffered_);
        std::memcpy(data_ + buffered_, from, static_cast<size_t>(piece));
        buffered_ += piece;
        from += piece;
        count -= piece;
        if (buffered_ == bufferSize_) {
            // A failed flush does not stop the loop; the first failure is the one returned.
            if (int16_t s = flush(); s && !status) status = s;
        }
    }
    return status;
}

int16_t OutputStream::tell(int32_t* position) const {
    int32_t at = 0;
    bool ok = true;
    if (buffer_) {
        at = static_cast<int32_t>(std::min<int64_t>(int64_t{fileOffset_} + buffered_, INT32_MAX));
    } else {
        ok = filePosition(file_, &at);
    }
    if (position) *position = ok ? at : 0;
    return ok ? int16_t{0} : int16_t{-1};
}

int16_t OutputStream::seek(int32_t position) {
    if (position < 0) return -1;
    if (!buffer_) return seekFile(file_, position) ? int16_t{0} : int16_t{-1};
    // The buffered bytes belong at the old offset, so they go out before it changes.
    const int16_t status = flush();
    fileOffset_ = position;
    return status;
}

// After a seek back the file may reach past the writer: 1000 bytes in the file with offset 200 and
// 50 buffered gives 1000, while offset 1000 gives 1050.
int32_t OutputStream::size() const {
    // The same as file size + buffered count while the writer only moves forward.
    const int64_t end = std::max<int64_t>(fileSize(file_), int64_t{fileOffset_} + buffered_);
    return static_cast<int32_t>(std::min<int64_t>(end, INT32_MAX));
}

int16_t OutputStream::truncate(int32_t) { return flush(); }

int16_t OutputStream::writeByte(uint8_t byte) {
    if (!buffer_) return write(&byte, 1);
    data_[buffered_++] = byte;
    return buffered_ == bufferSize_ ? flush() : int16_t{0};
}

int16_t OutputStream::writeInt16(int16_t value) {
    // Low byte first: -2 is 0xFFFE and goes out as FE FF. The unsigned copy keeps the sign out of
    // the shift.
    const uint16_t bits = static_cast<uint16_t>(value);
    const uint8_t b[2] = {static_cast<uint8_t>(bits & 0xFF), static_cast<uint8_t>(bits >> 8)};
    return write(b, 2);
}

int16_t OutputStream::writeInt32(int32_t value, bool textMode) {
    if (textMode) {
        TextString text;
        text.AppendInt(value);
        return writeTextString(&text, true, true);
    }
    const uint32_t bits = static_cast<uint32_t>(value);
    const uint8_t b[4] = {static_cast<uint8_t>(bits & 0xFF), static_cast<uint8_t>((bits >> 8) & 0xFF),
                          static_cast<uint8_t>((bits >> 16) & 0xFF), static_cast<uint8_t>(bits >> 24)};
    return write(b, 4);
}

int16_t OutputStream::writeReal(double value, bool textMode) {
    if (textMode) {
        TextString text;
        text.AppendReal(value, 2);
        return writeTextString(&text, true, true);
    }
    // Ten-thousandths, cut toward zero. The double nearest to a value of four decimals may
    // lie just below it (0.29 is 0.28999...), so an allowance a few times the representation
    // error comes first; without it the cut would lose a unit and readReal would not give
    // the value back.
    const double whole = std::trunc(value);
    const double scaled = (value - whole) * 10000.0;
    // Grows with the value as its representation error does; the cap at 2^31 keeps it below 0.02
    // of a unit. copysign applies it away from zero, so negative values mirror positive ones.
    const double allowance = (std::fmin(std::fabs(value), 2147483648.0) + 1.0) * 10000.0 * 0x1p-50;
    int32_t fraction = truncateToInt32(scaled + std::copysign(allowance, scaled));
    int32_t integer = truncateToInt32(whole);
    // The allowance can lift the fraction to a whole unit: 1.9999999999999998 gives 10000 and 1,
    // carried to 0 and 2. At the int32 limits the carry is skipped, since the integer would
    // overflow.
    if (fraction >= 10000 && integer < INT32_MAX) {
        fraction -= 10000;
        ++integer;
    } else if (fraction <= -10000 && integer > INT32_MIN) {
        fraction += 10000;
        --integer;
    }
    // The fraction goes first, as readReal expects, and both parts carry the sign: -1.5 is written
    // as -5000, then -1.
    if (int16_t status = writeInt32(fraction, false)) return status;
    return writeInt32(integer, false);
}

int16_t OutputStream::writeText(const char* text, bool terminate, bool newline) {
    const int32_t n = text ? static_cast<int32_t>(std::min<size_t>(std::strlen(text), INT32_MAX)) : 0;
    // A null text has length 0, which write accepts as nothing to do, so the terminator still
    // follows.
    if (int16_t status = write(text, n)) return status;
    if (!terminate) return 0;
    if (newline) return write(lineEnd_, 2);
    return writeByte(0);
}

int16_t OutputStream::writeTextString(const TextString* text, bool terminate, bool newline) {
    if (text) {
        // Goes by the stored length, so a zero byte inside the text does not end it here.
        if (int16_t status = write(text->data(), text->length())) return status;
    }
    if (!terminate) return 0;
    if (newline) return write(lineEnd_, 2);
    return writeByte(0);
}

int16_t OutputStream::writeBlock(MemHandle block, int32_t count) {
    if (!block) return 0;
    // Multiplied in 64 bits, as the product may exceed int32. Ten elements of 4 bytes with count
    // 100 give 40 bytes; a negative count gives the whole block.
    const int64_t whole = int64_t{mem::Count(block)} * mem::ElementSize(block);
    const int64_t n = count < 0 ? whole : std::min<int64_t>(count, whole);
    if (n <= 0) return 0;
    const void* bytes = mem::Lock(block);
    // The status is held rather than returned at once, so that the block is unlocked after a
    // failed write too.
    const int16_t status = write(bytes, static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX)));
    mem::Unlock(block);
    return status;
}

} // namespace vt
