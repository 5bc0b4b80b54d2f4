#pragma once
// Daily CSV files turned into feed records. A folder holds one SYMBOL.csv per stock in the
// common Date,Open,High,Low,Close[,Adj Close],Volume layout (columns found by their header,
// any case, in any order; extra columns ignored), index files named like _SPX.csv, and an
// optional symbols.csv with Symbol,Name columns. Rows run oldest first or newest first,
// consistently. Rows whose prices are all "null" or empty (days without trading in common
// downloads) are skipped and counted. Every other bad row is reported with its file and
// line, and then no record is kept at all, so a build never writes a partial feed.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/veltrasco-feed/feed_record.h"

namespace vt::feed {

struct CsvFolderOptions {
    // File name (e.g. "_SPX.csv") -> the number its volumes are divided by.
    std::map<std::string, int64_t> volumeDivisors;
    // Called after each file with (files done, files in all); may be empty.
    std::function<void(int32_t done, int32_t total)> progress;
    // Prices adjusted by the Adj Close column (which each file must then have): open, high
    // and low scaled by Adj Close / Close, Adj Close as the close. Otherwise it is ignored.
    bool adjusted = false;
};

// How a CSV file's rows are read.
struct CsvPriceOptions {
    int64_t volumeDivisor = 1;
    bool adjusted = false;
};

struct CsvFolderResult {
    std::vector<FeedRecord> records;   // sorted by symbol; empty when there are problems
    std::vector<std::string> problems; // "FILE:LINE: what", or "FILE: what"
    int32_t newestDate = 0;
    // "FILE: N rows without prices skipped", one per file that had any.
    std::vector<std::string> skipped;

    bool ok() const { return problems.empty(); }
};

CsvFolderResult readCsvFolder(const std::string& folder, const CsvFolderOptions& options);

// One CSV file's text as records would take it; exposed for tests.
bool readCsvPrices(const std::string& fileName, const std::string& text, int64_t volumeDivisor,
                   std::vector<FeedBar>& bars, std::vector<std::string>& problems);
// The same with all options; skipped, when given, counts the rows without prices.
bool readCsvPrices(const std::string& fileName, const std::string& text, const CsvPriceOptions& options,
                   std::vector<FeedBar>& bars, std::vector<std::string>& problems, int32_t* skipped);

// Fields of one CSV line: commas separate, double quotes enclose, a doubled quote inside
// quotes is one quote, blanks around unquoted fields are dropped. clean, when given, turns
// false when anything but blanks follows a closing quote.
std::vector<std::string> splitCsvLine(const std::string& line, bool* clean = nullptr);

// A decimal number as an exact count of millionths; false when it is not one.
bool parseDecimal(const std::string& text, int64_t& millionths);

} // namespace vt::feed
