/*
 * Checks InputStream on files and on bytes held in memory, which must behave alike. A file is read
 * through a buffer of 8192 bytes that is refilled as reads and seeks leave it, so many tests place
 * their data across that boundary. Two signs of the end are kept apart: hasMore() turns false once
 * the last byte is taken, while atEnd() turns true when a read has asked for more than there was.
 * Position and error belong to the stream, so the order of calls within a test matters.
 */
#include "core/ref_ptr.h"
#include "io/input_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/file_location.h"
#include "io/file_primitives.h"
#include "tests/io/io_test_support.h"

namespace vt {
namespace {

using iotest::patternBytes;
using iotest::ScratchFolder;

// Counts the refills a read makes.
class CountingStream : public InputStream {
public:
    // The base class calls this virtual method when it needs more bytes, so counting here sees the
    // refills without changing what they do.
    int16_t refill() override {
        ++refills;
        return InputStream::refill();
    }
    int refills = 0;
};

class InputStreamTest : public ::testing::Test {
protected:
    // A reader on a file holding bytes.
    RefPtr<InputStream> fileReader(const std::string& bytes) {
        // Each call writes the same file again and replaces location_, so a test finishes with one
        // reader before asking for the next. Holding the location in the fixture keeps it alive
        // while the reader is used.
        dir_.write("data.bin", bytes);
        location_ = AdoptRef(new FileLocation((dir_ / "data.bin").c_str()));
        return AdoptRef(location_->openReader(0));
    }
    // A reader on the same bytes held in memory.
    static RefPtr<InputStream> memoryReader(const std::string& bytes) {
        RefPtr<InputStream> stream = AdoptRef(new InputStream());
        // The stream has to take its own copy of the bytes: callers pass temporaries, as
        // BinaryFieldsAreLittleEndian does, and those are gone before the first read.
        stream->supply(bytes.data(), static_cast<int32_t>(bytes.size()));
        return stream;
    }

