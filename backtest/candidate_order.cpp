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
    // A NaN score fails both score tests, so the symbol rank alone decides.
    if (a.score < b.score) return -1;
    if (a.score > b.score) return 1;
    if (a.symbolRank < b.symbolRank) return -1;
    if (a.symbolRank > b.symbolRank) return 1;
    return 0;
}

// a comes before b in the sorted order; only offers that tie (equal score, equal rank) are
// left to their place in the list.
// A function object rather than a function, so that the sorts inline it.
struct RankedBefore {
    bool operator()(const Offer& a, const Offer& b) const { return compareOffers(a, b) > 0; }
};
constexpr RankedBefore rankedBefore;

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

SymbolGroups symbolGroups(const std::vector<const char*>& symbols, const std::vector<int32_t>& lengths) {
    SymbolGroups groups;
    groups.rank = symbolRanks(symbols, lengths);
    const size_t n = symbols.size();
    int32_t rankCount = 0;
    for (const int32_t rank : groups.rank) rankCount = std::max(rankCount, rank + 1);
    groups.rankShared.assign(static_cast<size_t>(rankCount), 0);
    // The first spelling of a rank takes the rank as its class; further spellings, rare,
    // take classes after the ranks, found along the rank's chain of spellings.
    struct Spelling {
        int32_t symbol;
        int32_t cls;
        int32_t next;
    };
    std::vector<int32_t> firstSpelling(static_cast<size_t>(rankCount), -1);
    std::vector<Spelling> spellings;
    groups.cls.assign(n, 0);
    int32_t nextClass = rankCount;
    for (size_t i = 0; i < n; ++i) {
        const auto rank = static_cast<size_t>(groups.rank[i]);
        int32_t at = firstSpelling[rank];
        if (at < 0) {
            firstSpelling[rank] = static_cast<int32_t>(spellings.size());
            spellings.push_back({static_cast<int32_t>(i), static_cast<int32_t>(rank), -1});
            groups.cls[i] = static_cast<int32_t>(rank);
            continue;
        }
        groups.rankShared[rank] = 1;
        for (;;) {
            Spelling& spelling = spellings[static_cast<size_t>(at)];
            const auto other = static_cast<size_t>(spelling.symbol);
            if (lengths[other] == lengths[i] &&
                std::equal(symbols[i], symbols[i] + std::max(lengths[i], 0), symbols[other])) {
                groups.cls[i] = spelling.cls;
                break;
            }
            if (spelling.next < 0) {
                spelling.next = static_cast<int32_t>(spellings.size());
                spellings.push_back({static_cast<int32_t>(i), nextClass, -1});
                groups.cls[i] = nextClass++;
                break;
            }
            at = spelling.next;
        }
    }
    groups.classCount = nextClass;
    return groups;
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

void OfferDraw::restart() {
    buyers_.clear();
    alwaysAt_ = 0;
    buyerAt_ = 0;
    clearedTo_ = 0;
    madeAny_ = false;
    whole_ = false;
}

void OfferDraw::beginDay(const std::vector<Offer>& offers) {
    fillBuyers_ = nullptr;
    always_.clear();
    restart();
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

void OfferDraw::startSplit(const std::vector<Offer>& always,
                           std::function<void(std::vector<Offer>&)> fillBuyers) {
    always_ = always;
    restart();
    sortedAt_.assign(1, 0);
    orderBestFirst(always_);
    fillBuyers_ = std::move(fillBuyers);
}

void OfferDraw::endSplit(const std::vector<Offer>& offers) {
    for (const Offer& offer : offers) rankSeen_[static_cast<size_t>(offer.symbolRank)] = 0;
    sortedAt_.assign(1, buyers_.size());
    // Offers that tie share a rank, so all of them are here, and in list order: the order
    // among these is theirs in the whole day's order.
    orderBestFirst(always_);
}

// The buyers never tie: a strict order by score and rank.
bool OfferDraw::passed(const Offer& buyer) const { return madeAny_ && !rankedBefore(last_, buyer); }

// Buyers buyerAt_ .. end-1, unsorted and none passed, split about one of them; a small part,
// or one split badly, is sorted whole, so that no day costs much more than sorting its buyers.
void OfferDraw::split(size_t end) {
    const auto first = buyers_.begin() + static_cast<std::ptrdiff_t>(buyerAt_);
    const auto last = buyers_.begin() + static_cast<std::ptrdiff_t>(end);
    const size_t size = end - buyerAt_;
    auto sortWhole = [&] {
        std::sort(first, last, rankedBefore);
        for (size_t p = end; p > buyerAt_; --p) sortedAt_.push_back(p - 1);
    };
    if (size <= 16) {
        sortWhole();
        return;
    }
    // The middle of three as the pivot, moved to the end of the part.
    auto mid = first + static_cast<std::ptrdiff_t>(size / 2);
    auto back = last - 1;
    if (rankedBefore(*mid, *first)) std::iter_swap(mid, first);
    if (rankedBefore(*back, *mid)) {
        std::iter_swap(back, mid);
        if (rankedBefore(*mid, *first)) std::iter_swap(mid, first);
    }
    std::iter_swap(mid, back);
    const Offer pivot = *back;
    const auto at = std::partition(first, back, [&](const Offer& o) { return rankedBefore(o, pivot); });
    std::iter_swap(at, back);
    const auto place = static_cast<size_t>(at - buyers_.begin());
    const size_t smaller = std::min(place - buyerAt_, end - 1 - place);
    if (smaller < size / 16) {
        // Lopsided: rather than risk many more such splits, the part is sorted.
        sortWhole();
        return;
    }
    sortedAt_.push_back(place);
}

const Offer* OfferDraw::nextBuyer() {
    const size_t count = buyers_.size();
    while (true) {
        const size_t bound = sortedAt_.back();
        if (buyerAt_ == bound) {
            if (bound == count) return nullptr;
            if (!passed(buyers_[bound])) return &buyers_[bound];
            ++buyerAt_;
            sortedAt_.pop_back();
            continue;
        }
        // buyerAt_ .. bound-1 rank before the buyer at bound: if that one is passed, so are they.
        if (bound < count && passed(buyers_[bound])) {
            buyerAt_ = bound + 1;
            sortedAt_.pop_back();
            continue;
        }
        if (madeAny_ && clearedTo_ < bound) {
            const auto first = buyers_.begin() + static_cast<std::ptrdiff_t>(buyerAt_);
            const auto at = std::partition(first, buyers_.begin() + static_cast<std::ptrdiff_t>(bound),
                                           [&](const Offer& o) { return passed(o); });
            buyerAt_ = static_cast<size_t>(at - buyers_.begin());
            // Splits keep these within the part, none of them passed until the next offer.
            clearedTo_ = bound;
            if (buyerAt_ == bound) continue;
        }
        split(bound);
    }
}

bool OfferDraw::next(bool room, Offer& out) {
    const Offer* always = alwaysAt_ < always_.size() ? &always_[alwaysAt_] : nullptr;
    if (room && fillBuyers_) {
        // Buyers that rank before the last offer made had their turn without room: passed.
        fillBuyers_(buyers_);
        fillBuyers_ = nullptr;
        sortedAt_.assign(1, buyers_.size());
    }
    if (room && !whole_) {
        // A buyer never ties with another offer, so one of the two comes strictly first.
        const Offer* buyer = nextBuyer();
        if (buyer && (!always || rankedBefore(*buyer, *always))) {
            out = *buyer;
            ++buyerAt_;
            sortedAt_.pop_back();
            last_ = out;
            madeAny_ = true;
            clearedTo_ = 0;
            return true;
        }
    }
    if (!always) return false;
    out = *always;
    ++alwaysAt_;
    last_ = out;
    madeAny_ = true;
    clearedTo_ = 0;
    return true;
}

} // namespace vt
