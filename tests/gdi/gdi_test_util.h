#pragma once
// Helpers shared by the drawing tests: pixel checks and the font files pixel tests pin.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"
#include "platform/gdi/region.h"

namespace vt::platform::testing {

inline const std::string kSansRegular = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
inline const std::string kSansBold = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
inline const std::string kMonoRegular = "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf";
inline const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

#define VT_REQUIRE_FILE(path)                                                 \
    do {                                                                      \
        if (!std::filesystem::exists(path)) GTEST_SKIP() << "missing " << (path); \
    } while (0)

// Every pixel of the bitmap is `ink` inside `where` and `paper` outside it.
inline ::testing::AssertionResult onlyInside(const Bitmap& b, const Region& where, Color ink, Color paper) {
    int wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            const Color want = where.contains({x, y}) ? ink : paper;
            if (b.pixel(x, y) != want) {
                if (wrong++ < 4)
                    first << " (" << x << "," << y << ")=" << std::hex << b.pixel(x, y) << " want " << want << std::dec;
            }
        }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels wrong:" << first.str();
}

inline ::testing::AssertionResult onlyInside(const Bitmap& b, const Rect& where, Color ink, Color paper) {
    return onlyInside(b, Region(where), ink, paper);
}

// Bounding box of the pixels that differ from `paper`.
inline Rect inkBounds(const Bitmap& b, Color paper) {
    Rect r;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.pixel(x, y) != paper) r = r.united({x, y, x + 1, y + 1});
    return r;
}

// A white bitmap with a context drawing a monospace font without background, so that text
// layouts can be stated in characters (cw wide, lh high).
class MonoTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        VT_REQUIRE_FILE(kMonoRegular);
        font = Font::createFromFile(kMonoRegular, {"", -13});
        ASSERT_TRUE(font);
        cw = font->charWidth('x');
        lh = font->height();
        dc.setFont(font);
        dc.setBackgroundMode(BackgroundMode::Transparent);
    }
    Bitmap bmp{300, 200, 0xFFFFFF};
    DeviceContext dc{bmp};
    FontRef font;
    int cw = 0, lh = 0;
};

}  // namespace vt::platform::testing
