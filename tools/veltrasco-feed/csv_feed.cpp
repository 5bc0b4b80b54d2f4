/*
 * Turns a folder of CSV price files into feed records, one per file, with the symbol taken from
 * the file name. Text is split into numbered lines and then fields, and numbers are parsed as
 * integers in millionths, so no floating point is involved. Faults are collected as messages with
 * file and line, and reading goes on so that one run reports as many as it can. A single fault
 * anywhere leaves the folder result without records. Names come from an optional symbols.csv and
 * are attached after the loop over the files.
 */
#include "tools/veltrasco-feed/csv_feed.h"

#include <algorithm>
#include <climits>
#include <set>

#include "core/ascii_case.h"
#include "platform/files.h"
#include "tools/veltrasco-feed/feed_calendar.h"
#include "tools/veltrasco-feed/history_builder.h"

namespace vt::feed {

namespace {

constexpr int64_t kMillion = 1000000;
constexpr size_t kMaxNameLength = 31;
constexpr size_t kMaxSymbolLength = 7;

// Lines with their numbers; CR LF and LF both end a line, blank lines are left out. A UTF-8
// byte-order mark, which spreadsheets put before the header, is not part of the first line.
std::vector<std::pair<int32_t, std::string>> splitLines(const std::string& text) {
    std::vector<std::pair<int32_t, std::string>> lines;
    int32_t number = 0;
    // rfind with position 0 matches only at the very start, so the mark's three bytes are skipped
    // there and nowhere else.
    size_t at = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // The last line may lack its line end.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Counted before the blank test, so the numbers match what an editor shows: in "a", blank,
        // "b" the last line is reported as 3.
        ++number;
        if (line.find_first_not_of(" \t") != std::string::npos) lines.emplace_back(number, line);
        at = end + 1;
    }
    return lines;
}

// Only the header cell is lowered, so name must be passed in lower case. The first matching column
// wins, and -1 means there is none.
int findColumn(const std::vector<std::string>& header, const char* name) {
    for (size_t i = 0; i < header.size(); ++i) {
        if (LowerCased(header[i]) == name) return static_cast<int>(i);
    }
    return -1;
}

std::string where(const std::string& file, int32_t line) { return file + ":" + std::to_string(line) + ": "; }

} // namespace

// Goes through the line once, tracking whether it is inside quotes and whether the field had any.
// For example AB, "x, ""y""" ,3 gives the three fields AB, then x, "y" and then 3. clean may be
// null when the caller does not care about text after a closing quote.
std::vector<std::string> splitCsvLine(const std::string& line, bool* clean) {
    if (clean) *clean = true;
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false, wasQuoted = false;
    auto finish = [&]() {
        // Blanks are trimmed only from unquoted fields; inside quotes they belong to the value.
        if (!wasQuoted) {
            const size_t first = field.find_first_not_of(" \t");
            const size_t last = field.find_last_not_of(" \t");
            field = first == std::string::npos ? std::string() : field.substr(first, last - first + 1);
        }
        fields.push_back(field);
        field.clear();
        wasQuoted = false;
    };
    for (size_t i = 0; i < line.size(); ++i) {
        const char ch = line[i];
        if (quoted) {
            if (ch == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                // A doubled quote stands for one, and the second is stepped over so it does not
                // close the field.
                field += '"';
                ++i;
            } else if (ch == '"') {
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == '"' && field.find_first_not_of(" \t") == std::string::npos) {
            // Only blanks came before this quote, and they are dropped. A quote after other text,
            // as in ab"c, does not get here and is kept as an ordinary character.
            field.clear();
            quoted = wasQuoted = true;
        } else if (ch == ',') {
            finish();
        } else if (!wasQuoted) {
            field += ch;
        } else if (ch != ' ' && ch != '\t' && clean) {
            *clean = false;  // "10"5: no reader agrees on what that is
        }
    }
    // The last field has no comma after it. A line ending in a comma therefore gives one more,
    // empty field.
    finish();
    return fields;
}

// Reads an optional sign, digits and an optional fraction into millionths: "-12.3456789" becomes
// -12345678, with digits after the sixth cut off. "5." and ".5" are accepted; an empty text, a
// lone sign or point, exponents and thousands separators are not.
bool parseDecimal(const std::string& text, int64_t& millionths) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t whole = 0;
    int digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Stops while whole * 10 + 9 still fits in 64 bits, so the next line cannot overflow.
        if (whole > (INT64_MAX - 9) / 10) return false;
        whole = whole * 10 + (text[i++] - '0');
        ++digits;
    }
    int64_t fraction = 0;
    int64_t scale = kMillion;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            // scale falls from 100000 to 1 over six digits: ".25" adds 2 * 100000 and 5 * 10000,
            // giving 250000. Later digits are still consumed, so they do not make the number
            // invalid.
            if (scale > 1) {
                scale /= 10;
                fraction += (text[i] - '0') * scale;
            }
            ++i;
            ++digits;
        }
    }
    // Something must have been read as a digit, and nothing may be left over.
    if (digits == 0 || i != text.size()) return false;
    // The builtins return true on overflow. What passes is zero or more, so the negation below
    // cannot overflow either.
    if (__builtin_mul_overflow(whole, kMillion, &millionths) || __builtin_add_overflow(millionths, fraction, &millionths))
        return false;
    if (negative) millionths = -millionths;
    return true;
}

