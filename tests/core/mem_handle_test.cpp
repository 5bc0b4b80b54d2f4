/*
 * Tests growable memory blocks that are reached through a handle and carry a lock count. A block
 * is allocated unlocked, Lock yields the data pointer, and a resize can move the data, so callers
 * go on with the pointer the resize returns. When a block has to grow, its new capacity is the
 * needed count plus its growth value. The tests end by giving the block back with Free, or with
 * FreeLocked while locks are held.
 */
#include "core/mem_handle.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>

#include "core/base_object.h"

namespace vt {
namespace {

int32_t* ints(void* p) { return static_cast<int32_t*>(p); }

// Makes an unlocked block in which each element holds its own index, so moved or lost elements are
// easy to spot. Capacity is count plus growth; a growth of 0 leaves no spare room.
MemHandle numbered(int32_t count, int32_t growth) {
    MemHandle h = mem::Alloc(4, count, growth, false);
    int32_t* p = ints(mem::Lock(h));
    for (int32_t i = 0; i < count; ++i) p[i] = i;
    mem::Unlock(h);
    return h;
}

TEST(MemHandle, AllocFillsTheHeader) {
    MemHandle h = mem::Alloc(8, 3, 5, true);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(mem::Count(h), 3);
    // Room is made for 3 elements plus a growth of 5.
    EXPECT_EQ(mem::Capacity(h), 8);
    EXPECT_EQ(mem::Growth(h), 5);
    EXPECT_EQ(mem::ElementSize(h), 8);
    EXPECT_EQ(mem::LockCount(h), 0);
    const unsigned char* p = static_cast<const unsigned char*>(mem::Lock(h));
    for (int i = 0; i < 8 * 3; ++i) EXPECT_EQ(p[i], 0) << i;
    // The header in front of the data names the block.
    const MemHeader* header = reinterpret_cast<const MemHeader*>(p) - 1;
    EXPECT_EQ(header->self, h);
    EXPECT_EQ(header->lockCount, 1);
    mem::FreeLocked(h);
}

TEST(MemHandle, GrowsByGrowthAndNeverShrinks) {
    MemHandle h = mem::Alloc(4, 2, 3, true);
    EXPECT_EQ(mem::Capacity(h), 5);
    mem::Unlock(h);
    mem::Append(h, 3, true); // fits: 5
    EXPECT_EQ(mem::Capacity(h), 5);
    mem::Append(h, 1, true); // 6 > 5: room for 6 + 3
    EXPECT_EQ(mem::Count(h), 6);
    EXPECT_EQ(mem::Capacity(h), 9);
    // Lowering the count leaves the capacity at 9. The next call needs 20 elements, more than fit,
    // and so gets 20 + 3.
    mem::SetCount(h, 1);
    EXPECT_EQ(mem::Count(h), 1);
    EXPECT_EQ(mem::Capacity(h), 9);
    mem::SetCount(h, 20);
    EXPECT_EQ(mem::Capacity(h), 23);
    mem::FreeLocked(h);
}

// Every resizing operation gives up one caller lock and hands back a locked pointer: a
// holder's lock count stays where it was, an unlocked caller ends with one lock.
TEST(MemHandle, ResizingKeepsTheLockContract) {
    struct Op {
        const char* name;
        std::function<void*(MemHandle)> run;
        // Index of the element the returned pointer must address: the block's start for SetCount,
        // the first new element for the others.
        int32_t pointsAt;
    };
    const Op ops[] = {
        {"SetCount", [](MemHandle h) { return mem::SetCount(h, 40); }, 0},
        {"Append", [](MemHandle h) { return mem::Append(h, 30, true); }, 10},
        {"InsertAt middle", [](MemHandle h) { return mem::InsertAt(h, 4, 30); }, 4},
        {"InsertAt end", [](MemHandle h) { return mem::InsertAt(h, 10, 30); }, 10},
    };
    for (const Op& op : ops) {
        for (int32_t held = 0; held <= 2; ++held) {
            SCOPED_TRACE(testing::Message() << op.name << " with " << held << " locks");
            // With no spare room, all four operations must enlarge the block from 10 to 40
            // elements.
            MemHandle h = numbered(10, 0);
            for (int32_t i = 0; i < held; ++i) mem::Lock(h);
            void* p = op.run(h);
            ASSERT_NE(p, nullptr);
            // A caller with 2 locks still has 2 afterwards, while one with none now has 1 and must
            // give it up.
            EXPECT_EQ(mem::LockCount(h), held > 0 ? held : 1);
            EXPECT_EQ(p, mem::ElementAt(h, op.pointsAt, false));
            EXPECT_EQ(ints(mem::ElementAt(h, 3, false))[0], 3); // data survived the move
            mem::FreeLocked(h);
        }
    }
}

TEST(MemHandle, InsertAtMovesTheTailUpOverlapSafe) {
    MemHandle h = numbered(10, 0);
    // Elements 3 to 9 move to 7 to 13. The two ranges share 7 to 9, so an ascending copy would
    // overwrite values it has yet to move. The contents of the gap itself are not checked.
    int32_t* at = ints(mem::InsertAt(h, 3, 4));
    int32_t* p = ints(mem::ElementAt(h, 0, false));
    EXPECT_EQ(at, p + 3);
    EXPECT_EQ(mem::Count(h), 14);
    const int32_t kept[] = {0, 1, 2};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i], kept[i]);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(p[7 + i], 3 + i) << i;
    mem::FreeLocked(h);
}

