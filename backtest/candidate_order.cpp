#include "backtest/candidate_order.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/ascii_case.h"
#include "database/stock_entry.h"

namespace vt {

namespace {

// item->Compare(placed, key 6) of StockEntry, on offers.
int32_t compareOffers(const Offer& a, const Offer& b) {
    if (a.score < b.score) return -1;
    if (a.score > b.score) return 1;
    if (a.symbolRank < b.symbolRank) return -1;
    if (a.symbolRank > b.symbolRank) return 1;
    return 0;
}

// a comes before b in the sorted order; only offers that tie (equal score, equal rank) are
// left to their place in the list.
bool rankedBefore(const Offer& a, const Offer& b) { return compareOffers(a, b) > 0; }

void orderByInsertion(std::vector<Offer>& offers) {
    std::vector<Offer> placed;
    placed.reserve(offers.size());
    for (const Offer& item : offers) {
        size_t at = placed.size();
        for (size_t j = 0; j < placed.size(); ++j) {
            const int32_t r = compareOffers(item, placed[j]);
            if (r >= 0) {
                at = r == 0 ? j + 1 : j;
                break;
            }
        }
        placed.insert(placed.begin() + static_cast<std::ptrdiff_t>(at), item);
    }
    offers.swap(placed);
}

} // namespace

namespace {

// A symbol of up to eight bytes as compareTextNoCase sees it: the upper-cased bytes from the
// most significant down, zeros after, then the length. Zeros after a shorter symbol leave the
// longer one at least as large, and the length then decides, as it does in the comparison.
struct SymbolKey {
    uint64_t text;
    int32_t length;
    int32_t record;
    bool operator<(const SymbolKey& o) const { return text != o.text ? text < o.text : length < o.length; }
    bool sameText(const SymbolKey& o) const { return text == o.text && length == o.length; }
};

bool rankByKeys(const std::vector<const char*>& symbols, const std::vector<int32_t>& lengths,
                std::vector<int32_t>& ranks) {
    const size_t n = symbols.size();
    std::vector<SymbolKey> keys(n);
    for (size_t i = 0; i < n; ++i) {
        const int32_t length = lengths[i];
        if (length < 0 || length > 8) return false;
        uint64_t text = 0;
        for (int32_t c = 0; c < 8; ++c) {
            const uint8_t byte = c < length ? static_cast<uint8_t>(AsciiUpper(symbols[i][c])) : 0;
            text = text << 8 | byte;
        }
        keys[i] = {text, length, static_cast<int32_t>(i)};
    }
    std::sort(keys.begin(), keys.end());
    ranks.assign(n, 0);
    int32_t rank = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && !keys[i - 1].sameText(keys[i])) ++rank;
        ranks[static_cast<size_t>(keys[i].record)] = rank;
    }
    return true;
}

} // namespace

std::vector<int32_t> symbolRanks(const std::vector<const char*>& symbols, const std::vector<int32_t>& lengths) {
    std::vector<int32_t> byKeys;
    if (rankByKeys(symbols, lengths, byKeys)) return byKeys;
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
        if (i > 0 && compare(byText[i - 1], byText[i]) != 0) ++rank;
        ranks[static_cast<size_t>(byText[i])] = rank;
    }
    return ranks;
}

void orderBestFirst(std::vector<Offer>& offers) {
    for (const Offer& offer : offers) {
        if (std::isnan(offer.score)) {
            orderByInsertion(offers);
            return;
        }
    }
    std::stable_sort(offers.begin(), offers.end(), rankedBefore);
    // Within a run of equal offers (still in list order) the first stays first and the
    // others come in reverse.
    for (size_t start = 0; start < offers.size();) {
        size_t end = start + 1;
        while (end < offers.size() && compareOffers(offers[start], offers[end]) == 0) ++end;
        if (end - start > 2) {
            std::reverse(offers.begin() + static_cast<std::ptrdiff_t>(start + 1),
                         offers.begin() + static_cast<std::ptrdiff_t>(end));
        }
        start = end;
    }
}

void OfferDraw::beginDay(const std::vector<Offer>& offers) {
    always_.clear();
    buyers_.clear();
    chunk_.clear();
    alwaysAt_ = 0;
    chunkAt_ = 0;
    chunkSize_ = 32;
    madeAny_ = false;
    whole_ = false;
    for (const Offer& offer : offers) {
        if (std::isnan(offer.score)) {
            // Ordered by insertion, each offer's place depends on all others.
            whole_ = true;
            always_ = offers;
            orderBestFirst(always_);
            return;
        }
    }
    for (const Offer& offer : offers) {
        const auto rank = static_cast<size_t>(offer.symbolRank);
        if (rank >= rankSeen_.size()) rankSeen_.resize(rank + 1, 0);
        ++rankSeen_[rank];
    }
}

void OfferDraw::endSplit(const std::vector<Offer>& offers) {
    for (const Offer& offer : offers) rankSeen_[static_cast<size_t>(offer.symbolRank)] = 0;
    // Offers that tie share a rank, so all of them are here, and in list order: the order
    // among these is theirs in the whole day's order.
    orderBestFirst(always_);
}

// The buyers left no offer ranks before and no tie: a strict order by score and rank.
void OfferDraw::refill() {
    chunk_.clear();
    chunkAt_ = 0;
    if (madeAny_) {
        const Offer last = last_;
        const auto passed = std::partition(buyers_.begin(), buyers_.end(),
                                           [&](const Offer& o) { return rankedBefore(last, o); });
        buyers_.erase(passed, buyers_.end());
    }
    if (buyers_.empty()) return;
    const size_t take = std::min(chunkSize_, buyers_.size());
    const auto end = buyers_.begin() + static_cast<std::ptrdiff_t>(take);
    if (take < buyers_.size()) std::nth_element(buyers_.begin(), end - 1, buyers_.end(), rankedBefore);
    std::sort(buyers_.begin(), end, rankedBefore);
    chunk_.assign(buyers_.begin(), end);
    // The rest moves down over the taken ones; their order does not matter.
    const size_t rest = buyers_.size() - take;
    const size_t moved = std::min(take, rest);
    std::copy(buyers_.end() - static_cast<std::ptrdiff_t>(moved), buyers_.end(), buyers_.begin());
    buyers_.resize(rest);
    // A day that buys many reaches the next chunk sooner.
    chunkSize_ *= 2;
}

const Offer* OfferDraw::nextBuyer() {
    while (chunkAt_ < chunk_.size() && madeAny_ && !rankedBefore(last_, chunk_[chunkAt_])) ++chunkAt_;
    if (chunkAt_ == chunk_.size()) refill();
    return chunkAt_ < chunk_.size() ? &chunk_[chunkAt_] : nullptr;
}

bool OfferDraw::next(bool room, Offer& out) {
    const Offer* always = alwaysAt_ < always_.size() ? &always_[alwaysAt_] : nullptr;
    if (room && !whole_) {
        // A buyer never ties with another offer, so one of the two comes strictly first.
        const Offer* buyer = nextBuyer();
        if (buyer && (!always || rankedBefore(*buyer, *always))) {
            out = *buyer;
            ++chunkAt_;
            last_ = out;
            madeAny_ = true;
            return true;
        }
    }
    if (!always) return false;
    out = *always;
    ++alwaysAt_;
    last_ = out;
    madeAny_ = true;
    return true;
}

} // namespace vt
