/*
 * Turns price history into the tables the search is scored on: a row per qualifying stock with its
 * quantized indicator values at some offset into the past, and the gain over the bars that
 * followed. buildSampleTables fills them either with one TableWalk for all offsets or, for lists
 * that walk cannot handle, with one addTableRows pass per table. Both split the records into
 * slices, collect each slice in its own RowPiece and append the pieces in slice order, so thread
 * timing cannot change the row order. finishTable comes last because its ranks and columns need
 * the complete rows.
 */
#include "genetic/sample_table.h"

#include <algorithm>
#include <memory>
#include <typeinfo>

#include "core/object_list.h"
#include "core/progress_sink.h"
#include "core/ref_ptr.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "genetic/evaluation_pool.h"
#include "genetic/heap_rank.h"
#include "genetic/rank_tables.h"
#include "scoring/indicator.h"
#include "scoring/indicator_list.h"
#include "scoring/position_scorer.h"
#include "scoring/trend_momentum.h"

namespace vt {

namespace {

constexpr const char* kBuildingMessage = "Building initial tables...";
// Records per piece of a shared walk.
constexpr int32_t kRecordsPerPiece = 32;
// The most tables one walk fills (the short-term horizon's four).
constexpr int32_t kMaxTables = 4;

// The rows of records [first, end) in database order.
struct RowPiece {
    // Flat, kWeightCount values per row: row r starts at r * kWeightCount and belongs to gains[r].
    std::vector<double> rows;
    std::vector<double> gains;
};

// Works out one slice for one table. compute leaves its result in the indicator object, so threads
// running side by side must each pass their own set of indicators.
void addPieceRows(const StockDatabase& db, const RefPtr<Indicator>* indicators, int32_t indicatorCount,
                  TimeHorizon horizon, int32_t offset, int32_t first, int32_t end, RowPiece& piece) {
    const bool merge = horizon == LongTerm;
    double values[kWeightCount];
    int32_t cursor = first;
    while (cursor < end) {
        // Nothing else in this loop changes cursor, so it relies on seriesAt to move it on, also
        // when no series comes back.
        const RefPtr<PriceSeries> series = AdoptRef(db.seriesAt(cursor, merge));
        if (!series) continue;
        if (qualifiesForTable(*series, horizon, offset)) {
            // Rows have kWeightCount columns whatever the list's length; columns without an
            // indicator stay 0.
            for (int32_t j = 0; j < kWeightCount; ++j) values[j] = 0.0;
            for (int32_t j = 0; j < indicatorCount; ++j) {
                Indicator& indicator = *indicators[j];
                indicator.compute(*series, offset, kGainBars);
                // With weight 1.0 and value 0.3: 0.3 * 8192 + 0.5 = 2458.1, cut to 2458, stored as
                // 2458 / 8192 = 0.300048828125.
                values[j] = quantize(indicator.weight(horizon) * indicator.value());
            }
            piece.rows.insert(piece.rows.end(), values, values + kWeightCount);
            piece.gains.push_back(sampleGain(*series, offset));
        }
    }
}

// Indicators of the search list's own classes for each further thread, so that threads
// compute the same values side by side. None when some class cannot be made afresh; the
// walk then stays on the search list itself.
class ThreadIndicators {
public:
    // Builds one full set per thread or none at all. It needs exactly kWeightCount indicators, in
    // the order of kIndicatorTable, because fresh objects are matched to the list by position.
    ThreadIndicators(const ObjectList& list, int32_t threads) {
        if (list.count() != kWeightCount) return;
        for (int32_t t = 0; t < threads; ++t) {
            std::vector<RefPtr<Indicator>> set;
            for (int32_t j = 0; j < kWeightCount; ++j) {
                RefPtr<Indicator> fresh = AdoptRef(createIndicator(kIndicatorTable[j].id));
                const Indicator* own = indicatorAt(list, j);
                // The exact type is compared, since a derived class in the list could compute
                // something else than the fresh object. One mismatch drops the sets already built,
                // which makes available() false.
                if (!fresh || typeid(*fresh) != typeid(*own)) {
                    sets_.clear();
                    return;
                }
                set.push_back(std::move(fresh));
            }
            sets_.push_back(std::move(set));
        }
    }
    ThreadIndicators(const ThreadIndicators&) = delete;
    ThreadIndicators& operator=(const ThreadIndicators&) = delete;

