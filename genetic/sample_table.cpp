#include "genetic/sample_table.h"

#include <memory>
#include <typeinfo>

#include "core/object_list.h"
#include "core/progress_sink.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "genetic/evaluation_pool.h"
#include "genetic/heap_rank.h"
#include "genetic/rank_tables.h"
#include "scoring/indicator.h"
#include "scoring/indicator_list.h"

namespace vt {

namespace {

constexpr const char* kBuildingMessage = "Building initial tables...";
// Records per piece of a shared walk.
constexpr int32_t kRecordsPerPiece = 32;

// The rows of records [first, end) in database order.
struct RowPiece {
    std::vector<double> rows;
    std::vector<double> gains;
};

void addPieceRows(const StockDatabase& db, Indicator* const* indicators, int32_t indicatorCount, TimeHorizon horizon,
                  int32_t offset, int32_t first, int32_t end, RowPiece& piece) {
    const bool merge = horizon == LongTerm;
    double values[kWeightCount];
    int32_t cursor = first;
    while (cursor < end) {
        PriceSeries* series = db.seriesAt(cursor, merge);
        if (!series) continue;
        if (qualifiesForTable(*series, horizon, offset)) {
            for (int32_t j = 0; j < kWeightCount; ++j) values[j] = 0.0;
            for (int32_t j = 0; j < indicatorCount; ++j) {
                Indicator* indicator = indicators[j];
                indicator->compute(*series, offset, kGainBars);
                values[j] = quantize(indicator->weight(horizon) * indicator->value());
            }
            piece.rows.insert(piece.rows.end(), values, values + kWeightCount);
            piece.gains.push_back(sampleGain(*series, offset));
        }
        Release(series);
    }
}

// Indicators of the search list's own classes for each further thread, so that threads
// compute the same values side by side. None when some class cannot be made afresh; the
// walk then stays on the search list itself.
class ThreadIndicators {
public:
    ThreadIndicators(const ObjectList& list, int32_t threads) {
        if (list.count() != kWeightCount) return;
        for (int32_t t = 0; t < threads; ++t) {
            std::vector<Indicator*> set;
            for (int32_t j = 0; j < kWeightCount; ++j) {
                Indicator* fresh = createIndicator(kIndicatorTable[j].id);
                const Indicator* own = indicatorAt(list, j);
                if (!fresh || typeid(*fresh) != typeid(*own)) {
                    ReleaseObject(fresh);
                    for (Indicator*& made : set) Release(made);
                    clear();
                    return;
                }
                set.push_back(fresh);
            }
            sets_.push_back(std::move(set));
        }
    }
    ~ThreadIndicators() { clear(); }
    ThreadIndicators(const ThreadIndicators&) = delete;
    ThreadIndicators& operator=(const ThreadIndicators&) = delete;

    bool available() const { return !sets_.empty(); }
    // Each takes the list indicator's reference series and weight of horizon.
    void configure(const ObjectList& list, TimeHorizon horizon) {
        for (std::vector<Indicator*>& set : sets_) {
            for (int32_t j = 0; j < kWeightCount; ++j) {
                const Indicator* own = indicatorAt(list, j);
                set[j]->setReferenceSeries(own->referenceSeries());
                set[j]->setWeight(horizon, own->weight(horizon));
            }
        }
    }
    Indicator* const* forThread(int32_t thread) const { return sets_[static_cast<size_t>(thread)].data(); }

private:
    void clear() {
        for (std::vector<Indicator*>& set : sets_) {
            for (Indicator*& made : set) Release(made);
        }
        sets_.clear();
    }