    ScratchFolder dir_;
    RefPtr<FileLocation> location_;
};

TEST_F(InputStreamTest, OneLargeReadRefillsTheBufferPieceByPiece) {
    const std::string bytes = patternBytes(10000);
    dir_.write("big.bin", bytes);
    RefPtr<FileLocation> location = AdoptRef(new FileLocation((dir_ / "big.bin").c_str()));
    // The stream is put together by hand because openReader would create a plain InputStream,
    // which does not count.
    RefPtr<CountingStream> stream = AdoptRef(new CountingStream());
    stream->bindLocation(location.get());
    stream->attachFile(openFile(*location, true, false));
    ASSERT_EQ(stream->error(), 0);
    EXPECT_EQ(stream->refills, 1);  // opening loads the first 8192 bytes
    EXPECT_EQ(stream->validBytes(), 8192);

    std::string out(10000, '\0');
    int32_t got = 0;
    EXPECT_EQ(stream->read(out.data(), 10000, &got), 0);
    EXPECT_EQ(got, 10000);
    EXPECT_EQ(out, bytes);
    // The second refill brings the remaining 10000 - 8192 = 1808 bytes. bufferOffset() is the
    // position in the file where the loaded piece begins, now 8192.
    EXPECT_EQ(stream->refills, 2);
    EXPECT_EQ(stream->bufferOffset(), 8192);
    EXPECT_EQ(stream->validBytes(), 1808);
    EXPECT_FALSE(stream->hasMore());
}

TEST_F(InputStreamTest, ReadAtPlacesBytesAtTheOffsetAndStopsAtTheEnd) {
    RefPtr<InputStream> stream = fileReader("abcdef");
    char out[10] = "---------";
    int32_t got = 0;
    // The offset counts within the target and not within the file: "abcd" lands at out[2] to
    // out[5], and the dashes around it must survive.
    EXPECT_EQ(stream->readAt(out, 2, 4, &got), 0);
    EXPECT_EQ(std::string(out, 9), "--abcd---");
    // A read that gets some of what it asked for still succeeds and reports the smaller count. The
    // next one, which gets nothing, is the first to return kStreamPastEnd.
    EXPECT_EQ(stream->readAt(out, 0, 8, &got), 0);  // only two bytes are left
    EXPECT_EQ(got, 2);
    EXPECT_TRUE(stream->atEnd());
    EXPECT_EQ(stream->readAt(out, 0, 1, &got), kStreamPastEnd);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(stream->error(), kStreamPastEnd);
}

// The lines readText hands out one call at a time, until it reports the end.
std::vector<std::string> linesOf(InputStream& stream, bool lineMode) {
    std::vector<std::string> lines;
    // The limit keeps a reader that never reports the end from hanging the test; the cases here
    // have far fewer than 100 lines.
    for (int guard = 0; guard < 100; ++guard) {
        TextString line;
        if (stream.readText(line, lineMode) != 0) break;
        // Built from data and length, so the comparison covers exactly what the stream counted as
        // the line.
        lines.emplace_back(line.data(), static_cast<size_t>(line.length()));
    }
    return lines;
}

struct LineCase {
    std::string bytes;
    bool lineMode;
    std::vector<std::string> lines;
};

TEST_F(InputStreamTest, ReadTextSplitsLines) {
    const std::string longLine(600, 'x');  // longer than the scratch buffer
    // In line mode a second line-end character right after the first belongs to it, whichever of
    // the two it is. So "a\n\nb" has two lines, while "a\n\n\nb" has three: the pair ends "a" and
    // the third character ends an empty line. A zero byte ends a line as well, and with line mode
    // off it is the one thing that does. Texts holding a zero byte are given with their length,
    // since the constructor would otherwise stop there.
    const LineCase cases[] = {
        {"a\r\nb", true, {"a", "b"}},
        {"a\n\nb", true, {"a", "b"}},
        {"a\n\n\nb", true, {"a", "", "b"}},
        {"a\rb\n", true, {"a", "b"}},
        {"a\n\rb", true, {"a", "b"}},
        {std::string("a\0b", 3), true, {"a", "b"}},
        {"", true, {}},
        {"abc", true, {"abc"}},
        {longLine + "\r\n" + longLine, true, {longLine, longLine}},
        {std::string("a\r\nb\0c", 6), false, {"a\r\nb", "c"}},
    };
    for (const LineCase& c : cases) {
        RefPtr<InputStream> fromFile = fileReader(c.bytes);
        EXPECT_EQ(linesOf(*fromFile, c.lineMode), c.lines) << testing::PrintToString(c.bytes);
        EXPECT_TRUE(fromFile->atEnd());
        RefPtr<InputStream> fromMemory = memoryReader(c.bytes);
        EXPECT_EQ(linesOf(*fromMemory, c.lineMode), c.lines) << testing::PrintToString(c.bytes);
    }
}

TEST_F(InputStreamTest, LineEndSplitAcrossARefillIsOneLineEnd) {
    // 8191 characters put the first line-end character in the last place of the 8192-byte buffer
    // and its partner in the next one. If the reader did not look across the refill, the partner
    // would come out as an extra empty line.
    const std::string first(8191, 'x');
    for (const std::string& end : {std::string("\r\n"), std::string("\n\n")}) {
        RefPtr<InputStream> stream = fileReader(first + end + "y");
        EXPECT_EQ(linesOf(*stream, true), (std::vector<std::string>{first, "y"}));
    }
    // A lone line end at the buffer's last byte leaves the next byte to be read.
    RefPtr<InputStream> stream = fileReader(first + "\nz");
    EXPECT_EQ(linesOf(*stream, true), (std::vector<std::string>{first, "z"}));
}

TEST_F(InputStreamTest, ReadsPastTheEnd) {
    RefPtr<InputStream> stream = fileReader("xyz");
    int16_t v16 = 99;
    // Takes "x" and "y", leaving a single byte for the next call.
    EXPECT_EQ(stream->readInt16(&v16), 0);
    EXPECT_EQ(stream->readInt16(&v16), kStreamPastEnd);  // one byte left
    EXPECT_EQ(v16, 0);
    // The failed two-byte read used up the "z" as well, so this gives 0 and not that byte.
    EXPECT_EQ(stream->readByte(), 0);
    EXPECT_TRUE(stream->atEnd());
    EXPECT_EQ(stream->error(), kStreamPastEnd);
    uint8_t byte = 7;
    EXPECT_EQ(stream->readByteChecked(&byte), kStreamPastEnd);
    EXPECT_EQ(stream->peekByte(&byte), kStreamPastEnd);
    int32_t v32 = 5;
    EXPECT_EQ(stream->readInt32(&v32, false), kStreamPastEnd);
    EXPECT_EQ(stream->readInt32(&v32, true), kStreamPastEnd);
    double real = 1.0;
    EXPECT_EQ(stream->readReal(&real, false), kStreamPastEnd);
    // A failed read sets the output to zero, so the earlier 1.0 must not remain.
    EXPECT_EQ(real, 0.0);
    platform::Rect rect{1, 2, 3, 4};
    EXPECT_EQ(stream->readRect(&rect), kStreamPastEnd);
}

TEST_F(InputStreamTest, ReadByteGivesTheLastByteThenZero) {
    RefPtr<InputStream> stream = fileReader("Q");
    // The return value alone cannot tell a zero byte from the end of the data. A caller that needs
    // to know asks atEnd() afterwards or uses readByteChecked.
    EXPECT_EQ(stream->readByte(), 'Q');
    EXPECT_FALSE(stream->atEnd());
    EXPECT_EQ(stream->readByte(), 0);
    EXPECT_TRUE(stream->atEnd());
}

TEST_F(InputStreamTest, FailStopsReads) {
    RefPtr<InputStream> stream = fileReader("abc");
    // error() gives the code passed in, while later reads return kStreamStopped, although all
    // three bytes are still unread. The count is set to 0 here too, replacing the 9.
    stream->fail(12);
    EXPECT_TRUE(stream->stopped());
    EXPECT_EQ(stream->error(), 12);
    uint8_t byte = 0;
    EXPECT_EQ(stream->readByteChecked(&byte), kStreamStopped);
    char out[3];
    int32_t got = 9;
    EXPECT_EQ(stream->read(out, 3, &got), kStreamStopped);
    EXPECT_EQ(got, 0);
}

TEST_F(InputStreamTest, PeekLeavesThePositionAlsoAtABufferBoundary) {
    const std::string bytes = patternBytes(8200);
    RefPtr<InputStream> stream = fileReader(bytes);
    std::string head(8192, '\0');
    int32_t got = 0;
    // Uses up the first buffer exactly, so the byte to peek at has not been loaded yet.
    ASSERT_EQ(stream->read(head.data(), 8192, &got), 0);
    uint8_t peeked = 0;
    EXPECT_EQ(stream->peekByte(&peeked), 0);  // needs the next buffer
    EXPECT_EQ(peeked, static_cast<uint8_t>(bytes[8192]));
    int32_t at = 0;
    stream->tell(&at);
    EXPECT_EQ(at, 8192);
    EXPECT_EQ(stream->readByte(), static_cast<uint8_t>(bytes[8192]));
    // Of 8200 bytes, 8192 were read at once and one by readByte; the peek took none, which leaves
    // 7.
    EXPECT_EQ(stream->available(), 7);
}

TEST_F(InputStreamTest, SeekInsideAndOutsideTheBuffer) {
    const std::string bytes = patternBytes(20000);
    RefPtr<InputStream> stream = fileReader(bytes);
    // position, whether it lies in the buffer loaded by then
    const struct {
        int32_t position;
        int32_t bufferOffsetAfter;
    } steps[] = {{100, 0}, {8191, 0}, {15000, 15000}, {16000, 15000}, {50, 50}, {19999, 19999}, {0, 0}};
    for (const auto& step : steps) {
        EXPECT_EQ(stream->seek(step.position), 0);
        int32_t at = -1;
        stream->tell(&at);
        EXPECT_EQ(at, step.position);
        EXPECT_EQ(stream->bufferOffset(), step.bufferOffsetAfter) << step.position;
        EXPECT_EQ(stream->available(), 20000 - step.position);
        EXPECT_EQ(stream->readByte(), static_cast<uint8_t>(bytes[step.position])) << step.position;
    }
    // At the very end: nothing more to read.
    EXPECT_EQ(stream->seek(20000), 0);
    EXPECT_FALSE(stream->hasMore());
    EXPECT_EQ(stream->readByte(), 0);
}

TEST_F(InputStreamTest, SeekBeyondAMemorySourceMovesToItsEnd) {
    RefPtr<FileLocation> location = AdoptRef(FileLocation::fromResource("Greeting", "RCDATA"));
    RefPtr<InputStream> stream = AdoptRef(location->openReader(0));
    EXPECT_EQ(stream->seek(5), 0);
    EXPECT_EQ(stream->readByte(), 'o');
    // A target beyond the data is reported as -1, yet the stream does move, to its end. A caller
    // that ignores the result would go on from there and not from the old position.
    EXPECT_EQ(stream->seek(1000), -1);
    int32_t at = 0;
    stream->tell(&at);
    EXPECT_EQ(at, stream->size());
    EXPECT_FALSE(stream->hasMore());
    EXPECT_EQ(stream->seek(-1), -1);
}

TEST_F(InputStreamTest, SkipMovesForwardAtMostToTheEnd) {
    const std::string bytes = patternBytes(20000);
    RefPtr<InputStream> stream = fileReader(bytes);
    int32_t skipped = 0;
    EXPECT_EQ(stream->skip(100, &skipped), 0);
    EXPECT_EQ(skipped, 100);
    EXPECT_EQ(stream->readByte(), static_cast<uint8_t>(bytes[100]));
    // After the skip of 100 and one byte read, the position is 101, so this leads to 12101, well
    // outside the first 8192 bytes.
    EXPECT_EQ(stream->skip(12000, &skipped), 0);  // leaves the buffer
    EXPECT_EQ(skipped, 12000);
    EXPECT_EQ(stream->readByte(), static_cast<uint8_t>(bytes[12101]));
    // Asking for too much is no error: the stream stops at the end, and the count, 20000 - 12102 =
    // 7898, is how the caller learns of it.
    EXPECT_EQ(stream->skip(100000, &skipped), 0);
    EXPECT_EQ(skipped, 20000 - 12102);
    EXPECT_FALSE(stream->hasMore());
    EXPECT_EQ(stream->readByte(), 0);
}

TEST_F(InputStreamTest, BlockAndTextReadsStayInsideTheirTargets) {
    RefPtr<InputStream> stream = fileReader("0123456789");
    MemHandle block = mem::Alloc(1, 4, 0, true);
    int32_t got = 0;
    // The request for 100 bytes is cut to the 4 that the block can hold, so a count that is too
    // large cannot write past it.
    EXPECT_EQ(stream->readIntoBlock(block, 100, &got), 0);
    EXPECT_EQ(got, 4);
    EXPECT_EQ(std::string(static_cast<const char*>(mem::Lock(block)), 4), "0123");
    mem::Unlock(block);
    mem::Free(block);

    // Room for three characters sets the limit of this read. It goes on at "4", where the block
    // read stopped, and the text is closed after "456".
    TextString text(3);
    EXPECT_EQ(stream->readIntoText(text, &got), 0);
    EXPECT_EQ(got, 3);
    EXPECT_STREQ(text.data(), "456");
}

TEST_F(InputStreamTest, SuppliedBytesAreReadNext) {
    RefPtr<InputStream> stream = AdoptRef(new InputStream());
    EXPECT_FALSE(stream->hasMore());
    // The first number is a full line. "-3" has no line end yet and stays unread in the stream.
    stream->supply("12\r\n-3", 6);
    int32_t value = 0;
    EXPECT_EQ(stream->readInt32(&value, true), 0);
    EXPECT_EQ(value, 12);
    // New bytes join on behind the unread ones, so "-3" and "4" form one line with the value -34.
    stream->supply("4\r\n", 3);
    EXPECT_EQ(stream->readInt32(&value, true), 0);
    EXPECT_EQ(value, -34);
    EXPECT_EQ(stream->readInt32(&value, true), kStreamPastEnd);
    // Growing past the original buffer.
    const std::string more = patternBytes(20000);
    // The stream has just reported its end, but supplying more makes it readable again. 20000
    // bytes also exceed the 8192-byte buffer, so it must grow without losing any.
    stream->supply(more.data(), static_cast<int32_t>(more.size()));
    std::string out(more.size(), '\0');
    int32_t got = 0;
    EXPECT_EQ(stream->read(out.data(), static_cast<int32_t>(out.size()), &got), 0);
    EXPECT_EQ(out, more);
}

TEST_F(InputStreamTest, TextNumbersAreParsedByTheNumberRules) {
    // text line, expected readInt32, expected readReal
    const struct {
        const char* line;
        int32_t integer;
        double real;
    } cases[] = {
        {"1234", 1234, 1234.0},   {"  +17", 17, 17.0},     {"-0.5", 0, -0.5},
        {"3.999", 3, 3.999},      {"12.3456", 12, 12.345}, {"abc", 0, 0.0},
        {"99999999999", INT32_MAX, 99999999999.0},           {"-7x", -7, -7.0},
    };
    for (const auto& c : cases) {
        const std::string bytes = std::string(c.line) + "\r\n";
        RefPtr<InputStream> ints = memoryReader(bytes);
        int32_t integer = 0;
        EXPECT_EQ(ints->readInt32(&integer, true), 0);
        EXPECT_EQ(integer, c.integer) << c.line;
        // A second stream is needed because the integer read has already used up the line.
        RefPtr<InputStream> reals = memoryReader(bytes);
        double real = 0;
        EXPECT_EQ(reals->readReal(&real, true), 0);
        EXPECT_DOUBLE_EQ(real, c.real) << c.line;
    }
}

TEST_F(InputStreamTest, BinaryFieldsAreLittleEndian) {
    static const char raw[] = "\x01\x02\xFE\xFF\x78\x56\x34\x12\xC4\x09\x00\x00\x03\x00\x00\x00";
    // The length is given because the data contains zero bytes and the literal adds one more at
    // its end.
    RefPtr<InputStream> stream = memoryReader(std::string(raw, 16));
    int16_t a = 0, b = 0;
    int32_t c = 0;
    double real = 0;
    EXPECT_EQ(stream->readInt16(&a), 0);
    EXPECT_EQ(stream->readInt16(&b), 0);
    EXPECT_EQ(stream->readInt32(&c, false), 0);
    // A binary real is two 32-bit integers, first the fraction in ten-thousandths and then the
    // whole part: 3 + 2500 / 10000 = 3.25.
    EXPECT_EQ(stream->readReal(&real, false), 0);  // f = 2500, i = 3
    EXPECT_EQ(a, 0x0201);
    // The bytes FE FF form 0xFFFE, which is -2 as a signed 16-bit value.
    EXPECT_EQ(b, -2);
    EXPECT_EQ(c, 0x12345678);
    EXPECT_EQ(real, 3.25);
}

}  // namespace
}  // namespace vt
