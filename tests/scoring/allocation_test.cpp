// The scoring pass calls every indicator for every stock of both horizons: no call may touch
// the heap, scratch included.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/ref_ptr.h"
#include "database/price_series.h"
#include "scoring/indicator.h"
#include "scoring/indicator_list.h"
#include "scoring/indicator_table.h"
#include "scoring/scoring_model.h"
#include "tests/scoring/test_series.h"

// The replacements below pair malloc with free; GCC cannot see that through inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> allocations{0};
thread_local bool counting = false;
}  // namespace

void* operator new(std::size_t size) {
    if (counting) allocations.fetch_add(1);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The library's temporary buffers (std::stable_sort) come from the nothrow forms and go back
// through plain delete, so those forms must use malloc too.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting) allocations.fetch_add(1);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace vt {
namespace {

using testing::makeSeries;
using testing::randomWalk;

// Heap allocations made by f on this thread.
template <typename F>
long allocationsOf(F&& f) {
    const long before = allocations.load();
    counting = true;
    f();
    counting = false;
    return allocations.load() - before;
}

TEST(NoAllocation, IndicatorCallsAndCompositeScoresStayOffTheHeap) {
    for (bool merged : {false, true}) {
        const auto series = makeSeries(randomWalk(11, 300), merged);
        const auto reference = makeSeries(randomWalk(12, 300, 9000), merged);
        const auto young = makeSeries(randomWalk(13, 7), merged);
        for (const IndicatorInfo& info : kIndicatorTable) {
            const RefPtr<Indicator> indicator = AdoptRef(createIndicator(info.id));
            indicator->setReferenceSeries(reference.get());
            for (const PriceSeries* s : {series.get(), young.get()})
                for (int32_t position : {0, 1, 37, 95, 290, 5000})
                    EXPECT_EQ(allocationsOf([&] { indicator->compute(*s, position, 10); }), 0)
                        << info.displayName << " merged " << merged << " at " << position;
        }
        const NonnullRefPtr<ScoringModel> model = MakeRef<ScoringModel>(nullptr);
        model->setReferenceSeries(nullptr, nullptr);
        const TimeHorizon horizon = merged ? LongTerm : ShortTerm;
        double score = 0.0;
        EXPECT_EQ(allocationsOf([&] { score = model->compositeScore(*series, 0, horizon, false); }), 0);
        EXPECT_EQ(allocationsOf([&] { score += model->compositeScore(*series, 3, horizon, true); }), 0);
        EXPECT_TRUE(score == score);
    }
}

// The counter itself works: a plain allocation is seen.
TEST(NoAllocation, TheCounterSeesAnAllocation) {
    EXPECT_EQ(allocationsOf([] {
                  void* volatile block = ::operator new(16);
                  ::operator delete(block);
              }),
              1);
}

}  // namespace
}  // namespace vt