// Short form for callers that need neither adjusted prices nor the count of skipped rows.
bool readCsvPrices(const std::string& file, const std::string& text, int64_t volumeDivisor,
                   std::vector<FeedBar>& bars, std::vector<std::string>& problems) {
    CsvPriceOptions options;
    options.volumeDivisor = volumeDivisor;
    return readCsvPrices(file, text, options, bars, problems, nullptr);
}

// Empties bars, appends to problems and returns true only if this call added no problem. A faulty
// row is reported and left out while the others are still read, so bars may be filled even when
// the result is false.
bool readCsvPrices(const std::string& file, const std::string& text, const CsvPriceOptions& options,
                   std::vector<FeedBar>& bars, std::vector<std::string>& problems, int32_t* skipped) {
    const int64_t volumeDivisor = options.volumeDivisor;
    if (skipped) *skipped = 0;
    // problems may already hold messages about other files, so success is judged by whether the
    // list has grown.
    const size_t before = problems.size();
    bars.clear();
    const auto lines = splitLines(text);
    if (lines.empty()) {
        problems.push_back(file + ": empty file");
        return false;
    }
    const std::vector<std::string> header = splitCsvLine(lines[0].second);
    const int date = findColumn(header, "date"), open = findColumn(header, "open"),
              high = findColumn(header, "high"), low = findColumn(header, "low"),
              close = findColumn(header, "close"), volume = findColumn(header, "volume");
    std::string missing;
    // Gathers every missing column into one message.
    for (auto [index, name] : {std::pair{date, "Date"}, {open, "Open"}, {high, "High"}, {low, "Low"},
                               {close, "Close"}, {volume, "Volume"}}) {
        if (index < 0) missing += missing.empty() ? name : std::string(", ") + name;
    }
    int adjClose = -1;
    for (const char* name : {"adj close", "adj. close", "adj. close*", "adj close*", "adj_close", "adjclose",
                             "adjusted close"}) {
        // The first spelling in the list that the header has is used.
        if (adjClose < 0) adjClose = findColumn(header, name);
    }
    if (options.adjusted && adjClose < 0) missing += missing.empty() ? "Adj Close" : ", Adj Close";
    if (!missing.empty()) {
        problems.push_back(where(file, lines[0].first) + "header lacks " + missing);
        return false;
    }
    // Without adjustment the column is treated as absent, so short rows lacking it are accepted
    // and its content is not parsed.
    if (!options.adjusted) adjClose = -1;
    // One more than the highest column used. Rows with fewer fields are refused below, which keeps
    // the later fields[...] lookups in range.
    const int needed = std::max({date, open, high, low, close, volume, adjClose}) + 1;
    int direction = 0; // +1 oldest first, -1 newest first
    int32_t previousDate = 0;
    for (size_t n = 1; n < lines.size(); ++n) {
        const int32_t lineNumber = lines[n].first;
        bool clean = true;
        const std::vector<std::string> fields = splitCsvLine(lines[n].second, &clean);
        if (!clean) {
            problems.push_back(where(file, lineNumber) + "text after a closing quote");
            continue;
        }
        if (static_cast<int>(fields.size()) < needed) {
            problems.push_back(where(file, lineNumber) + "only " + std::to_string(fields.size()) + " fields");
            continue;
        }
        // More fields than the header names is another row than it describes: thousands
        // separators without quotes, or rows joined by a lone CR. Empty trailing fields are harmless.
        if (std::any_of(fields.begin() + static_cast<std::ptrdiff_t>(std::min(fields.size(), header.size())),
                        fields.end(), [](const std::string& f) { return !f.empty(); })) {
            problems.push_back(where(file, lineNumber) + std::to_string(fields.size()) + " fields, the header has " +
                               std::to_string(header.size()));
            continue;
        }
        // A day without trading: every price (and the volume) "null" or empty.
        const auto noValue = [&fields](int column) {
            // A column that is not in use counts as empty, so it does not stop a row from being
            // skipped.
            if (column < 0) return true;
            const std::string value = LowerCased(fields[static_cast<size_t>(column)]);
            return value.empty() || value == "null";
        };
        // Only the prices are looked at here, and such a row is counted, not reported. If just
        // some prices are missing, the row goes on and fails as unparsable.
        if (noValue(open) && noValue(high) && noValue(low) && noValue(close) && noValue(adjClose)) {
            if (skipped) ++*skipped;
            continue;
        }
        FeedBar bar;
        bar.date = parseDate(fields[static_cast<size_t>(date)]);
        // parseDate signals failure with a negative value.
        if (bar.date < 0) {
            problems.push_back(where(file, lineNumber) + "unparsable date \"" + fields[static_cast<size_t>(date)] + "\"");
            continue;
        }
        // A continue inside the loops below would affect only those loops, so the flag carries the
        // failure out to the row.
        bool bad = false;
        int32_t* targets[] = {&bar.open, &bar.high, &bar.low, &bar.close};
        // The arrays share one index: 0 to 3 are open, high, low and close, 4 is the adjusted
        // close. targets has no fifth entry, because the adjusted close replaces the close before
        // anything is stored.
        const int columns[] = {open, high, low, close, adjClose};
        const char* names[] = {"open", "high", "low", "close", "adj close"};
        int64_t prices[5] = {};
        const int priceCount = adjClose >= 0 ? 5 : 4;
        for (int k = 0; k < priceCount && !bad; ++k) {
            const std::string& field = fields[static_cast<size_t>(columns[k])];
            if (!parseDecimal(field, prices[k])) {
                problems.push_back(where(file, lineNumber) + "unparsable " + names[k] + " \"" + field + "\"");
                bad = true;
            } else if (prices[k] < 0) {
                problems.push_back(where(file, lineNumber) + "negative " + names[k] + " " + field);
                bad = true;
            }
        }
        if (!bad && adjClose >= 0) {
            // Scaled in millionths, rounded to the nearest; the close becomes Adj Close.
            if (prices[3] == 0) {
                problems.push_back(where(file, lineNumber) + "close 0 cannot be adjusted");
                bad = true;
            }
            for (int k = 0; k < 3 && !bad; ++k) {
                // Computes price * adjusted / close, rounding halves up by doubling and adding the
                // divisor: 5 * 1 / 2 becomes (10 + 2) / 4 = 3. With open 10.00, close 9.00 and
                // adjusted close 4.50 the open becomes 5.00. Two prices of 10000 already multiply
                // to 10^20 in millionths, hence the 128 bits.
                const __int128 scaled = (static_cast<__int128>(prices[k]) * prices[4] * 2 + prices[3]) / (2 * prices[3]);
                // Capped so that the cast cannot wrap a huge result into a plausible price; the
                // limit check below then refuses it.
                prices[k] = scaled > INT64_MAX ? INT64_MAX : static_cast<int64_t>(scaled);
            }
            // Must follow the loop, which still divides by the original close.
            prices[3] = prices[4];
        }
        for (int k = 0; k < 4 && !bad; ++k) {
            // 10000 millionths make a cent, so 12.349, held as 12349000, is cut to 1234 cents.
            if (prices[k] / 10000 > kMaxPriceCents) {
                problems.push_back(where(file, lineNumber) + names[k] + " " +
                                   fields[static_cast<size_t>(columns[k])] + (adjClose >= 0 ? " adjusted" : "") +
                                   " above 65535");
                bad = true;
            } else {
                *targets[k] = static_cast<int32_t>(prices[k] / 10000); // cut to cents
            }
        }
        if (bad) continue;
        {
            const std::string& field = fields[static_cast<size_t>(volume)];
            int64_t value = 0;
            // The volume must be a whole number: "1200.0" passes, "1200.5" does not.
            if (!parseDecimal(field, value) || value % kMillion != 0) {
                problems.push_back(where(file, lineNumber) + "unparsable volume \"" + field + "\"");
                continue;
            }
            // Back from millionths to units, then divided with the remainder dropped: 12345 with
            // divisor 100 gives 123. A divisor below 1 counts as 1.
            value = value / kMillion / std::max<int64_t>(volumeDivisor, 1);
            if (value < 0 || value > INT32_MAX) {
                problems.push_back(where(file, lineNumber) + "volume " + field +
                                   (value < 0 ? " is negative" : " beyond 32 bits"));
                continue;
            }
            bar.volume = static_cast<int32_t>(value);
        }
        // Compares the stored cents, after any adjustment, while the message quotes the text from
        // the file.
        if (bar.high < bar.low) {
            problems.push_back(where(file, lineNumber) + "high " + fields[static_cast<size_t>(high)] + " below low " +
                               fields[static_cast<size_t>(low)]);
            continue;
        }
        if (!bars.empty()) {
            if (bar.date == previousDate) {
                problems.push_back(where(file, lineNumber) + "date " + fields[static_cast<size_t>(date)] + " repeated");
                continue;
            }
            // The second accepted row sets the direction, and the later ones must keep to it.
            // Newest-first files are therefore accepted as well, but a file that turns round is
            // reported.
            const int step = bar.date > previousDate ? 1 : -1;
            if (direction == 0) direction = step;
            if (step != direction) {
                problems.push_back(where(file, lineNumber) + "date " + fields[static_cast<size_t>(date)] +
                                   " out of order");
                continue;
            }
        }
        // Only accepted rows move the date on, so one misplaced row does not make the good rows
        // after it look out of order.
        previousDate = bar.date;
        bars.push_back(bar);
    }
    // Also reached when every row was skipped for lack of prices. It ensures that a true result
    // means at least one bar, which readCsvFolder relies on when it calls back().
    if (bars.empty() && problems.size() == before) problems.push_back(file + ": no rows");
    // Callers get the bars oldest first, whichever way the file ran.
    if (direction < 0) std::reverse(bars.begin(), bars.end());
    return problems.size() == before;
}

