// Picture tests: a region of the screen compared pixel by pixel with the
// picture a test expects, and on a mismatch the actual and the expected
// picture written as image files a person can open.
//
//   EXPECT_TRUE(ScreenMatches(2, 1, {"#..",
//                                    ".#."}, {{'#', 0xFF0000}, {'.', 0}}));
//   EXPECT_TRUE(ScreenMatches({0, 0, 640, 480}, [](int x, int y) { return x == y ? 7u : 0u; }));
//
// Pixels are compared as video memory holds them: the pixel's bytes read
// little-endian, BytesPerPixel of them (0x7C00 is pure red in 15 bits). They
// are read straight from emulated video memory, so a picture test sees what
// the adapter would show and never goes through the code it tests. The
// region is on the displayed page (from its display start) unless it names
// a page: page n starts n screen heights down, where the kernel draws it.
//
// In an ASCII picture every character of a row is one pixel and the legend
// says which pixel each character stands for; '?' (when the legend does not
// use it) accepts any pixel. The actual picture printed on a mismatch uses
// the same characters, and '?' for pixels the legend has none for.
//
// On a mismatch the failure message names the first differing pixel (in
// reading order: x, y, actual, expected) and the two files, binary PPMs at
// <build directory>/test-pictures/<Suite>.<Test>[-n].{actual,expected}.ppm,
// the colours converted by the mode on the screen (8-bit modes through the
// colour table), small regions scaled up so that they can be seen.
//
// The region must lie on the screen (the mode's width and height) and in
// video memory; otherwise the comparison fails and says so.
//
// Pictures that are not on the emulated screen (files another process
// wrote, say) compare as RgbPicture, with the same report on a mismatch:
//
//   EXPECT_TRUE(PicturesMatch(bitmapOnDisk, screenshotOnDisk));
//
// Builds on: the machine's video memory and display state (platform/machine.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct ScreenRegion {
    int left = 0, top = 0, width = 0, height = 0;
    int page = -1;  // -1: the displayed page
};

// One pixel of the region the test expects at screen position (x, y).
using ExpectedPixel = std::function<uint32_t(int x, int y)>;
using PictureLegend = std::vector<std::pair<char, uint32_t>>;

// The region against a function of the screen position.
::testing::AssertionResult ScreenMatches(const ScreenRegion& region, const ExpectedPixel& expected);
// The region whose top left corner is (left, top), as wide as the rows and as
// tall as their number, against an ASCII picture.
::testing::AssertionResult ScreenMatches(int left, int top, const std::vector<std::string>& rows,
                                         const PictureLegend& legend, int page = -1);

// A picture in memory, rows top to bottom, each pixel 0xRRGGBB.
struct RgbPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// Two pictures of the same size, pixel by pixel; the first differing pixel
// is named in the picture's own coordinates.
::testing::AssertionResult PicturesMatch(const RgbPicture& actual, const RgbPicture& expected);
// A binary PPM as the headless host's screenshot writes it ("P6", width,
// height, 255, then RGB rows top to bottom); 0 x 0 for a file that is
// missing or holds no such picture.
RgbPicture ReadPpmPicture(const std::string& path);
// The displayed page as a person sees it (8-bit modes through the colour table).
RgbPicture DisplayedPicture();
// The part of a picture inside the region; 0 x 0 unless the region lies inside it.
RgbPicture CropPicture(const RgbPicture& picture, const ScreenRegion& region);

// The raw pixel at (x, y) of a page (-1: the displayed one) of the current
// mode; 0 for a pixel past the end of video memory.
uint32_t ScreenPixel(int x, int y, int page = -1);
