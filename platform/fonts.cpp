// The video BIOS glyph tables, 8 x 8, 8 x 14 and 8 x 16: 256 glyphs each in
// CP437 order, one byte per row, bit 7 leftmost. The tables themselves are
// converted from the console fonts at build time (tools/fontconv.cpp).
//
// The 8 x 8 table is whole: a real BIOS hands out only codes 0 to 127 for
// BH = 03h, but text drawn through it indexes all 256, and here codes 128 to
// 255 are their own glyphs rather than whatever memory follows.
#include "platform/devices.h"

extern const uint8_t FONT_GLYPHS_8[256 * 8];
extern const uint8_t FONT_GLYPHS_14[256 * 14];
extern const uint8_t FONT_GLYPHS_16[256 * 16];

const uint8_t* FontGlyphs(int rows) {
    switch (rows) {
        case 8: return FONT_GLYPHS_8;
        case 14: return FONT_GLYPHS_14;
        default: return FONT_GLYPHS_16;
    }
}