    bool available() const { return !sets_.empty(); }
    // Each takes the list indicator's reference series and weight of horizon.
    void configure(const ObjectList& list, TimeHorizon horizon) {
        // Has to run after the list got its reference series and weights and before a walk uses
        // the sets, as the fresh objects do not follow later changes of the list.
        for (std::vector<RefPtr<Indicator>>& set : sets_) {
            for (int32_t j = 0; j < kWeightCount; ++j) {
                const Indicator* own = indicatorAt(list, j);
                set[j]->setReferenceSeries(own->referenceSeries());
                set[j]->setWeight(horizon, own->weight(horizon));
            }
        }
    }
    // thread must be below the number of sets built; the pointer stays good as long as this object
    // lives.
    const RefPtr<Indicator>* forThread(int32_t thread) const { return sets_[static_cast<size_t>(thread)].data(); }

private:
    std::vector<std::vector<RefPtr<Indicator>>> sets_;
};

// Fills one table, in parallel where there are a pool, thread indicators and more than one slice
// of records, otherwise in a single piece on the list's own indicators.
void addTableRows(const StockDatabase& db, ObjectList& list, TimeHorizon horizon, EvaluationPool* pool,
                  ThreadIndicators& threadIndicators, SampleTable& table) {
    const int32_t records = db.symbolCount();
    std::vector<RowPiece> pieces;
    if (pool && threadIndicators.available() && records > kRecordsPerPiece) {
        threadIndicators.configure(list, horizon);
        // Rounded up so the remainder gets a piece: 70 records give (70 + 31) / 32 = 3 pieces,
        // covering 0-31, 32-63 and 64-69.
        const int32_t count = (records + kRecordsPerPiece - 1) / kRecordsPerPiece;
        pieces.resize(static_cast<size_t>(count));
        // A piece writes to its own slot of pieces, which was sized beforehand, so the threads
        // share no growing container.
        pool->run(count, [&](int32_t piece, int32_t thread) {
            const int32_t first = piece * kRecordsPerPiece;
            const int32_t end = first + kRecordsPerPiece < records ? first + kRecordsPerPiece : records;
            addPieceRows(db, threadIndicators.forThread(thread), kWeightCount, horizon, table.offset, first, end,
                         pieces[static_cast<size_t>(piece)]);
        });
    } else {
        std::vector<RefPtr<Indicator>> own;
        for (int32_t j = 0; j < list.count() && j < kWeightCount; ++j) own.emplace_back(indicatorAt(list, j));
        pieces.resize(1);
        addPieceRows(db, own.data(), static_cast<int32_t>(own.size()), horizon, table.offset, 0, records, pieces[0]);
    }
    // Appending by piece index, not by finishing time, restores database order. That order decides
    // how the heap steps rank equal gains, so the results depend on it.
    for (const RowPiece& piece : pieces) {
        for (size_t r = 0; r < piece.gains.size(); ++r) table.addRow(piece.rows.data() + r * kWeightCount, piece.gains[r]);
    }
}

// Every table's rows from one walk over the records: each series is built once and its
// indicators are worked out at all the offsets it qualifies for together, MACD-X's average
// carried from the oldest offset to the newest. Needs a search list of the ten classes.
class TableWalk {
public:
    // Keeps references to ids, weights and tables, so the caller's vectors must outlive the walk.
    // The tables must already have their offsets.
    TableWalk(const StockDatabase& db, const PriceSeries* reference, const std::vector<IndicatorId>& ids,
              const std::vector<double>& weights, TimeHorizon horizon, std::vector<SampleTable>& tables)
        : db_(db), reference_(reference), ids_(ids), weights_(weights), horizon_(horizon), tables_(tables) {}

