#pragma once
// The folder a data server serves. Served from its root, it answers the two requests the
// program makes: "Tarnwell/Info.txt" and the database path that Info.txt names:
//
//   ROOT/Tarnwell/Info.txt
//   ROOT/Tarnwell/History.bin
//
// Info.txt has six lines, each a label, a TAB and the value, ended by CR LF:
//   1 Database  the database path on the server, "Tarnwell/History.bin"
//   2 Stocks    the number of records (not read by the program)
//   3 Date      the data date, yyyymmdd
//   4 Version   the current program version, "1.4"
//   5 Notes     free text (skipped)
//   6 Size      the size of History.bin in bytes
#include <cstdint>
#include <string>
#include <vector>

namespace vt::feed {

inline constexpr const char* kFeedFolder = "Tarnwell";
inline constexpr const char* kInfoPath = "Tarnwell/Info.txt";
inline constexpr const char* kDatabasePath = "Tarnwell/History.bin";
inline constexpr const char* kProgramVersion = "1.4";

std::string infoText(int32_t dataDate, int64_t imageSize, int32_t recordCount);

// The newest bar date of the image's records, 0 when there is none.
int32_t newestDate(const std::vector<uint8_t>& image);

// Writes History.bin and then Info.txt, each replaced in one step, so a server never hands
// out an Info.txt naming a file that is not there yet. False with a reason on failure.
bool writeFeedFolder(const std::string& root, const std::vector<uint8_t>& image, int32_t dataDate,
                     std::string& error);

} // namespace vt::feed
