/*
 * Writes files through OutputStream in a scratch folder and checks either the raw bytes on disk or
 * what InputStream reads back from them. Most tests keep the writer in an inner block, because its
 * destruction flushes the buffer and the file is complete only after that; the others look at the
 * file while the writer is still open. For round trips, writeItem and expectItem switch over the
 * same Kind values and must agree on the form of each, since one wrong read shifts everything
 * after it.
 */
#include "core/ref_ptr.h"
#include "io/output_stream.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "io/file_location.h"
#include "io/input_stream.h"
#include "platform/files.h"
#include "tests/io/io_test_support.h"

namespace vt {
namespace {

using iotest::patternBytes;
using iotest::ScratchFolder;

class OutputStreamTest : public ::testing::Test {
protected:
    // The fixture keeps a reference to each location, so the raw pointer handed out stays valid
    // until the test ends, even when the vector grows and moves its RefPtrs.
    FileLocation* location(const char* name = "out.bin") {
        locations_.push_back(AdoptRef(new FileLocation((dir_ / name).c_str())));
        return locations_.back().get();
    }
    std::string contents(const char* name = "out.bin") const { return dir_.read(name); }

    ScratchFolder dir_;
    std::vector<RefPtr<FileLocation>> locations_;
};

TEST_F(OutputStreamTest, TextIntegerIsDigitsAndLineEnd) {
    {
        RefPtr<OutputStream> out = AdoptRef(location()->openWriter(true, false));
        ASSERT_TRUE(out);
        EXPECT_EQ(out->writeInt32(1234, true), 0);
    }
    EXPECT_EQ(contents(), "1234\r\n");
}

TEST_F(OutputStreamTest, BinaryRealIsFractionThenWholePart) {
    {
        RefPtr<OutputStream> out = AdoptRef(location()->openWriter(false, false));
        EXPECT_EQ(out->writeReal(3.25, false), 0);
    }
    // 0.25 is stored as 0.25 * 10000 = 2500 = 0x09C4, low byte first, ahead of the whole part 3.
    // The length 8 is given because the string would otherwise end at the first zero byte.
    EXPECT_EQ(contents(), std::string("\xC4\x09\x00\x00\x03\x00\x00\x00", 8));  // 2500, 3
    RefPtr<InputStream> in = AdoptRef(location()->openReader(0));
    double value = 0;
    EXPECT_EQ(in->readReal(&value, false), 0);
    EXPECT_EQ(value, 3.25);
}

TEST_F(OutputStreamTest, BinaryRealCutsBeyondFourDecimals) {
    // value, stored fraction, stored whole part
    const struct {
        // The fraction is cut, not rounded: 0.12345 gives 1234, and 2.99999 gives 9999 with whole
        // part 2. A negative value has its sign on both parts, so -3.25 is -2500 and -3. 0.29 has
        // no exact binary form but must still give 2900. A whole part too large for 32 bits is
        // held at INT32_MAX while its fraction is kept, as 1e12 + 0.5 shows.
        double value;
        int32_t fraction;
        int32_t whole;
    } cases[] = {
        {0.12345, 1234, 0}, {-0.12345, -1234, 0}, {-3.25, -2500, -3}, {0.29, 2900, 0},
        {2.99999, 9999, 2}, {-0.00009, 0, 0},     {1e12, 0, INT32_MAX}, {1e12 + 0.5, 5000, INT32_MAX},
    };
    for (const auto& c : cases) {
        {
            RefPtr<OutputStream> out = AdoptRef(location()->openWriter(true, false));
            out->writeReal(c.value, false);
        }
        RefPtr<InputStream> in = AdoptRef(location()->openReader(0));
        int32_t fraction = 0, whole = 0;
        in->readInt32(&fraction, false);
        in->readInt32(&whole, false);
        EXPECT_EQ(fraction, c.fraction) << c.value;
        EXPECT_EQ(whole, c.whole) << c.value;
    }
}

// One typed value written and read back.
enum class Kind { Int16, Int32, Int32Text, Real, RealText, Line, Zeroed, Rect };
// number serves the integer kinds as well, since a double holds each int32_t value exactly. The
// defaults let an item give just the fields its kind uses.
struct Item {
    Kind kind;
    double number = 0;
    std::string text = {};
    platform::Rect rect = {};
};

int16_t writeItem(OutputStream& out, const Item& item) {
    switch (item.kind) {
        case Kind::Int16: return out.writeInt16(static_cast<int16_t>(item.number));
        case Kind::Int32: return out.writeInt32(static_cast<int32_t>(item.number), false);
        case Kind::Int32Text: return out.writeInt32(static_cast<int32_t>(item.number), true);
        case Kind::Real: return out.writeReal(item.number, false);
        case Kind::RealText: return out.writeReal(item.number, true);
        case Kind::Line: {
            TextString text(item.text.c_str());
            // An empty text is passed as null, so the empty item in roundTripItems also checks
            // that a null string writes a bare line end and reads back as empty.
            return out.writeTextString(item.text.empty() ? nullptr : &text, true, true);
        }
        case Kind::Zeroed: return out.writeText(item.text.c_str(), true, false);
        case Kind::Rect: {
            for (int v : {item.rect.left, item.rect.top, item.rect.right, item.rect.bottom})
                if (int16_t s = out.writeInt32(v, false)) return s;
            return 0;
        }
    }
    return -1;
}

// Must read with the same text or binary choice that writeItem used. Once one item is misread the
// stream stands at a wrong place, so in a run of failures the lowest index in the trace is the one
// to look at.
void expectItem(InputStream& in, const Item& item, size_t index) {
    SCOPED_TRACE(testing::Message() << "item " << index << " number " << item.number << " text " << item.text);
    switch (item.kind) {
        case Kind::Int16: {
            int16_t v = 0;
            EXPECT_EQ(in.readInt16(&v), 0);
            EXPECT_EQ(v, static_cast<int16_t>(item.number));
            break;
        }
        case Kind::Int32:
        case Kind::Int32Text: {
            int32_t v = 0;
            EXPECT_EQ(in.readInt32(&v, item.kind == Kind::Int32Text), 0);
            EXPECT_EQ(v, static_cast<int32_t>(item.number));
            break;
        }
        case Kind::Real:
        case Kind::RealText: {
            double v = 0;
            EXPECT_EQ(in.readReal(&v, item.kind == Kind::RealText), 0);
            EXPECT_EQ(v, item.number);
            break;
        }
        case Kind::Line:
        case Kind::Zeroed: {
            // A Line stops at a line end and a Zeroed text at a zero byte, so only the latter can
            // hold CR LF inside.
            TextString text;
            EXPECT_EQ(in.readText(text, item.kind == Kind::Line), 0);
            EXPECT_EQ(std::string(text.data()), item.text);
            break;
        }
        case Kind::Rect: {
            platform::Rect r;
            EXPECT_EQ(in.readRect(&r), 0);
            EXPECT_EQ(r, item.rect);
            break;
        }
    }
}

std::vector<Item> roundTripItems() {
    std::vector<Item> items;
    for (double v : {0.0, 1.0, -1.0, 32767.0, -32768.0, 12345.0}) items.push_back({Kind::Int16, v});
    // 10 and 13 are the codes of LF and CR, so their binary forms contain bytes that must not be
    // taken for a line end.
    for (double v : {0.0, 1234.0, -1.0, 10.0, 13.0, 2147483647.0, -2147483648.0}) {
        items.push_back({Kind::Int32, v});
        items.push_back({Kind::Int32Text, v});
    }
    // -0.5 and -0.0003 have whole part 0, so their sign can come back only from the fraction.
    for (double v : {0.0, 3.25, -3.25, -0.5, 0.29, -0.0003, 0.0001, 2.01, -19.9992, 123456.7891, -2147483.6475,
                     1000000.0001})
        items.push_back({Kind::Real, v});
    for (double v : {0.0, 3.25, -3.25, -0.5, -0.07, 0.1, 17.5, -1234.5, 99.99, 100000.25})
        items.push_back({Kind::RealText, v});
    items.push_back({Kind::Line, 0, "hello"});
    items.push_back({Kind::Int32, 10});  // a binary LF right after a line end
    items.push_back({Kind::Line, 0, ""});
    items.push_back({Kind::Line, 0, std::string(300, 'w')});
    items.push_back({Kind::Zeroed, 0, "zero\r\nterminated"});
    items.push_back({Kind::Int32, 13});
    items.push_back({Kind::Rect, 0, "", platform::Rect{-5, 7, 1000000, -2147483647}});
    items.push_back({Kind::RealText, -0.5});
    return items;
}

TEST_F(OutputStreamTest, TypedWritesAndReadsAreInverses) {
    const std::vector<Item> items = roundTripItems();
    // Unbuffered, buffered, and a buffer so small that most values straddle a flush.
    for (int32_t bufferSize : {0, 8192, 3}) {
        SCOPED_TRACE(bufferSize);
        FileLocation* where = location();
        {
            // A buffer size of 0 means unbuffered. Opening without append empties the file, so the
            // rounds do not see each other's bytes.
            RefPtr<OutputStream> out = AdoptRef(new OutputStream(bufferSize));
            ASSERT_EQ(out->open(where, false), 0);
            for (const Item& item : items) ASSERT_EQ(writeItem(*out, item), 0);
        }
        RefPtr<InputStream> in = AdoptRef(where->openReader(0));
        for (size_t i = 0; i < items.size(); ++i) expectItem(*in, items[i], i);
        EXPECT_FALSE(in->hasMore());
    }
}

TEST_F(OutputStreamTest, BinaryRealsOfFourDecimalsSurviveExactly) {
    std::vector<double> values;
    for (int32_t k = -30000; k <= 30000; k += 7) values.push_back(k / 10000.0);
    // The last k is 1999999560, and the step after it, 2099999549, still fits in int32_t, so the
    // counter does not overflow.
    for (int32_t k = -2000000000; k <= 2000000000; k += 99999989) values.push_back(k / 1000.0);
    {
        RefPtr<OutputStream> out = AdoptRef(location()->openWriter(true, false));
        for (double v : values) out->writeReal(v, false);
    }
    RefPtr<InputStream> in = AdoptRef(location()->openReader(0));
    for (double v : values) {
        double back = 0;
        ASSERT_EQ(in->readReal(&back, false), 0);
        EXPECT_EQ(back, v);
    }
}

TEST_F(OutputStreamTest, CoreObjectsWriteThroughTheStream) {
    {
        RefPtr<OutputStream> out = AdoptRef(location()->openWriter(true, false));
        TextString text("ab");
        EXPECT_EQ(text.Write(*out), 0);
    }
    // The length 2 as a four-byte integer, then the characters with no terminator. The literal is
    // split because \x00 would otherwise take a and b as further hex digits.
    EXPECT_EQ(contents(), std::string("\x02\x00\x00\x00" "ab", 6));
}

TEST_F(OutputStreamTest, BufferedWritesLargerThanTheBuffer) {
    const std::string bytes = patternBytes(20000);
    RefPtr<OutputStream> out = AdoptRef(location()->openWriter(true, false));
    EXPECT_EQ(out->write(bytes.data(), 5000), 0);
    EXPECT_EQ(out->write(bytes.data() + 5000, 15000), 0);
    // 20000 - 16384 = 3616 bytes stay in memory. tell and size must count them too, although the
    // file is still shorter.
    EXPECT_EQ(out->bufferedCount(), 20000 - 2 * 8192);
    int32_t at = 0;
    out->tell(&at);
    EXPECT_EQ(at, 20000);
    EXPECT_EQ(out->size(), 20000);
    EXPECT_EQ(contents().size(), 16384u);  // two full buffers are on disk
    EXPECT_EQ(out->flush(), 0);
    EXPECT_EQ(contents(), bytes);
}

TEST_F(OutputStreamTest, WriteByteFlushesWhenTheBufferFills) {
    const std::string bytes = patternBytes(8200);
    {
        RefPtr<OutputStream> out = AdoptRef(location()->openWriter(true, false));
        for (char ch : bytes) ASSERT_EQ(out->writeByte(static_cast<uint8_t>(ch)), 0);
        EXPECT_EQ(out->bufferedCount(), 8);
    }
    EXPECT_EQ(contents(), bytes);
}

TEST_F(OutputStreamTest, DestructionFlushes) {
    RefPtr<OutputStream> out = AdoptRef(location()->openWriter(true, false));
    out->writeText("kept", false, false);
    EXPECT_EQ(contents(), "");
    // Drops the only reference, which destroys the stream; no flush was called before.
    out.reset();
    EXPECT_EQ(contents(), "kept");
}

TEST_F(OutputStreamTest, AppendKeepsTheFileAndPlainWritersTruncate) {
    dir_.write("out.bin", "abc");
    {
        RefPtr<OutputStream> out = AdoptRef(location()->openWriter(true, true));
        out->writeText("def", false, false);
        EXPECT_EQ(out->size(), 6);
    }
    EXPECT_EQ(contents(), "abcdef");
    {
        RefPtr<OutputStream> out = AdoptRef(location()->openWriter(false, true));
        out->writeText("g", false, false);
    }
    EXPECT_EQ(contents(), "abcdefg");
    {
        RefPtr<OutputStream> out = AdoptRef(new OutputStream(8192));
        EXPECT_EQ(out->open(location(), true), 0);
        out->writeText("h", false, false);
    }
    EXPECT_EQ(contents(), "abcdefgh");
    {
        RefPtr<OutputStream> out = AdoptRef(location()->openWriter(true, false));
        out->writeText("x", false, false);
    }
    EXPECT_EQ(contents(), "x");
}

TEST_F(OutputStreamTest, SeekPutsLaterBytesWhereTheyWereWritten) {
    for (int32_t bufferSize : {0, 8192}) {
        FileLocation* where = location();
        {
            RefPtr<OutputStream> out = AdoptRef(new OutputStream(bufferSize));
            ASSERT_EQ(out->open(where, false), 0);
            out->writeText("aaaaaa", false, false);
            // The buffered bytes belong at offset 0, so they must be placed before the position
            // moves. tell then gives 2 + 2 = 4, while size stays 6 because the two new bytes
            // replace old ones.
            EXPECT_EQ(out->seek(2), 0);
            out->writeText("bb", false, false);
            int32_t at = 0;
            out->tell(&at);
            EXPECT_EQ(at, 4);
            EXPECT_EQ(out->size(), 6);
        }
        EXPECT_EQ(contents(), "aabbaa") << bufferSize;
    }
}

TEST_F(OutputStreamTest, TruncateOnlyFlushes) {
    RefPtr<OutputStream> out = AdoptRef(location()->openWriter(true, false));
    out->writeText("abcdef", false, false);
    // The length is not applied: all six bytes reach the file, and the call reports success.
    EXPECT_EQ(out->truncate(2), 0);
    EXPECT_EQ(contents(), "abcdef");
}

TEST_F(OutputStreamTest, TextAndBlockWrites) {
    MemHandle block = mem::Alloc(2, 3, 0, false);
    std::memcpy(mem::Lock(block), "ABCDEF", 6);
    mem::Unlock(block);
    {
        RefPtr<OutputStream> out = AdoptRef(location()->openWriter(true, false));
        out->writeText("t1", false, true);  // no terminator: newline is ignored
        out->writeText("t2", true, false);
        out->writeText("t3", true, true);
        out->writeText(nullptr, true, true);
        out->writeTextString(nullptr, true, false);
        out->writeBlock(block);
        out->writeBlock(block, 2);
        out->writeBlock(block, 100);
    }
    mem::Free(block);
    // In order: t1 (2), t2 and a zero (3), t3 and a line end (4), a lone line end (2), a lone zero
    // (1), then 6 + 2 + 6 bytes from the block, 26 in all. The count of 100 is cut to the block's
    // six bytes.
    EXPECT_EQ(contents(), std::string("t1t2\0t3\r\n\r\n\0ABCDEFABABCDEF", 26));
}

TEST_F(OutputStreamTest, FailedWritesAreReported) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    RefPtr<FileLocation> full = AdoptRef(new FileLocation("/dev/full"));
    RefPtr<OutputStream> unbuffered = AdoptRef(full->openWriter(false, false));
    ASSERT_TRUE(unbuffered);
    EXPECT_NE(unbuffered->write("x", 1), 0);
    RefPtr<OutputStream> buffered = AdoptRef(full->openWriter(true, false));
    ASSERT_TRUE(buffered);
    EXPECT_EQ(buffered->write("x", 1), 0);  // still in the buffer
    EXPECT_NE(buffered->flush(), 0);
    // A failed flush empties the buffer, so the byte is lost and not tried again.
    EXPECT_EQ(buffered->bufferedCount(), 0);

    // Without a file, a buffered stream still takes bytes and fails at the flush, while an
    // unbuffered one fails on the write itself.
    RefPtr<OutputStream> detached = AdoptRef(new OutputStream(16));
    EXPECT_EQ(detached->write("x", 1), 0);
    EXPECT_NE(detached->flush(), 0);
    RefPtr<OutputStream> detachedRaw = AdoptRef(new OutputStream(0));
    EXPECT_EQ(detachedRaw->write("x", 1), kStreamCannotOpen);
}

}  // namespace
}  // namespace vt
