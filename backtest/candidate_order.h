#pragma once
// The pre-sort of a day's candidates: the order ObjectList::Sort gives StockEntry
// candidates sorted reversed by key 6 (score highest first, ties by symbol without regard
// to case, descending too), without the quadratic insertion sort.
//
// Sort inserts every entry, in list order, before the first placed entry that ranks at or
// below it, or just after that entry when the two compare equal. For scores that compare
// as a total order this is a descending sort in which a group of equal entries e1, e2, ...,
// en ends up as e1, en, ..., e2; a day with a NaN score (equal to every score) is ordered by
// the insertion itself.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vt {

struct Offer {
    double score = 0.0;
    int32_t symbolRank = 0; // equal ranks for symbols equal without regard to case
    int32_t candidate = 0;  // whose offer it is, for the caller
};

// Ranks of symbols in the order compareTextNoCase gives them; symbols that compare equal
// share a rank.
std::vector<int32_t> symbolRanks(const std::vector<const char*>& symbols, const std::vector<int32_t>& lengths);

// Symbols grouped twice from one sort: by rank as symbolRanks gives it, and by class, shared
// only by symbols of the same bytes (so a class never spans two ranks). Classes run from 0 to
// classCount - 1.
struct SymbolGroups {
    std::vector<int32_t> rank;       // by symbol
    std::vector<int32_t> cls;        // by symbol
    std::vector<char> rankShared;    // by rank: more than one symbol has it
    int32_t classCount = 0;
};
SymbolGroups symbolGroups(const std::vector<const char*>& symbols, const std::vector<int32_t>& lengths);

// offers in list order, rearranged into the sorted order.
void orderBestFirst(std::vector<Offer>& offers);

// A day's offers made one at a time in orderBestFirst's order, leaving out only offers that
// could do nothing where they come: those the caller does not hold whose symbol rank no other
// offer of the day shares can only buy, so while the portfolio is full they are passed over
// unsorted. Most of a day's offers are such buyers and the portfolio is small, so only a few
// of them are ever put in order: the buyers are sorted lazily, a quicksort that splits only
// the part holding the next buyer and drops whole parts that rank before the last offer made.
class OfferDraw {
public:
    // offers in list order; held(offer) says whether the offer's symbol is held as the day starts.
    template <class Held>
    void start(const std::vector<Offer>& offers, Held held) {
        beginDay(offers);
        if (whole_) return;
        for (const Offer& offer : offers) {
            if (held(offer) || rankSeen_[static_cast<size_t>(offer.symbolRank)] > 1) {
                always_.push_back(offer);
            } else {
                buyers_.push_back(offer);
            }
        }
        endSplit(offers);
    }

    // As start, for a caller that splits the day itself: always in list order (its held
    // offers, and every offer of a rank that another offer of the day may share), none of them
    // with a NaN score; and the buyers, the day's other offers, which no other offer ties with,
    // put into the vector by fillBuyers, in any order, only once an offer finds room, as many
    // days never do.
    void startSplit(const std::vector<Offer>& always, std::function<void(std::vector<Offer>&)> fillBuyers);

    // The next offer to make, given whether the portfolio has room now; false when no offer
    // left could act.
    bool next(bool room, Offer& out);

private:
    // Nothing made or passed yet.
    void restart();
    void beginDay(const std::vector<Offer>& offers);
    void endSplit(const std::vector<Offer>& offers);
    const Offer* nextBuyer();
    bool passed(const Offer& buyer) const;
    void split(size_t end);

    bool whole_ = false;          // a NaN score: every offer in always_, ordered by insertion
    std::function<void(std::vector<Offer>&)> fillBuyers_; // until the buyers are there
    std::vector<Offer> always_;   // made wherever they come, in order
    size_t alwaysAt_ = 0;
    std::vector<Offer> buyers_;   // the other offers; those before buyerAt_ are made or passed
    size_t buyerAt_ = 0;
    // Places of buyers_ that hold their sorted buyer, the nearest last, above buyers_.size():
    // everything between two of them ranks between their two buyers.
    std::vector<size_t> sortedAt_;
    size_t clearedTo_ = 0;        // buyerAt_ .. clearedTo_-1 are known not passed by last_
    bool madeAny_ = false;
    Offer last_;                  // the offer made last
    std::vector<int32_t> rankSeen_; // by rank: the day's offers of it
};

} // namespace vt