namespace {

// Maps symbols to names. An empty file gives an empty map without a problem, and when a symbol
// appears twice the later line wins.
std::map<std::string, std::string> readNames(const std::string& file, const std::string& text,
                                             std::vector<std::string>& problems) {
    std::map<std::string, std::string> names;
    const auto lines = splitLines(text);
    if (lines.empty()) return names;
    const std::vector<std::string> header = splitCsvLine(lines[0].second);
    const int symbol = findColumn(header, "symbol"), name = findColumn(header, "name");
    if (symbol < 0 || name < 0) {
        problems.push_back(where(file, lines[0].first) + "header lacks Symbol or Name");
        return names;
    }
    for (size_t n = 1; n < lines.size(); ++n) {
        bool clean = true;
        const std::vector<std::string> fields = splitCsvLine(lines[n].second, &clean);
        if (!clean) {
            problems.push_back(where(file, lines[n].first) + "text after a closing quote");
            continue;
        }
        if (static_cast<int>(fields.size()) <= std::max(symbol, name)) {
            problems.push_back(where(file, lines[n].first) + "only " + std::to_string(fields.size()) + " fields");
            continue;
        }
        std::string key = fields[static_cast<size_t>(symbol)];
        for (char& ch : key) {
            // Symbols made from file names are raised in the same way, so the two match whatever
            // case was typed.
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
        }
        std::string value = fields[static_cast<size_t>(name)];
        if (value.find('\0') != std::string::npos) value.resize(value.find('\0'));
        // The limit counts bytes, not characters, and a longer name is cut without a message.
        if (value.size() > kMaxNameLength) value.resize(kMaxNameLength);
        names[key] = value;
    }
    return names;
}

// Used for symbols the names file does not cover; any other symbol gets an empty name.
const char* defaultIndexName(const std::string& symbol) {
    if (symbol == "_SPX") return "S&P-500";
    if (symbol == "_DJI") return "Dow Jones";
    if (symbol == "_IXIC") return "NASDAQ";
    return "";
}

} // namespace

