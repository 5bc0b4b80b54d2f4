#include "core/ref_ptr.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "test_objects.h"

namespace vt {
namespace {

using test::Probe;

TEST(RefPtr, EveryHolderHoldsOneReferenceAndTheLastOneFrees) {
    int destroyed = 0;
    {
        const NonnullRefPtr<Probe> made = MakeRef<Probe>(1, &destroyed);
        EXPECT_EQ(made->RefCount(), 1);  // the reference new gave, adopted
        RefPtr<Probe> copy = made;
        EXPECT_EQ(made->RefCount(), 2);
        RefPtr<Probe> moved = std::move(copy);
        EXPECT_FALSE(copy);
        EXPECT_EQ(made->RefCount(), 2);
        RefPtr<BaseObject> base = moved;  // to a base class
        EXPECT_EQ(made->RefCount(), 3);
        base = nullptr;
        moved.reset();
        EXPECT_EQ(made->RefCount(), 1);
        RefPtr<Probe> taken(made.get());  // from a raw pointer: a reference of its own
        EXPECT_EQ(made->RefCount(), 2);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(RefPtr, AssigningKeepsTheNewObjectBeforeDroppingTheOld) {
    int destroyed = 0;
    RefPtr<Probe> a = AdoptRef(new Probe(1, &destroyed));
    a = a;  // the only reference, assigned to itself
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(a->RefCount(), 1);
    RefPtr<Probe> b = AdoptRef(new Probe(2, &destroyed));
    a = b;  // the first one goes
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->RefCount(), 2);
    a = std::move(b);
    EXPECT_EQ(a->RefCount(), 1);
    Probe* left = a.leak();  // handed over: nobody releases it but the taker
    EXPECT_FALSE(a);
    EXPECT_EQ(left->RefCount(), 1);
    Release(left);
    EXPECT_EQ(destroyed, 2);
}

// An object whose destructor reads the holder again, as a window reading its own slot would.
class LooksBack : public BaseObject {
public:
    explicit LooksBack(RefPtr<LooksBack>* holder, std::vector<bool>* seenNull) : holder_(holder), seenNull_(seenNull) {}
    ~LooksBack() override { seenNull_->push_back(!*holder_); }

private:
    RefPtr<LooksBack>* holder_;
    std::vector<bool>* seenNull_;
};

TEST(RefPtr, TheHolderReadsNullWhileItsObjectDies) {
    std::vector<bool> seenNull;
    RefPtr<LooksBack> holder;
    holder = AdoptRef(new LooksBack(&holder, &seenNull));
    holder.reset();
    holder = AdoptRef(new LooksBack(&holder, &seenNull));
    holder = nullptr;
    EXPECT_EQ(seenNull, (std::vector<bool>{true, true}));
}

}  // namespace
}  // namespace vt