TEST(MemHandle, RemoveAtClosesTheGap) {
    MemHandle h = numbered(10, 0);
    mem::RemoveAt(h, 2, 3);
    EXPECT_EQ(mem::Count(h), 7);
    EXPECT_EQ(mem::Capacity(h), 10);
    const int32_t expected[] = {0, 1, 5, 6, 7, 8, 9};
    int32_t* p = ints(mem::ElementAt(h, 0, false));
    for (int i = 0; i < 7; ++i) EXPECT_EQ(p[i], expected[i]);
    // From index 5 only two of the 7 elements remain, so the run of 100 is cut to 2.
    mem::RemoveAt(h, 5, 100); // a run past the end stops at the end
    EXPECT_EQ(mem::Count(h), 5);
    mem::Free(h);
}

TEST(MemHandle, ElementAccess) {
    MemHandle h = numbered(5, 0);
    // The last argument decides whether the call takes a lock: true raises the count to 1, false
    // leaves it there.
    mem::ElementAt(h, 2, true);
    EXPECT_EQ(mem::LockCount(h), 1);
    mem::ElementAt(h, 2, false);
    EXPECT_EQ(mem::LockCount(h), 1);
    int32_t v = 0;
    mem::GetElement(h, 4, &v);
    EXPECT_EQ(v, 4);
    const int32_t in = -9;
    mem::SetElement(h, 1, &in);
    EXPECT_EQ(ints(mem::ElementAt(h, 1, false))[0], -9);
    mem::FreeLocked(h);
    mem::Free(nullptr);
    mem::FreeLocked(nullptr);
}

TEST(MemHandle, ImpossibleGrowthFailsAndLeavesTheBlock) {
    MemHandle h = numbered(4, 0);
    mem::Lock(h);
    // Four elements plus INT32_MAX do not fit an int32_t. The failed call must return null and
    // keep count, data and the caller's lock as they were, since the caller still relies on its
    // old pointer.
    EXPECT_EQ(mem::Append(h, INT32_MAX, false), nullptr);
    EXPECT_EQ(mem::InsertAt(h, 1, INT32_MAX), nullptr);
    EXPECT_EQ(mem::Count(h), 4);
    EXPECT_EQ(mem::LockCount(h), 1);
    EXPECT_EQ(ints(mem::ElementAt(h, 3, false))[0], 3);
    mem::FreeLocked(h);
}

TEST(MemHandle, ScratchBytes) {
    auto* p = static_cast<unsigned char*>(mem::AllocBytes(100, true));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(p[i], 0);
    std::memset(p, 0xAB, 100);
    mem::FreeBytes(p);
    mem::FreeBytes(nullptr);
    auto* d = static_cast<double*>(mem::AllocBytes(64, false));
    // Scratch memory has to be aligned for double, so any bookkeeping in front of it must not
    // shift the address off that boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(d) % alignof(double), 0u);
    mem::FreeBytes(d);
}

TEST(MemHandle, AllocHandleIsZeroFilled) {
    MemHandle h = BaseObject::AllocHandle(2, 16, 8);
    const auto* p = static_cast<const unsigned char*>(mem::Lock(h));
    for (int i = 0; i < 32; ++i) EXPECT_EQ(p[i], 0);
    // 16 elements of 2 bytes are the 32 bytes checked above; the growth of 8 brings the capacity
    // to 24.
    EXPECT_EQ(mem::Capacity(h), 24);
    mem::FreeLocked(h);
}

} // namespace
} // namespace vt