    // Every table's rows in database order; progress after each of as many parts of the
    // records as there are tables.
    void run(EvaluationPool* pool, ProgressSink* progress) {
        const int32_t records = db_.symbolCount();
        const int32_t parts = static_cast<int32_t>(tables_.size());
        // One scratch per thread, picked by thread number; without a pool the calling thread uses
        // number 0.
        std::vector<PositionScratch> scratch(static_cast<size_t>(pool ? pool->threadCount() : 1));
        for (int32_t part = 0; part < parts; ++part) {
            // Multiplying before dividing leaves no gap or overlap between parts: 10 records in 4
            // parts start at 0, 2, 5 and 7 and end at 10. The 64-bit product cannot overflow.
            const int32_t first = static_cast<int32_t>(int64_t{records} * part / parts);
            const int32_t end = static_cast<int32_t>(int64_t{records} * (part + 1) / parts);
            const int32_t count = (end - first + kRecordsPerPiece - 1) / kRecordsPerPiece;
            std::vector<std::vector<RowPiece>> pieces(static_cast<size_t>(count),
                                                      std::vector<RowPiece>(tables_.size()));
            auto walkPiece = [&](int32_t piece, int32_t thread) {
                const int32_t from = first + piece * kRecordsPerPiece;
                addRows(from, std::min(end, from + kRecordsPerPiece), pieces[static_cast<size_t>(piece)],
                        scratch[static_cast<size_t>(thread)]);
            };
            if (pool && count > 1) {
                pool->run(count, walkPiece);
            } else {
                for (int32_t piece = 0; piece < count; ++piece) walkPiece(piece, 0);
            }
            // Merged before the next part starts, so table rows follow the records across parts as
            // well as across pieces.
            for (const std::vector<RowPiece>& piece : pieces) {
                for (size_t t = 0; t < tables_.size(); ++t) {
                    const RowPiece& rows = piece[t];
                    for (size_t r = 0; r < rows.gains.size(); ++r) {
                        tables_[t].addRow(rows.rows.data() + r * kWeightCount, rows.gains[r]);
                    }
                }
            }
            if (progress) progress->SetProgress(part + 1, false);
        }
    }

private:
    // Series of several records at a time, so that their MACD-X walks run side by side.
    static constexpr int32_t kSeriesPerGroup = 4;

    // Gathers up to four wanted series, runs their MACD-X together, then adds their rows in the
    // order they were read. A series that qualifies for no offset takes no place in the group.
    void addRows(int32_t first, int32_t end, std::vector<RowPiece>& perTable, PositionScratch& scratch) const {
        const size_t tableCount = tables_.size();
        // The tables run from the oldest offset; the forms take the positions ascending.
        std::vector<int32_t> offsets;
        // Reversed against tables_: table offsets 40, 30, 20, 10 become 10, 20, 30, 40.
        // addSeriesRows undoes this when it picks the table.
        for (size_t t = tableCount; t-- > 0;) offsets.push_back(tables_[t].offset);
        const bool usesMacdX = std::find(ids_.begin(), ids_.end(), IndicatorId::MacdX) != ids_.end();
        // One run of tableCount values per series, so series g starts at g * tableCount.
        std::vector<double> macdX(kSeriesPerGroup * tableCount);
        RefPtr<PriceSeries> group[kSeriesPerGroup];
        const PriceSeries* groupSeries[kSeriesPerGroup] = {}; // the same, as the side-by-side form takes them
        int32_t cursor = first;
        while (cursor < end) {
            int32_t taken = 0;
            while (taken < kSeriesPerGroup && cursor < end) {
                RefPtr<PriceSeries> series = AdoptRef(db_.seriesAt(cursor, horizon_ == LongTerm));
                if (!series) continue;
                bool wanted = false;
                for (const int32_t offset : offsets) wanted = wanted || qualifiesForTable(*series, horizon_, offset);
                if (wanted) {
                    groupSeries[taken] = series.get();
                    group[taken++] = std::move(series);
                }
            }
            if (usesMacdX) {
                macdXSideBySide(groupSeries, taken, offsets.data(), static_cast<int32_t>(tableCount), macdX.data());
            }
            for (int32_t g = 0; g < taken; ++g) {
                addSeriesRows(*group[g], offsets, &macdX[static_cast<size_t>(g) * tableCount], perTable, scratch);
                // Releases the series before the next group is read, and clears the plain pointer
                // with it so that it does not outlive the object.
                group[g] = nullptr;
                groupSeries[g] = nullptr;
            }
        }
    }