    std::vector<std::vector<Indicator*>> sets_;
};

void addTableRows(const StockDatabase& db, ObjectList& list, TimeHorizon horizon, EvaluationPool* pool,
                  ThreadIndicators& threadIndicators, SampleTable& table) {
    const int32_t records = db.symbolCount();
    std::vector<RowPiece> pieces;
    if (pool && threadIndicators.available() && records > kRecordsPerPiece) {
        threadIndicators.configure(list, horizon);
        const int32_t count = (records + kRecordsPerPiece - 1) / kRecordsPerPiece;
        pieces.resize(static_cast<size_t>(count));
        pool->run(count, [&](int32_t piece, int32_t thread) {
            const int32_t first = piece * kRecordsPerPiece;
            const int32_t end = first + kRecordsPerPiece < records ? first + kRecordsPerPiece : records;
            addPieceRows(db, threadIndicators.forThread(thread), kWeightCount, horizon, table.offset, first, end,
                         pieces[static_cast<size_t>(piece)]);
        });
    } else {
        std::vector<Indicator*> own;
        for (int32_t j = 0; j < list.count() && j < kWeightCount; ++j) own.push_back(indicatorAt(list, j));
        pieces.resize(1);
        addPieceRows(db, own.data(), static_cast<int32_t>(own.size()), horizon, table.offset, 0, records, pieces[0]);
    }
    for (const RowPiece& piece : pieces) {
        for (size_t r = 0; r < piece.gains.size(); ++r) table.addRow(piece.rows.data() + r * kWeightCount, piece.gains[r]);
    }
}

} // namespace

void SampleTable::addRow(const double* values, double rowGain) {
    rows.insert(rows.end(), values, values + kWeightCount);
    gain.push_back(rowGain);
    ++rowCount;
}

void finishTable(SampleTable& table) {
    const int32_t n = table.rowCount;
    std::vector<int32_t> order(static_cast<size_t>(n));
    table.gainRank.assign(static_cast<size_t>(n), 0);
    heapRank(table.gain.data(), n, order.data(), table.gainRank.data());

    std::vector<int32_t> where(static_cast<size_t>(n) + 1, 0);
    for (int32_t i = 0; i < n; ++i) where[table.gainRank[i]] = i;
    table.gainWeightByRank.assign(static_cast<size_t>(n) + 1, 0.0);
    for (int32_t r = 1; r <= n; ++r) table.gainWeightByRank[r] = rankWeight(where[r]);

    table.paddedRows = (n + kRowBlock - 1) / kRowBlock * kRowBlock;
    table.columns.assign(static_cast<size_t>(table.paddedRows) * kWeightCount, 0.0);
    for (int32_t j = 0; j < kWeightCount; ++j) {
        double* column = table.columns.data() + static_cast<size_t>(j) * table.paddedRows;
        for (int32_t i = 0; i < n; ++i) column[i] = table.value(i, j);
    }
}

int32_t sampleTableCount(TimeHorizon horizon) {
    const int32_t span = horizon == LongTerm ? kTableSpan / 2 : kTableSpan;
    return span / 10 - 1;
}

int32_t sampleTableOffset(TimeHorizon horizon, int32_t i) {
    return 10 * (sampleTableCount(horizon) - i);
}

bool qualifiesForTable(const PriceSeries& series, TimeHorizon horizon, int32_t offset) {
    if (series.symbol().StartsWith("_")) return false;
    const int32_t minimum = horizon == LongTerm ? kLongTermMinimumBars : kShortTermMinimumBars;
    if (series.count() < minimum) return false;
    return series.hasWindow(offset, kGainBars);
}

double sampleGain(const PriceSeries& series, int32_t offset) {
    const SeriesBar* bars = series.bars();
    double base = bars[offset].close;
    if (base == 0.0) base = kZeroCloseBase;
    return quantize(bars[offset - kGainBars].close / base * 100.0 - 100.0);
}

std::vector<SampleTable> buildSampleTables(const StockDatabase& db, const PriceSeries* reference,
                                           ObjectList& searchList, TimeHorizon horizon, ProgressSink* progress,
                                           int32_t threads, int32_t offsetShift) {
    const int32_t n = sampleTableCount(horizon);
    std::unique_ptr<EvaluationPool> pool;
    if (threads != 1) pool = std::make_unique<EvaluationPool>(threads);
    if (pool && pool->threadCount() == 1) pool.reset();
    ThreadIndicators threadIndicators(searchList, pool ? pool->threadCount() : 0);
    if (progress) {
        progress->SetMessage(kBuildingMessage);
        progress->SetProgressRange(n);
        progress->SetProgress(0, false);
        progress->SetProgressMode(true);
    }
    std::vector<SampleTable> tables;
    for (int32_t i = 0; i < n; ++i) {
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
