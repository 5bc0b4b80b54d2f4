/*
 * Converts bitmaps to and from PNG with libpng's simplified png_image interface, working in
 * memory; writePng and readPng add the file handling around encodePng and decodePng. Pixels cross
 * over as tightly packed three-byte RGB rows, so the bitmap's top byte is not stored. Failure
 * shows as an empty vector or false, and a failed read leaves the caller's bitmap as it was.
 */
#include "platform/gdi/png_codec.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace vt::platform {

std::vector<std::uint8_t> encodePng(const Bitmap& bitmap) {
    if (bitmap.isEmpty()) return {};
    // The cast comes first so that the whole product is computed in size_t rather than int.
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(bitmap.width()) * bitmap.height() * 3);
    std::size_t i = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        const std::uint32_t* row = bitmap.row(y);
        for (int x = 0; x < bitmap.width(); ++x) {
            packed[i++] = static_cast<std::uint8_t>(row[x] >> 16);
            packed[i++] = static_cast<std::uint8_t>(row[x] >> 8);
            packed[i++] = static_cast<std::uint8_t>(row[x]);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(bitmap.width());
    image.height = static_cast<png_uint_32>(bitmap.height());
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t bytes = 0;
    // With a null buffer libpng only reports the size needed; the second call does the writing. A
    // row stride of 0 means rows are packed without padding, as the loop above laid them out.
    if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, packed.data(), 0, nullptr) || bytes == 0) {
        png_image_free(&image);
        return {};
    }
    std::vector<std::uint8_t> out(bytes);
    if (!png_image_write_to_memory(&image, out.data(), &bytes, 0, packed.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    // The second call sets bytes to the length actually written.
    out.resize(bytes);
    return out;
}

bool writePng(const Bitmap& bitmap, const std::string& path) {
    const std::vector<std::uint8_t> bytes = encodePng(bitmap);
    if (bytes.empty()) return false;
    // Written beside the target and renamed, so a reader never sees half a file.
    const std::string temp = path + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose is tested first so that the file is closed even after a short write. Its result
    // counts too, since buffered data may fail to reach the disk only then.
    if (std::fclose(f) != 0 || !ok) {
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool decodePng(const std::uint8_t* data, std::size_t size, Bitmap& out) {
    if (!data || size == 0) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // This reads just the header, which lets the size limits be checked before any pixel memory is
    // allocated. libpng keeps pointing at data, so it must stay valid until the finish call.
    if (!png_image_begin_read_from_memory(&image, data, size)) return false;
    if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(Bitmap::kMaxDimension) ||
        image.height > static_cast<png_uint_32>(Bitmap::kMaxDimension)) {
        png_image_free(&image);
        return false;
    }
    // Must follow the begin call, which fills in the file's own format. Asking for a format
    // without alpha is what makes libpng composite onto the background colour passed below.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
    png_color white{255, 255, 255};
    if (!png_image_finish_read(&image, &white, bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    Bitmap bmp(static_cast<int>(image.width), static_cast<int>(image.height));
    std::size_t i = 0;
    for (int y = 0; y < bmp.height(); ++y) {
        std::uint32_t* row = bmp.row(y);
        for (int x = 0; x < bmp.width(); ++x, i += 3) row[x] = toPixel(rgb(bytes[i], bytes[i + 1], bytes[i + 2]));
    }
    // out is replaced only here, once decoding has succeeded.
    out = std::move(bmp);
    return true;
}

bool readPng(const std::string& path, Bitmap& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    // An empty file arrives with size 0, which decodePng rejects.
    return decodePng(bytes.data(), bytes.size(), out);
}

}  // namespace vt::platform
