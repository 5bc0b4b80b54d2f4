// Serialisation through an in-memory sink.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/object_list.h"
#include "core/object_map.h"
#include "core/text_string.h"
#include "test_objects.h"

namespace vt {
namespace {

using test::le16;
using test::le32;
using test::MemorySink;

// The six bytes a plain BaseObject writes: the 16-bit marker -32000, then a 32-bit zero.
std::vector<uint8_t> plainObject() {
    std::vector<uint8_t> out;
    le16(out, -32000);
    le32(out, 0);
    return out;
}

TEST(Write, DefaultWritesMarkerAndZero) {
    BaseObject obj;
    MemorySink sink;
    EXPECT_EQ(obj.Write(sink), 0);
    EXPECT_EQ(sink.bytes, plainObject());
}

// The length goes first as 32 bits and the characters follow without a terminator, so a reader has
// to rely on the length.
TEST(Write, TextStringWritesLengthAndCharacters) {
    MemorySink sink;
    TextString s("abc");
    EXPECT_EQ(s.Write(sink), 0);
    std::vector<uint8_t> expected;
    le32(expected, 3);
    test::text(expected, "abc");
    EXPECT_EQ(sink.bytes, expected);
}

// The items are released before the list is written, so the list must hold its own references.
// Each item is preceded by its kind and then writes itself exactly as it would alone.
TEST(Write, ObjectListWritesCountThenKindAndItem) {
    ObjectList list;
    TextString* s = new TextString("ab");
    BaseObject* plain = new BaseObject;
    list.Append(s);
    list.Append(plain);
    Release(s);
    Release(plain);
    MemorySink sink;
    EXPECT_EQ(list.Write(sink), 0);
    std::vector<uint8_t> expected;
    le32(expected, 2);
    le32(expected, kKindHandleArray);
    le32(expected, 2);
    test::text(expected, "ab");
    le32(expected, kKindPlain);
    for (uint8_t b : plainObject()) expected.push_back(b);
    EXPECT_EQ(sink.bytes, expected);
}

// Names are written like strings, length first. A null value still counts as an entry, but it is
// stored as kind 0 with no object bytes after it.
TEST(Write, ObjectMapWritesNamesAndObjects) {
    ObjectMap map;
    TextString* s = new TextString("v");
    map.Set("key", s);
    map.Set("none", nullptr);
    Release(s);
    MemorySink sink;
    EXPECT_EQ(map.Write(sink), 0);
    std::vector<uint8_t> expected;
    le32(expected, 2);
    le32(expected, 3);
    test::text(expected, "key");
    le32(expected, kKindHandleArray);
    le32(expected, 1);
    test::text(expected, "v");
    le32(expected, 4);
    test::text(expected, "none");
    le32(expected, 0);
    EXPECT_EQ(sink.bytes, expected);
}

// The first failing write's status comes back and nothing more is written.
TEST(Write, StopsAtTheFirstFailure) {
    ObjectList list;
    TextString* s = new TextString("xyz");
    BaseObject* plain = new BaseObject;
    list.Append(s);
    list.Append(plain);
    Release(s);
    Release(plain);
    struct Target {
        const char* name;
        std::function<int16_t(ByteSink&)> write;
        int calls; // writes made when nothing fails
    };
    // The list makes 7 writes: one for the count, then for each of the two items one for the kind
    // and two for the item itself.
    const Target targets[] = {
        {"object", [](ByteSink& out) { return BaseObject().Write(out); }, 2},
        {"string", [](ByteSink& out) { return TextString("ab").Write(out); }, 2},
        {"list", [&](ByteSink& out) { return list.Write(out); }, 7},
    };
    for (const Target& t : targets) {
        MemorySink clean;
        EXPECT_EQ(t.write(clean), 0) << t.name;
        EXPECT_EQ(clean.calls, 0); // counted only while failing is armed
        for (int failAt = 0; failAt < t.calls; ++failAt) {
            SCOPED_TRACE(testing::Message() << t.name << " failing at write " << failAt);
            MemorySink sink;
            sink.failAfter = failAt;
            EXPECT_EQ(t.write(sink), 7);
            // With failAt 3, three writes succeed and the fourth returns 7. A count of 4 shows
            // that nothing was attempted after the failure; a caller that ignored the status would
            // push it higher.
            EXPECT_EQ(sink.calls, failAt + 1);
        }
    }
}

} // namespace
} // namespace vt
