#pragma once
// The date of new data travels with the data: before History.bin is replaced, a pending
// record (the new date, the new file's size and checksum) is written beside it; after the
// rename the date is committed to the settings and the record removed. A start that finds a
// record keeps its date only when History.bin is the file it describes, so no cut between
// two steps leaves new data under an old date or old data under a new one.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vt {

inline constexpr const char* kPendingDateFileName = "History.pending";

// A 64-bit checksum of bytes, the same whether they are fed at once or in pieces.
class ImageChecksum {
public:
    void add(const void* bytes, std::size_t count);
    std::uint64_t value() const;

private:
    void mixWord(std::uint64_t word);

    std::uint64_t lanes_[4] = {0x243f6a8885a308d3ull, 0x13198a2e03707344ull, 0xa4093822299f31d0ull,
                               0x082efa98ec4e6c89ull};
    std::uint64_t total_ = 0;
    unsigned char carry_[8] = {};
    std::size_t carried_ = 0;
    std::size_t lane_ = 0;
};

std::uint64_t checksumOf(const void* bytes, std::size_t count);
// The checksum of a whole file; false when it cannot be read.
bool checksumOfFile(const std::string& path, std::int64_t& size, std::uint64_t& checksum);

struct PendingDate {
    std::string date;
    std::int64_t size = 0;
    std::uint64_t checksum = 0;
};

std::string formatPendingDate(const PendingDate& pending);
// False for anything but a whole record.
bool parsePendingDate(const std::string& text, PendingDate& pending);

} // namespace vt