    // The rows of one series for every table it qualifies for; macdX holds MACD-X at each of
    // the offsets.
    void addSeriesRows(const PriceSeries& series, const std::vector<int32_t>& offsets, const double* macdX,
                       std::vector<RowPiece>& perTable, PositionScratch& scratch) const {
        const size_t tableCount = tables_.size();
        int32_t positions[kMaxTables];
        size_t offsetOf[kMaxTables];
        int32_t m = 0;
        // Packs the qualifying offsets together. offsetOf remembers where each came from, which is
        // needed for both the MACD-X value and the target table: if just 20 and 40 of 10, 20, 30,
        // 40 qualify, positions is {20, 40} and offsetOf is {1, 3}.
        for (size_t i = 0; i < offsets.size() && m < kMaxTables; ++i) {
            if (!qualifiesForTable(series, horizon_, offsets[i])) continue;
            positions[m] = offsets[i];
            offsetOf[m++] = i;
        }
        double values[kWeightCount][kMaxTables];
        // Filled one indicator at a time over all positions, then read one position at a time
        // below to form the rows.
        for (size_t j = 0; j < ids_.size(); ++j) {
            if (ids_[j] == IndicatorId::MacdX) {
                for (int32_t i = 0; i < m; ++i) values[j][i] = macdX[offsetOf[i]];
            } else {
                indicatorValues(ids_[j], series, reference_, kGainBars, positions, m, values[j], scratch);
            }
        }
        double row[kWeightCount];
        for (int32_t i = 0; i < m; ++i) {
            for (int32_t j = 0; j < kWeightCount; ++j) row[j] = 0.0;
            for (size_t j = 0; j < ids_.size(); ++j) row[j] = quantize(weights_[j] * values[j][i]);
            // Back from ascending offsets to table order: with four tables, offset index 0 (the
            // newest) belongs to table 3.
            RowPiece& piece = perTable[tableCount - 1 - offsetOf[i]];
            piece.rows.insert(piece.rows.end(), row, row + kWeightCount);
            piece.gains.push_back(sampleGain(series, positions[i]));
        }
    }

