/*
 * Hashes the bytes of a data file and turns the pending record into text and back. Input is cut
 * into 8-byte words dealt in turn to four lanes, and the position in that rotation carries over
 * between calls, so the sizes of the pieces fed do not affect the result. A file is hashed through
 * the same class as a block in memory, which makes the two checksums comparable.
 */
#include "database/pending_date.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/files.h"

namespace vt {
namespace {

constexpr std::uint64_t kPrime = 0x9e3779b97f4a7c15ull;

std::uint64_t rotate(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

std::uint64_t finalMix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    return x ^ (x >> 33);
}

// Tests the form only: 20249999 passes, since month and day are not range-checked.
bool isDate(const std::string& text) {
    if (text.size() != 8) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

void ImageChecksum::mixWord(std::uint64_t word) {
    std::uint64_t& lane = lanes_[lane_];
    lane = rotate(lane ^ (word * kPrime), 31) * kPrime;
    lane_ = (lane_ + 1) & 3;
}

// Between calls fewer than 8 bytes are carried. For example, 5 bytes and then 40: three bytes
// complete the carried word for lane 0, three words bring the rotation back to lane 0, one more
// word goes there, and 5 bytes are carried again.
void ImageChecksum::add(const void* bytes, std::size_t count) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    total_ += count;
    while (count > 0 && carried_ > 0) {
        carry_[carried_++] = *p++;
        --count;
        if (carried_ == 8) {
            std::uint64_t word;
            std::memcpy(&word, carry_, 8);
            mixWord(word);
            carried_ = 0;
        }
    }
    // The block loop below starts at lane 0, so words go in singly until the rotation is back
    // there.
    for (; count >= 8 && lane_ != 0; p += 8, count -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        mixWord(word);
    }
    // Four independent chains a block: the same steps as mixWord, without its serial lane count.
    for (; count >= 32; p += 32, count -= 32) {
        for (int i = 0; i < 4; ++i) {
            std::uint64_t word;
            std::memcpy(&word, p + 8 * i, 8);
            lanes_[i] = rotate(lanes_[i] ^ (word * kPrime), 31) * kPrime;
        }
    }
    for (; count >= 8; p += 8, count -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        mixWord(word);
    }
    for (; count > 0; --count) carry_[carried_++] = *p++;
}

std::uint64_t ImageChecksum::value() const {
    std::uint64_t tail = 0;
    for (std::size_t i = 0; i < carried_; ++i) tail |= std::uint64_t{carry_[i]} << (8 * i);
    std::uint64_t h = total_ * kPrime;
    // Starts at the lane due next, so the rotation's position also enters the result. No member
    // changes, so more bytes may be added afterwards.
    for (int i = 0; i < 4; ++i) h = rotate(h ^ finalMix(lanes_[(lane_ + static_cast<std::size_t>(i)) & 3]), 27) * kPrime;
    return finalMix(h ^ finalMix(tail + carried_));
}

std::uint64_t checksumOf(const void* bytes, std::size_t count) {
    ImageChecksum sum;
    sum.add(bytes, count);
    return sum.value();
}

bool checksumOfFile(const std::string& path, std::int64_t& size, std::uint64_t& checksum) {
    platform::File file = platform::File::open(path, platform::FileMode::Read);
    if (!file.isOpen()) return false;
    ImageChecksum sum;
    std::vector<unsigned char> buffer(1 << 20);
    std::int64_t offset = 0;
    for (;;) {
        const std::int64_t got = file.readAt(offset, buffer.data(), buffer.size());
        if (got < 0) return false;
        if (got == 0) break;
        sum.add(buffer.data(), static_cast<std::size_t>(got));
        offset += got;
    }
    // The outputs are set only after the whole file was read; on failure they keep their old
    // values.
    size = offset;
    checksum = sum.value();
    return true;
}

std::string formatPendingDate(const PendingDate& pending) {
    char text[96];
    std::snprintf(text, sizeof text, "date=%s\nsize=%" PRId64 "\nchecksum=%016" PRIx64 "\n", pending.date.c_str(),
                  pending.size, pending.checksum);
    return text;
}

bool parsePendingDate(const std::string& text, PendingDate& pending) {
    if (text.size() > 200) return false;
    char date[16] = {};
    std::int64_t size = -1;
    std::uint64_t checksum = 0;
    int used = 0;
    // A newline in the format matches any run of whitespace, even none, so CR LF endings or a size
    // of 007 get through here and are refused by the comparison below. %n is not counted in the 3,
    // and used must reach the end of the text, which rules out trailing bytes.
    if (std::sscanf(text.c_str(), "date=%8[0-9]\nsize=%" SCNd64 "\nchecksum=%16" SCNx64 "\n%n", date, &size, &checksum,
                    &used) != 3 ||
        used != static_cast<int>(text.size()) || size < 0 || !isDate(date))
        return false;
    // Only what this program writes reads back: the text must be exactly the formatted record.
    PendingDate read{date, size, checksum};
    if (formatPendingDate(read) != text) return false;
    pending = read;
    return true;
}

} // namespace vt
