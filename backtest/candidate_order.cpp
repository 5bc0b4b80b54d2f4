/*
 * Orders a day's offers from highest score to lowest, with equal scores going to the higher symbol
 * rank first. Ranks are computed once from the symbols, so that sorting compares integers instead
 * of texts. Ordinary scores take a fast sort that reproduces the order of one-by-one insertion,
 * ties included; a NaN score forces the insertion itself.
 */
#include "backtest/candidate_order.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "database/stock_entry.h"

namespace vt {

namespace {

// item->Compare(placed, key 6) of StockEntry, on offers.
int32_t compareOffers(const Offer& a, const Offer& b) {
    // A NaN score fails both score tests, so the symbol rank alone decides.
    if (a.score < b.score) return -1;
    if (a.score > b.score) return 1;
    if (a.symbolRank < b.symbolRank) return -1;
    if (a.symbolRank > b.symbolRank) return 1;
    return 0;
}

void orderByInsertion(std::vector<Offer>& offers) {
    std::vector<Offer> placed;
    placed.reserve(offers.size());
    for (const Offer& item : offers) {
        size_t at = placed.size();
        for (size_t j = 0; j < placed.size(); ++j) {
            const int32_t r = compareOffers(item, placed[j]);
            if (r >= 0) {
                // An equal item goes right behind the first equal one: a, b, c arriving in turn
                // end as a, c, b.
                at = r == 0 ? j + 1 : j;
                break;
            }
        }
        placed.insert(placed.begin() + static_cast<std::ptrdiff_t>(at), item);
    }
    offers.swap(placed);
}

} // namespace

std::vector<int32_t> symbolRanks(const std::vector<const char*>& symbols, const std::vector<int32_t>& lengths) {
    const size_t n = symbols.size();
    std::vector<int32_t> byText(n);
    std::iota(byText.begin(), byText.end(), 0);
    auto compare = [&](int32_t a, int32_t b) {
        return compareTextNoCase(symbols[static_cast<size_t>(a)], lengths[static_cast<size_t>(a)],
                                 symbols[static_cast<size_t>(b)], lengths[static_cast<size_t>(b)]);
    };
    std::sort(byText.begin(), byText.end(), [&](int32_t a, int32_t b) { return compare(a, b) < 0; });
    std::vector<int32_t> ranks(n, 0);
    int32_t rank = 0;
    for (size_t i = 0; i < n; ++i) {
        // Ranks are dense and start at 0: "ABC", "abc" and "XYZ" get 0, 0 and 1.
        if (i > 0 && compare(byText[i - 1], byText[i]) != 0) ++rank;
        ranks[static_cast<size_t>(byText[i])] = rank;
    }
    return ranks;
}

void orderBestFirst(std::vector<Offer>& offers) {
    for (const Offer& offer : offers) {
        // NaN breaks the consistent ordering std::stable_sort requires, so the result then depends
        // on arrival order.
        if (std::isnan(offer.score)) {
            orderByInsertion(offers);
            return;
        }
    }
    // Stability matters, because the reversal below relies on equal offers still being in list
    // order.
    std::stable_sort(offers.begin(), offers.end(),
                     [](const Offer& a, const Offer& b) { return compareOffers(a, b) > 0; });
    // Within a run of equal offers (still in list order) the first stays first and the
    // others come in reverse.
    for (size_t start = 0; start < offers.size();) {
        size_t end = start + 1;
        while (end < offers.size() && compareOffers(offers[start], offers[end]) == 0) ++end;
        // A run of two is already right, since only one offer follows the first.
        if (end - start > 2) {
            std::reverse(offers.begin() + static_cast<std::ptrdiff_t>(start + 1),
                         offers.begin() + static_cast<std::ptrdiff_t>(end));
        }
        start = end;
    }
}

} // namespace vt