// Reads each CSV file in turn and collects problems instead of stopping at the first. The caller
// has to look at problems, since an empty record list alone does not tell why.
CsvFolderResult readCsvFolder(const std::string& folder, const CsvFolderOptions& options) {
    CsvFolderResult result;
    std::vector<platform::FolderEntry> entries;
    if (!platform::listFolder(folder, entries)) {
        result.problems.push_back(folder + ": cannot read the folder");
        return result;
    }
    std::map<std::string, std::string> names;
    bool namesRead = false;
    std::set<std::string> used;
    std::set<std::string> divided;
    int32_t files = 0, done = 0;
    // A first pass counts the CSV files, so that progress can be given a total from the start.
    for (const platform::FolderEntry& entry : entries) {
        if (!entry.isFolder && EndsWithNoCase(entry.name, ".csv")) ++files;
    }
    for (const platform::FolderEntry& entry : entries) {
        if (entry.isFolder || !EndsWithNoCase(entry.name, ".csv")) continue;
        // Called before the file is read, so the names file and files that turn out faulty count
        // too.
        if (options.progress) options.progress(++done, files);
        std::string text;
        if (!platform::readWholeFile(folder + "/" + entry.name, text)) {
            result.problems.push_back(entry.name + ": cannot read");
            continue;
        }
        if (LowerCased(entry.name) == "symbols.csv") {
            if (namesRead) {
                result.problems.push_back(entry.name + ": a second names file");
                continue;
            }
            namesRead = true;
            names = readNames(entry.name, text, result.problems);
            continue;
        }
        // The suffix test above guarantees the four characters of ".csv", in any case.
        std::string symbol = entry.name.substr(0, entry.name.size() - 4);
        bool printable = !symbol.empty();
        for (char& ch : symbol) {
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
            // Comma and quote are refused along with blanks and control characters. Bytes beyond
            // ASCII fail one of the two range tests, whether char is signed or not.
            if (ch <= ' ' || ch > '~' || ch == ',' || ch == '"') printable = false;
        }
        if (!printable || symbol.size() > kMaxSymbolLength) {
            result.problems.push_back(entry.name + ": the symbol must be 1 to 7 printable characters");
            continue;
        }
        // Checked after raising the case, so abc.csv and ABC.csv in one folder clash.
        if (!used.insert(symbol).second) {
            result.problems.push_back(entry.name + ": symbol " + symbol + " given twice");
            continue;
        }
        int64_t divisor = 1;
        // Divisors are looked up by the file name as the folder lists it, not by the symbol. Each
        // one used is noted for the check after the loop.
        const auto found = options.volumeDivisors.find(entry.name);
        if (found != options.volumeDivisors.end()) {
            divisor = found->second;
            divided.insert(entry.name);
        }
        FeedRecord record;
        record.symbol = symbol;
        CsvPriceOptions priceOptions;
        priceOptions.volumeDivisor = divisor;
        priceOptions.adjusted = options.adjusted;
        int32_t skipped = 0;
        const bool read = readCsvPrices(entry.name, text, priceOptions, record.bars, result.problems, &skipped);
        if (skipped > 0)
            result.skipped.push_back(entry.name + ": " + std::to_string(skipped) +
                                     (skipped == 1 ? " row without prices skipped" : " rows without prices skipped"));
        if (read) {
            // back() is the newest bar, since the bars are oldest first and a successful read has
            // at least one.
            result.newestDate = std::max(result.newestDate, record.bars.back().date);
            result.records.push_back(std::move(record));
        }
    }
    // Without this check a mistyped file name would go unnoticed and that file's volumes would
    // stay undivided.
    for (const auto& [file, divisor] : options.volumeDivisors) {
        if (!divided.count(file)) result.problems.push_back(file + ": named by --volume-divisor but not in " + folder);
    }
    if (result.records.empty() && result.problems.empty()) result.problems.push_back(folder + ": no CSV files");
    // Done after the loop because symbols.csv may be listed after the price files it names.
    for (FeedRecord& record : result.records) {
        const auto name = names.find(record.symbol);
        record.name = name != names.end() ? name->second : defaultIndexName(record.symbol);
    }
    // All or nothing: one bad row in one file drops the records of the whole folder. The skipped
    // notes and newestDate are kept.
    if (!result.problems.empty()) result.records.clear();
    sortRecords(result.records);
    return result;
}

} // namespace vt::feed
