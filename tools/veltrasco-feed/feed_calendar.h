#pragma once
// Calendar arithmetic on packed dates (year * 65536 + month * 256 + day).
#include <cstdint>
#include <string>
#include <vector>

namespace vt::feed {

// Days since 1970-01-01 (proleptic Gregorian).
int64_t daysFromCivil(int32_t year, int32_t month, int32_t day);
// Packed date of a day number.
int32_t civilFromDays(int64_t days);
// 0 Monday ... 6 Sunday.
int32_t weekday(int32_t packedDate);
bool isValidDate(int32_t year, int32_t month, int32_t day);

// "YYYY-MM-DD", also "YYYYMMDD", "YYYY/MM/DD" and "MM/DD/YYYY" (month and day of one or two
// digits); -1 when it is not a valid date.
int32_t parseDate(const std::string& text);
// yyyymmdd
std::string dateDigits(int32_t packedDate);

// The count weekdays ending at end (or at the last weekday before it), oldest first.
std::vector<int32_t> tradingDays(int32_t end, int32_t count);

} // namespace vt::feed
