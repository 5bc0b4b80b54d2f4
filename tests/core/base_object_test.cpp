/*
 * Checks the life of a reference-counted object, from the single reference that new gives to its
 * destruction on the last Release. Release and Assign take the pointer variable itself and change
 * it, so the tests look at the variable as well as the count. Probe adds one to a caller's counter
 * when it dies, which shows a destruction without touching freed memory.
 */
#include "core/base_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "core/text_string.h"
#include "test_objects.h"

namespace vt {
namespace {

using test::Probe;

TEST(BaseObject, StartsWithOneReferenceAndPlainKind) {
    BaseObject* obj = new BaseObject;
    EXPECT_EQ(obj->RefCount(), 1);
    EXPECT_EQ(obj->Kind(), kKindPlain);
    EXPECT_TRUE(obj->IsEqual(obj));
    BaseObject* other = new BaseObject;
    EXPECT_FALSE(obj->IsEqual(other));
    // Compare gives 0 for two distinct plain objects although IsEqual tells them apart, so a 0
    // here does not mean identity.
    EXPECT_EQ(obj->Compare(other, 0), 0);
    Release(other);
    Release(obj);
}

TEST(BaseObject, ContainersCarryTheHandleArrayKind) {
    TextString* s = new TextString("x");
    EXPECT_EQ(s->Kind(), kKindHandleArray);
    Release(s);
}

TEST(BaseObject, DestructorLeavesTheDestroyedTag) {
    // The object lives in storage we own, so its bytes can be read after destruction.
    alignas(Probe) unsigned char storage[sizeof(Probe)];
    // Zeroed storage keeps leftover bytes from passing for the value 1 in the search below.
    std::memset(storage, 0, sizeof storage);
    Probe* p = new (storage) Probe;
    AddRef(p); // count 2: now only the kind tag holds the value 1
    int kindOffset = -1;
    for (size_t off = 0; off + 4 <= sizeof storage; off += 4) {
        int32_t v;
        std::memcpy(&v, storage + off, 4);
        if (v == 1) kindOffset = static_cast<int>(off);
    }
    // Without a match the offset stays -1, and the read after destruction would start before the
    // storage.
    ASSERT_GE(kindOffset, 0);
    // Placement new calls for an explicit destructor call; the count of 2 does not hold it back.
    p->~Probe();
    int32_t tag;
    std::memcpy(&tag, storage + kindOffset, 4);
    EXPECT_EQ(tag, kKindDestroyed);
}

TEST(References, AddRefReturnsItsArgument) {
    int destroyed = 0;
    Probe* p = new Probe(0, &destroyed);
    Probe* second = AddRef(p);
    EXPECT_EQ(second, p);
    EXPECT_EQ(p->RefCount(), 2);
    Probe* none = nullptr;
    EXPECT_EQ(AddRef(none), nullptr);
    // The count drops from 2 to 1 and p becomes null, while second keeps the object alive.
    Release(p);
    Release(p); // already null: nothing happens
    EXPECT_EQ(second->RefCount(), 1);
    Release(second);
    EXPECT_EQ(destroyed, 1);
}

TEST(References, ReleaseNullsTheVariableAndDestroysOnLastReference) {
    int destroyed = 0;
    Probe* p = new Probe(0, &destroyed);
    Probe* second = AddRef(p);
    Release(second);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(p->RefCount(), 1);
    Release(p);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(destroyed, 1);
    Release(p);
    EXPECT_EQ(destroyed, 1);
}

// Looks at the variable that held it while it dies.
Probe* g_holder = nullptr;
bool g_holderWasNull = false;
struct Watcher : Probe {
    // Runs inside Release, before the Probe part is destroyed, so it sees the variable as other
    // code would at that moment.
    ~Watcher() override { g_holderWasNull = g_holder == nullptr; }
};

TEST(References, ReleaseEmptiesTheVariableBeforeDestroying) {
    g_holder = new Watcher;
    Release(g_holder);
    EXPECT_TRUE(g_holderWasNull);
}

TEST(References, AssignCases) {
    enum class Assigned { Same, Other, Null };
    struct Case {
        const char* name;
        Assigned assigned;
        int oldCountAfter; // -1: old object destroyed
        bool holdsNew;
    };
    const Case cases[] = {
        {"same object keeps count", Assigned::Same, 1, true},
        {"other object replaces old", Assigned::Other, -1, true},
        {"null empties the variable", Assigned::Null, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int oldDestroyed = 0;
        int newDestroyed = 0;
        Probe* holder = new Probe(1, &oldDestroyed);
        // Borrowed, without a reference of its own. It may be read only in the case where the old
        // object survives.
        Probe* old = holder;
        Probe* other = new Probe(2, &newDestroyed);
        switch (c.assigned) {
        case Assigned::Same: Assign(holder, holder); break;
        case Assigned::Other: Assign(holder, other); break;
        case Assigned::Null: Assign(holder, nullptr); break;
        }
        if (c.oldCountAfter < 0) {
            EXPECT_EQ(oldDestroyed, 1);
        } else {
            EXPECT_EQ(oldDestroyed, 0);
            EXPECT_EQ(old->RefCount(), c.oldCountAfter);
        }
        if (c.assigned == Assigned::Other) {
            EXPECT_EQ(holder, other);
            EXPECT_EQ(other->RefCount(), 2);
        }
        EXPECT_EQ(holder != nullptr, c.holdsNew);
        // With Assigned::Other the new object goes from 2 to 1 here and dies with holder below. In
        // the other two cases this call destroys it, so the counter ends at 1 each time.
        Release(other);
        Release(holder);
        EXPECT_EQ(newDestroyed, 1);
    }
}

TEST(References, AssignDerivedIntoBaseVariable) {
    BaseObject* slot = nullptr;
    Probe* p = new Probe;
    Assign(slot, p);
    EXPECT_EQ(p->RefCount(), 2);
    // Drops the count from 2 to 1, leaving the base-class variable as the only owner.
    Release(p);
    EXPECT_EQ(slot->RefCount(), 1);
    Release(slot);
}

} // namespace
} // namespace vt
