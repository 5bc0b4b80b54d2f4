/*
 * Converts dates between packed form, day numbers and text. Counting is done on day numbers,
 * because adding 1 to a packed date breaks at a month's end; daysFromCivil and civilFromDays are
 * the two directions, and weekday and tradingDays go through them. Text comes in through
 * parseDate, which checks a date before packing it; the conversions themselves check nothing.
 */
#include "tools/veltrasco-feed/feed_calendar.h"

#include <algorithm>
#include <cstdio>

#include "database/history_format.h"

namespace vt::feed {

// The civil-calendar conversions after H. Hinnant's public-domain algorithms.
int64_t daysFromCivil(int32_t year, int32_t month, int32_t day) {
    const int64_t y = int64_t{year} - (month <= 2 ? 1 : 0);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Years are counted from March, so that the leap day is the last of its year: March gives 0,
    // January 10, February 11. For 1970-01-01 y is 1969, era 4, yoe 369, doy 306 and doe 135080,
    // which comes to day 0.
    const int64_t mp = (month + 9) % 12;
    const int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int32_t civilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The divisions take out the leap days before the division by 365. The last one matters only
    // on the era's final day, where doe 146096 must give year 399 and not 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return history::packDate(static_cast<int32_t>(y), static_cast<int32_t>(m), static_cast<int32_t>(d));
}

int32_t weekday(int32_t date) {
    // Remainders keep the sign in C++, hence the added 7: day -1 becomes (-1 + 7 + 3) % 7 = 2, a
    // Wednesday.
    const int64_t days = daysFromCivil(history::dateYear(date), history::dateMonth(date), history::dateDay(date));
    // 1970-01-01 was a Thursday (3).
    return static_cast<int32_t>(((days % 7) + 7 + 3) % 7);
}

bool isValidDate(int32_t year, int32_t month, int32_t day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static const int32_t lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int32_t length = lengths[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= length;
}

int32_t parseDate(const std::string& text) {
    auto digits = [&](size_t at, size_t n, int32_t& out) {
        if (at + n > text.size()) return false;
        out = 0;
        for (size_t i = at; i < at + n; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            out = out * 10 + (text[i] - '0');
        }
        return true;
    };
    int32_t y = 0, m = 0, d = 0;
    bool ok = false;
    const size_t first = text.find('/');
    // "1/2/2008" also has eight characters; the search for a slash keeps it for the last branch.
    if (text.size() == 8 && first == std::string::npos) {
        ok = digits(0, 4, y) && digits(4, 2, m) && digits(6, 2, d);
    } else if (text.size() == 10 && (text[4] == '-' || text[4] == '/') && text[7] == text[4]) {
        ok = digits(0, 4, y) && digits(5, 2, m) && digits(8, 2, d);
    } else if (first == 1 || first == 2) {
        // MM/DD/YYYY as US downloads write it, the month and day also with one digit.
        const size_t second = text.find('/', first + 1);
        ok = second != std::string::npos && (second - first == 2 || second - first == 3) &&
             text.size() == second + 5 && digits(0, first, m) && digits(first + 1, second - first - 1, d) &&
             digits(second + 1, 4, y);
    }
    if (!ok || !isValidDate(y, m, d)) return -1;
    return history::packDate(y, m, d);
}

std::string dateDigits(int32_t date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", history::dateYear(date) % 10000, history::dateMonth(date) % 100,
                  history::dateDay(date) % 100);
    return text;
}

std::vector<int32_t> tradingDays(int32_t end, int32_t count) {
    std::vector<int32_t> days;
    if (count <= 0) return days;
    days.reserve(static_cast<size_t>(count));
    int64_t day = daysFromCivil(history::dateYear(end), history::dateMonth(end), history::dateDay(end));
    while (static_cast<int32_t>(days.size()) < count) {
        const int32_t date = civilFromDays(day);
        // The walk back steps over Saturdays and Sundays but knows no holidays. From Sunday
        // 2008-10-26 the first day kept is Friday 2008-10-24.
        if (weekday(date) < 5) days.push_back(date);
        --day;
    }
    std::reverse(days.begin(), days.end());
    return days;
}

} // namespace vt::feed