    const StockDatabase& db_;
    const PriceSeries* reference_;
    const std::vector<IndicatorId>& ids_;
    const std::vector<double>& weights_;
    TimeHorizon horizon_;
    std::vector<SampleTable>& tables_;
};

// The kinds of the list's first (up to) ten indicators, when every one is of the ten classes.
bool listKinds(const ObjectList& list, std::vector<IndicatorId>& ids) {
    // A false answer can leave ids partly filled, so the caller may use ids only after true. An
    // empty list counts as true.
    ids.clear();
    for (int32_t j = 0; j < list.count() && j < kWeightCount; ++j) {
        IndicatorId id = IndicatorId::Matrix;
        if (!exactIndicatorId(*indicatorAt(list, j), id)) return false;
        ids.push_back(id);
    }
    return true;
}

} // namespace

// Copies kWeightCount values, so the caller's buffer can be reused at once. rows, gain and
// rowCount have to grow together, as later steps index them by the same row number.
void SampleTable::addRow(const double* values, double rowGain) {
    rows.insert(rows.end(), values, values + kWeightCount);
    gain.push_back(rowGain);
    ++rowCount;
}

// Derives what the evaluation reads from the finished rows. Rows added afterwards would be missing
// from the ranks and columns, so it has to be the last step on a table.
void finishTable(SampleTable& table) {
    const int32_t n = table.rowCount;
    std::vector<int32_t> order(static_cast<size_t>(n));
    table.gainRank.assign(static_cast<size_t>(n), 0);
    heapRank(table.gain.data(), n, order.data(), table.gainRank.data());

    std::vector<int32_t> where(static_cast<size_t>(n) + 1, 0);
    // Inverts the ranks, which start at 1, hence the extra entry. Gains 3, 9, 5 have ranks 3, 1,
    // 2, so where[1] = 1, where[2] = 2 and where[3] = 0; rank 1 then weighs rankWeight(1), about
    // 0.951.
    for (int32_t i = 0; i < n; ++i) where[table.gainRank[i]] = i;
    table.gainWeightByRank.assign(static_cast<size_t>(n) + 1, 0.0);
    for (int32_t r = 1; r <= n; ++r) table.gainWeightByRank[r] = rankWeight(where[r]);

    // Rounds the row count up to a whole number of blocks. The added rows stay 0.0 in the columns,
    // while rowCount keeps the real number.
    table.paddedRows = (n + kRowBlock - 1) / kRowBlock * kRowBlock;
    table.columns.assign(static_cast<size_t>(table.paddedRows) * kWeightCount, 0.0);
    for (int32_t j = 0; j < kWeightCount; ++j) {
        // The same values stored by column, so one indicator's values lie next to each other;
        // column j starts at j * paddedRows.
        double* column = table.columns.data() + static_cast<size_t>(j) * table.paddedRows;
        for (int32_t i = 0; i < n; ++i) column[i] = table.value(i, j);
    }
}

int32_t sampleTableCount(TimeHorizon horizon) {
    const int32_t span = horizon == LongTerm ? kTableSpan / 2 : kTableSpan;
    return span / 10 - 1;
}

// Steps of 10 bars from the oldest table to the newest: with four tables, i = 0 to 3 gives 40, 30,
// 20, 10. The last table is at 10, not 0, before a shift is added.
int32_t sampleTableOffset(TimeHorizon horizon, int32_t i) {
    return 10 * (sampleTableCount(horizon) - i);
}

// Leaves out symbols that start with an underscore and series too short for the horizon. The
// window check belongs before sampleGain, which reads the bars at offset and at offset - kGainBars
// without checking them.
bool qualifiesForTable(const PriceSeries& series, TimeHorizon horizon, int32_t offset) {
    if (series.symbol().StartsWith("_")) return false;
    const int32_t minimum = horizon == LongTerm ? kLongTermMinimumBars : kShortTermMinimumBars;
    if (series.count() < minimum) return false;
    return series.hasWindow(offset, kGainBars);
}

// The percentage change from the close at offset to the close kGainBars later, as lower indexes
// are newer bars. A close going from 50 to 55 gives 55 / 50 * 100 - 100 = 10, and quantizing
// removes the tiny rounding error of the division.
double sampleGain(const PriceSeries& series, int32_t offset) {
    const SeriesBar* bars = series.bars();
    double base = bars[offset].close;
    // A zero close would divide by zero, so a fixed base takes its place.
    if (base == 0.0) base = kZeroCloseBase;
    return quantize(bars[offset - kGainBars].close / base * 100.0 - 100.0);
}

std::vector<SampleTable> buildSampleTables(const StockDatabase& db, const PriceSeries* reference,
                                           ObjectList& searchList, TimeHorizon horizon, ProgressSink* progress,
                                           int32_t threads, int32_t offsetShift) {
    const int32_t n = sampleTableCount(horizon);
    std::unique_ptr<EvaluationPool> pool;
    if (threads != 1) pool = std::make_unique<EvaluationPool>(threads);
    // A pool of one thread gains nothing, so it is dropped and the code below takes its serial
    // branches.
    if (pool && pool->threadCount() == 1) pool.reset();
    std::vector<IndicatorId> ids;
    const bool oneWalk = n <= kMaxTables && listKinds(searchList, ids);
    // The single walk computes from kinds and weights without indicator objects, so no sets are
    // made for it.
    ThreadIndicators threadIndicators(searchList, pool && !oneWalk ? pool->threadCount() : 0);
    if (progress) {
        progress->SetMessage(kBuildingMessage);
        progress->SetProgressRange(n);
        progress->SetProgress(0, false);
        progress->SetProgressMode(true);
    }
    std::vector<SampleTable> tables;
    if (oneWalk) {
        std::vector<double> weights;
        // The whole list is reset, but weights stops at kWeightCount entries to match ids.
        for (int32_t j = 0; j < searchList.count(); ++j) {
            Indicator* indicator = indicatorAt(searchList, j);
            indicator->setReferenceSeries(reference);
            indicator->setWeight(horizon, 1.0);
            if (j < kWeightCount) weights.push_back(indicator->weight(horizon));
        }
        tables.resize(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) tables[static_cast<size_t>(i)].offset = sampleTableOffset(horizon, i) + offsetShift;
        TableWalk(db, reference, ids, weights, horizon, tables).run(pool.get(), progress);
        // Empty tables can go only now, since the walk finds its tables by position. remove_if
        // keeps the remaining ones in offset order.
        tables.erase(std::remove_if(tables.begin(), tables.end(), [](const SampleTable& t) { return t.rowCount == 0; }),
                     tables.end());
    }
    // Starts at n after a single walk, so this loop is skipped. Otherwise the list is prepared
    // before each table, because addTableRows copies its settings to the thread indicators or
    // computes with the list itself.
    for (int32_t i = oneWalk ? n : 0; i < n; ++i) {
        for (int32_t j = 0; j < searchList.count(); ++j) {
            Indicator* indicator = indicatorAt(searchList, j);
            indicator->setReferenceSeries(reference);
            indicator->setWeight(horizon, 1.0);
        }
        SampleTable table;
        table.offset = sampleTableOffset(horizon, i) + offsetShift;
        addTableRows(db, searchList, horizon, pool.get(), threadIndicators, table);
        if (table.rowCount > 0) tables.push_back(std::move(table));
        if (progress) progress->SetProgress(i + 1, false);
    }
    for (SampleTable& table : tables) finishTable(table);
    return tables;
}

} // namespace vt
