// The picture the window test draws into video memory and expects to see.
//
// Shared by the probe program, which writes it through the 64 KB window, and
// by the test, which computes from it what every pixel of the window must
// show. Each pixel is a function of its place in video memory (column and
// line of the linear frame buffer, so a display start or a padded scan line
// moves the picture as the adapter would), in the mode's own component
// widths, so a one-pixel slip changes the colour seen.
//
// Builds on: nothing. State: none.
#pragma once

#include <cstdint>

// The colour table entry of an index, 6 bits each: all 256 differ.
inline void PatternDacEntry(int index, uint8_t& red, uint8_t& green, uint8_t& blue) {
    red = static_cast<uint8_t>(index & 63);
    green = static_cast<uint8_t>((index >> 6) * 20 + 3);
    blue = static_cast<uint8_t>(63 - (index & 63));
}

// The block the probe paints again on its key p (columns and lines of video
// memory): there the pattern shows another part of itself, so a host must
// find and show a change of a few of the page's pixels.
inline constexpr uint32_t REPAINT_LEFT = 40, REPAINT_TOP = 30, REPAINT_WIDTH = 100, REPAINT_HEIGHT = 60;

inline bool PatternRepainted(uint32_t x, uint32_t y) {
    return x >= REPAINT_LEFT && x < REPAINT_LEFT + REPAINT_WIDTH && y >= REPAINT_TOP && y < REPAINT_TOP + REPAINT_HEIGHT;
}

// The raw pixel value at column x, line y of video memory in a mode of this
// depth, before or after the block is painted again.
inline uint32_t PatternPixel(int bits, uint32_t x, uint32_t y, bool repainted = false) {
    if (repainted && PatternRepainted(x, y)) {
        x += 101;
        y += 61;
    }
    switch (bits) {
        case 8: return (x + 3 * y) & 0xFF;
        case 15: return (x & 31) << 10 | (y & 31) << 5 | (((x >> 5) + (y >> 5) * 3) & 31);
        case 16: return (x & 31) << 11 | (y & 63) << 5 | (((x >> 5) + (y >> 6) * 3) & 31);
        default:  // 24 and 32 bits; the top byte of a 32-bit pixel means nothing and must not show
            return 0xA5000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8 | (((x >> 8) * 16 + (y >> 8) * 4 + (x ^ y)) & 0xFF);
    }
}

// What the window shows for it, as 0x00RRGGBB: narrow components widened by
// repeating their top bits, as the adapter's digital-to-analogue stage does.
inline uint32_t PatternRgb(int bits, uint32_t x, uint32_t y, bool repainted = false) {
    uint32_t p = PatternPixel(bits, x, y, repainted);
    auto widen5 = [](uint32_t v) { return v << 3 | v >> 2; };
    auto widen6 = [](uint32_t v) { return v << 2 | v >> 4; };
    switch (bits) {
        case 8: {
            uint8_t r, g, b;
            PatternDacEntry(static_cast<int>(p), r, g, b);
            return widen6(r) << 16 | widen6(g) << 8 | widen6(b);
        }
        case 15: return widen5(p >> 10 & 31) << 16 | widen5(p >> 5 & 31) << 8 | widen5(p & 31);
        case 16: return widen5(p >> 11 & 31) << 16 | widen6(p >> 5 & 63) << 8 | widen5(p & 31);
        default: return p & 0x00FFFFFFu;
    }
}
