// The video BIOS glyph tables, 8 x 8, 8 x 14 and 8 x 16.
#include "platform/devices.h"

namespace {
uint8_t glyphs8[256 * 8];
uint8_t glyphs14[256 * 14];
uint8_t glyphs16[256 * 16];
}  // namespace

const uint8_t* FontGlyphs(int rows) {
    switch (rows) {
        case 8: return glyphs8;
        case 14: return glyphs14;
        default: return glyphs16;
    }
}
