#pragma once
// Adding stocks to a feed that exists: the records of a new image join those of an old one,
// a symbol in both taken from the new, every other record and its bars kept byte for byte
// (names and any scores included). The result is in the builder's order, bytewise by symbol.
#include <cstdint>
#include <string>
#include <vector>

namespace vt::feed {

// False, with a reason, when either image fails its checks or the result would not fit.
bool mergeHistoryImages(const std::vector<uint8_t>& old, const std::vector<uint8_t>& added,
                        std::vector<uint8_t>& merged, std::string& error);

// The date for a feed that replaces one dated oldDate: the newest bar's date, or the day
// after oldDate when that is not later, so a program holding the old feed downloads the new.
int32_t nextFeedDate(int32_t newestBar, int32_t oldDate);

} // namespace vt::feed
