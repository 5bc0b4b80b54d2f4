// The listing sort against the list's insertion sort on random listings crowded with ties:
// few distinct values per column, -0 beside 0, symbols equal but for case or repeated
// outright, NaN scores; every column in both directions, and sorts applied one after another.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/object_list.h"
#include "core/ref_ptr.h"
#include "database/stock_entry.h"
#include "views/listing_sort.h"

namespace vt {
namespace {

struct Crowd {
    const char* what;
    int32_t rows;
    bool withNaN;
};

// The draws come from the caller's generator in statement order, so one seed repeats the whole
// run. Adding, dropping or reordering a draw changes the rest of that listing and the listings
// after it.
RefPtr<ObjectList> randomListing(std::mt19937& rng, const Crowd& crowd) {
    const std::vector<std::string> symbols = {"A", "a", "AB", "Ab", "ab", "ABC", "B", "b", "ZZZZZZZZ", "_X"};
    const std::vector<std::string> names = {"", "Acme", "ACME", "acme", "Beta", "Zed"};
    const std::vector<double> numbers = {-1.5, -0.0, 0.0, 0.00001, 2.25, 2.25, 1e9};
    std::uniform_int_distribution<size_t> pick(0, 1000);
    // Of the 1001 values `pick` can give, 112 divide by 9, so about one number in nine is NaN.
    // When `withNaN` is off the test short-circuits and that extra draw is not made.
    auto number = [&] {
        if (crowd.withNaN && pick(rng) % 9 == 0) return std::numeric_limits<double>::quiet_NaN();
        return numbers[pick(rng) % numbers.size()];
    };
    auto list = MakeRef<ObjectList>();
    for (int32_t i = 0; i < crowd.rows; ++i) {
        const std::string& symbol = symbols[pick(rng) % symbols.size()];
        const std::string& name = names[pick(rng) % names.size()];
        auto entry = MakeRef<StockEntry>(symbol.c_str(), static_cast<int32_t>(symbol.size()), name.c_str(),
                                         static_cast<int32_t>(name.size()));
        entry->lastClose = number();
        entry->changePercent = number();
        entry->dayVolume = static_cast<int32_t>(pick(rng) % 4) * 1000;
        entry->meanVolume = static_cast<int32_t>(pick(rng) % 3) - 1;
        entry->shortTermScore = number();
        entry->longTermScore = number();
        list->Append(entry.get());
    }
    return list;
}

// Both lists hold the same entry objects rather than clones, which lets the two orders be compared
// by address.
RefPtr<ObjectList> copyOf(const ObjectList& list) {
    auto copy = MakeRef<ObjectList>();
    for (BaseObject* item : list) copy->Append(item);
    return copy;
}

// Addresses tell apart two rows whose symbol and numbers are all alike, so a swapped tie shows up
// as a difference.
std::vector<const BaseObject*> orderOf(const ObjectList& list) { return {list.begin(), list.end()}; }

TEST(ListingSort, GivesTheInsertionSortsOrderTiesIncluded) {
    const Crowd crowds[] = {
        {"empty", 0, false}, {"one row", 1, false}, {"two rows", 2, false},
        {"few rows", 9, false}, {"many rows", 400, false}, {"many rows with NaN", 300, true},
    };
    std::mt19937 rng(41);
    for (const Crowd& crowd : crowds) {
        SCOPED_TRACE(crowd.what);
        for (int32_t round = 0; round < 6; ++round) {
            RefPtr<ObjectList> fast = randomListing(rng, crowd);
            RefPtr<ObjectList> slow = copyOf(*fast);
            // One sort after another, so each starts from the order the previous one left.
            for (int32_t column = 0; column < kColumnCount; ++column) {
                // The second descending pass sorts a list already in descending order, where ties
                // may still change places. The fast sort has to move them just as the list's own
                // sort does.
                for (const bool descending : {false, true, true}) {
                    sortListing(*fast, column, descending);
                    slow->Sort(column, descending, slow->count());
                    // An assertion rather than an expectation, because both lists go on into the
                    // next sort and one difference would spread to the later columns.
                    ASSERT_EQ(orderOf(*fast), orderOf(*slow))
                        << "round " << round << " column " << column << (descending ? " descending" : "");
                }
            }
        }
    }
}

} // namespace
} // namespace vt
