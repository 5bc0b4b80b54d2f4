// PNG files on zlib alone (no libpng for Windows here): 8-bit RGB written with filter 0; read:
// 8-bit grey, RGB, grey+alpha and RGBA, not interlaced, every filter, alpha composited on white.
#include "platform/gdi/png_codec.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "platform/files.h"

namespace vt::platform {
namespace {

const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Highest byte first: 0x01020304 is appended as 01 02 03 04.
void putBig32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Needs four readable bytes at p. Each is widened to unsigned before shifting, since a byte of
// 0x80 or more shifted by 24 as an int would run into the sign bit.
std::uint32_t big32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The length field counts the data alone, while the checksum covers type and data; start is
// therefore taken after the length has been written.
void putChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    putBig32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBig32(out, static_cast<std::uint32_t>(::crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// Picks whichever of left, above and upper left is nearest to a + b - c, with ties going to a,
// then b. For 10, 20, 15 the estimate is 15, the distances are 5, 5, 0, and c is returned. The tie
// order must match the encoder's, or the decoded rows drift.
int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace

// Returns an empty vector for an empty bitmap or when compression fails, which writePng takes as
// failure.
std::vector<std::uint8_t> encodePng(const Bitmap& bitmap) {
    if (bitmap.isEmpty()) return {};
    // Three bytes a pixel and one for the filter type in front of each row: 10 pixels make 31
    // bytes.
    const std::size_t stride = static_cast<std::size_t>(bitmap.width()) * 3 + 1;
    std::vector<std::uint8_t> raw(stride * bitmap.height());
    for (int y = 0; y < bitmap.height(); ++y) {
        std::uint8_t* out = raw.data() + stride * y;
        *out++ = 0;  // no filter
        // Pixels hold red in bits 16 to 23, then green, then blue; the top byte is not written.
        const std::uint32_t* row = bitmap.row(y);
        for (int x = 0; x < bitmap.width(); ++x) {
            *out++ = static_cast<std::uint8_t>(row[x] >> 16);
            *out++ = static_cast<std::uint8_t>(row[x] >> 8);
            *out++ = static_cast<std::uint8_t>(row[x]);
        }
    }
    // compressBound gives the worst case, so the buffer is large enough for any input. compress2
    // then replaces packedSize with the real length, to which the buffer is cut.
    uLongf packedSize = ::compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (::compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return {};
    packed.resize(packedSize);
    std::vector<std::uint8_t> header;
    putBig32(header, static_cast<std::uint32_t>(bitmap.width()));
    putBig32(header, static_cast<std::uint32_t>(bitmap.height()));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, filter 0, no interlace
    std::vector<std::uint8_t> out(kSignature, kSignature + 8);
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", packed);
    putChunk(out, "IEND", {});
    return out;
}

bool writePng(const Bitmap& bitmap, const std::string& path) {
    const std::vector<std::uint8_t> bytes = encodePng(bitmap);
    if (bytes.empty()) return false;
    return writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Checks the chunks and gathers the compressed data, then unpacks it, undoes the row filters and
// blends onto white. The caller's bitmap is assigned only at the very end, so it keeps its
// contents on every failure.
bool decodePng(const std::uint8_t* data, std::size_t size, Bitmap& out) {
    // The 25 bytes are a complete IHDR chunk: 4 length, 4 type, 13 data and 4 checksum.
    if (!data || size < 8 + 25 || std::memcmp(data, kSignature, 8) != 0) return false;
    std::uint32_t width = 0, height = 0;
    int channels = 0;
    std::vector<std::uint8_t> packed;
    bool ended = false;
    // The 12 bytes are length, type and checksum, the least a chunk can take. Reading stops at
    // IEND, and whatever follows it is ignored.
    for (std::size_t at = 8; at + 12 <= size && !ended;) {
        const std::uint32_t length = big32(data + at);
        // Compared by subtraction, because adding a huge length to the position could wrap around.
        // The loop condition guarantees that size - at - 12 does not go below zero.
        if (length > size - at - 12) return false;
        const std::uint8_t* type = data + at + 4;
        const std::uint8_t* body = data + at + 8;
        // The stored checksum follows the body. Chunks of unknown type are checked too before they
        // are skipped.
        if (::crc32(0, type, length + 4) != big32(body + length)) return false;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (length != 13) return false;
            width = big32(body);
            height = big32(body + 4);
            const std::uint8_t depth = body[8], colour = body[9];
            // The three bytes after the colour type are compression, filter method and
            // interlacing; only 0 is handled for each.
            if (depth != 8 || body[10] != 0 || body[11] != 0 || body[12] != 0) return false;
            // Bytes per pixel at 8 bits: grey 1, RGB 3, grey with alpha 2, RGBA 4. Palette images,
            // type 3, end up as 0 and are refused.
            channels = colour == 0 ? 1 : colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 0;
            if (channels == 0) return false;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // The zlib stream may be split between IDAT chunks at any byte, so the pieces are
            // joined before unpacking.
            packed.insert(packed.end(), body, body + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        }
        at += 12 + length;
    }
    // Checked before anything is allocated, as the sizes below and the casts to int depend on
    // these limits.
    if (!ended || channels == 0 || width == 0 || height == 0 || width > static_cast<std::uint32_t>(Bitmap::kMaxDimension) ||
        height > static_cast<std::uint32_t>(Bitmap::kMaxDimension))
        return false;
    const std::size_t stride = static_cast<std::size_t>(width) * channels;
    std::vector<std::uint8_t> raw((stride + 1) * height);
    uLongf rawSize = static_cast<uLongf>(raw.size());
    // The unpacked size follows from the header, so a stream that gives more or fewer bytes is
    // refused; the row loop can then read raw without further checks.
    if (::uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        rawSize != raw.size())
        return false;
    // The row above the first one counts as zeros, which is why previous starts cleared.
    std::vector<std::uint8_t> previous(stride, 0), current(stride);
    Bitmap bmp(static_cast<int>(width), static_cast<int>(height));
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* line = raw.data() + (stride + 1) * y;
        const std::uint8_t filter = line[0];
        if (filter > 4) return false;
        for (std::size_t i = 0; i < stride; ++i) {
            // The neighbours are the same channel one pixel to the left, above, and above left, so
            // the step back is channels bytes and not one. They come from rows already decoded;
            // the first pixel has zeros on its left.
            const int a = i >= static_cast<std::size_t>(channels) ? current[i - channels] : 0;
            const int b = previous[i];
            const int c = i >= static_cast<std::size_t>(channels) ? previous[i - channels] : 0;
            const int predictor = filter == 0 ? 0 : filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : paeth(a, b, c);
            // The sum wraps modulo 256, as the filters require: 200 + 100 is stored as 44.
            current[i] = static_cast<std::uint8_t>(line[1 + i] + predictor);
        }
        std::uint32_t* row = bmp.row(static_cast<int>(y));
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* p = current.data() + static_cast<std::size_t>(x) * channels;
            // Grey images repeat their one value in all three colours; without an alpha channel
            // the pixel counts as opaque.
            int r = p[0], g = channels >= 3 ? p[1] : p[0], bl = channels >= 3 ? p[2] : p[0];
            const int alpha = channels == 4 ? p[3] : channels == 2 ? p[1] : 255;
            // Weighted mean of the colour and white, with 127 added to round to nearest. Black at
            // alpha 128 gives (0 + 255 * 127 + 127) / 255 = 127; at alpha 255 the value comes out
            // unchanged.
            r = (r * alpha + 255 * (255 - alpha) + 127) / 255;
            g = (g * alpha + 255 * (255 - alpha) + 127) / 255;
            bl = (bl * alpha + 255 * (255 - alpha) + 127) / 255;
            row[x] = toPixel(rgb(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(bl)));
        }
        // The finished row becomes the one above the next. The old buffer is reused, since every
        // byte of it is overwritten.
        previous.swap(current);
    }
    out = std::move(bmp);
    return true;
}

bool readPng(const std::string& path, Bitmap& out) {
    std::string bytes;
    if (!readWholeFile(path, bytes, std::size_t{1} << 30)) return false;
    return decodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), out);
}

}  // namespace vt::platform
