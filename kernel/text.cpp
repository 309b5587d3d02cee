// Text drawn from the video BIOS font, one glyph row of the whole string at
// a time: each row of pixels is one run through the window.
#include <cstring>

#include "kernel/frame.h"
#include "kernel/kernel.h"
#include "platform/platform.h"

namespace {

constexpr int32_t GLYPH_COLUMNS = 8;

// Ink or paper as the text writes it: its pixel value, or left alone.
struct TextColour {
    uint32_t value;
    bool skip;
};

TextColour PrepareTextColour(int bits, ColourValue colour) {
    // -1 is always "no colour"; 15/16-bit modes pack every other value, the
    // others also leave any negative colour alone.
    const bool skip = colour == -1 || (colour < 0 && bits != 15 && bits != 16);
    return {skip ? 0u : FramePixelValue(bits, colour), skip};
}

// Ink and paper made ready once per text. With both opaque and stored
// plainly, every 4 columns of a glyph row are one of 16 pixel groups, built
// here, so a glyph row is two copies.
struct TextPaint {
    TextColour colours[2];  // [0] paper, [1] ink
    WriteRule rule;
    bool solid;
    uint8_t groups[16][16];  // 4 pixels of up to 4 bytes, bit 3 of the index leftmost
};

TextPaint PrepareTextPaint(const FrameLayout& layout, ColourValue ink, ColourValue paper) {
    TextPaint paint;
    paint.colours[0] = PrepareTextColour(layout.bits, paper);
    paint.colours[1] = PrepareTextColour(layout.bits, ink);
    paint.rule = FrameRuleFor(layout.bits, WriteRow::Pixel);
    paint.solid = !paint.colours[0].skip && !paint.colours[1].skip && paint.rule == WriteRule::Store;
    for (uint32_t group = 0; group < 16; ++group)
        for (uint32_t k = 0; k < 4; ++k) {
            const uint32_t value = paint.colours[(group >> (3 - k)) & 1].value;
            for (uint32_t b = 0; b < layout.bytes; ++b)
                paint.groups[group][k * layout.bytes + b] = static_cast<uint8_t>(value >> (8 * b));
        }
    return paint;
}

// Glyph row `row` of the text's columns firstColumn ... firstColumn + count - 1
// (columns counted from the left edge of the first glyph), at address.
template <int Bits>
void DrawGlyphRow(FrameCursor& cursor, uint32_t address, const uint8_t* text, int64_t firstColumn, int32_t count,
                  int32_t row, const TextPaint& paint) {
    constexpr uint32_t bytes = PixelBits<Bits>::bytes;
    const TextColour* colours = paint.colours;
    const WriteRule rule = paint.rule;
    const uint8_t* glyphs = GraphicsState.FontGlyphs;
    const int32_t height = GraphicsState.FontHeight;
    auto glyphBits = [&](int64_t column) {
        return glyphs[static_cast<uint32_t>(text[column / GLYPH_COLUMNS]) * static_cast<uint32_t>(height) +
                      static_cast<uint32_t>(row)];
    };
    auto pixelAt = [&](int64_t column) -> const TextColour& {
        const int shift = GLYPH_COLUMNS - 1 - static_cast<int>(column % GLYPH_COLUMNS);
        return colours[(glyphBits(column) >> shift) & 1];
    };
    FrameWalk(
        cursor, address, bytes, count,
        [&](uint8_t* p, int32_t first, int32_t n) {
            int64_t column = firstColumn + first;
            while (n > 0) {
                if (paint.solid && column % GLYPH_COLUMNS == 0 && n >= GLYPH_COLUMNS) {
                    // Whole glyph rows, two pixel groups each.
                    const uint8_t* characters = text + column / GLYPH_COLUMNS;
                    const uint8_t* glyphRow = glyphs + row;
                    const int32_t whole = n / GLYPH_COLUMNS;
                    for (int32_t k = 0; k < whole; ++k, p += GLYPH_COLUMNS * bytes) {
                        const uint8_t pattern = glyphRow[static_cast<uint32_t>(characters[k]) * static_cast<uint32_t>(height)];
                        std::memcpy(p, paint.groups[pattern >> 4], 4 * bytes);
                        std::memcpy(p + 4 * bytes, paint.groups[pattern & 0x0F], 4 * bytes);
                    }
                    column += whole * GLYPH_COLUMNS;
                    n -= whole * GLYPH_COLUMNS;
                    continue;
                }
                // The rest of one glyph's row: its byte fetched once.
                const uint8_t pattern = glyphBits(column);
                int shift = GLYPH_COLUMNS - 1 - static_cast<int>(column % GLYPH_COLUMNS);
                const int32_t take = std::min<int32_t>(shift + 1, n);
                for (int32_t j = 0; j < take; ++j, --shift, p += bytes) {
                    const TextColour& colour = colours[(pattern >> shift) & 1];
                    if (colour.skip) continue;
                    uint32_t value = colour.value;
                    if (rule != WriteRule::Store) value = FrameCombine<Bits>(rule, FrameLoadPixel<Bits>(p), value);
                    FrameStorePixel<Bits>(p, value);
                }
                column += take;
                n -= take;
            }
        },
        [&](uint32_t bank, uint32_t offset, int32_t index) {
            const TextColour& colour = pixelAt(firstColumn + index);
            if (colour.skip) return;
            if (rule == WriteRule::Store) {
                uint8_t pixel[4];
                FrameStorePixel<Bits>(pixel, colour.value);
                FrameSplitStore(cursor, bank, offset, pixel, bytes);
            } else {
                FrameSplitModify<Bits>(cursor, bank, offset,
                                       [&](uint32_t old) { return FrameCombine<Bits>(rule, old, colour.value); });
            }
        });
}

}  // namespace

void SelectFont(int16_t which) {
    uint8_t service;
    int16_t height;
    switch (which) {
        case 0: service = 0x03; height = 8; break;
        case 1: service = 0x06; height = 16; break;
        case 2: service = 0x02; height = 14; break;
        default: return;
    }
    // The BIOS's own glyph height (CX) is not used: the request decides it.
    GraphicsState.FontGlyphs = BiosFontTable(service);
    GraphicsState.FontWidth = 8;
    GraphicsState.FontHeight = height;
}

void DrawText(int16_t x, int16_t y, const uint8_t* text, ColourValue ink, ColourValue paper) {
    const FrameLayout layout = FrameCurrentLayout();
    if (layout.bits == 0 || text == nullptr || GraphicsState.FontGlyphs == nullptr) return;
    const TextPaint paint = PrepareTextPaint(layout, ink, paper);
    if (paint.colours[0].skip && paint.colours[1].skip) return;
    const int64_t length = static_cast<int64_t>(std::strlen(reinterpret_cast<const char*>(text)));
    const int64_t lastColumn = std::min<int64_t>(x + GLYPH_COLUMNS * length - 1, INT32_MAX);
    FrameClip clip;
    if (length == 0 ||
        !FrameClipRect({x, y, static_cast<int32_t>(lastColumn), y + GraphicsState.FontHeight - 1}, FrameClipArea(),
                       clip))
        return;
    FrameCursor cursor;
    for (int32_t py = clip.rect.top; py <= clip.rect.bottom; ++py) {
        const uint32_t address = FrameAddress(layout, static_cast<int16_t>(clip.rect.left), static_cast<int16_t>(py));
        FrameDispatch(layout.bits, [&](auto format) {
            DrawGlyphRow<decltype(format)::bits>(cursor, address, text, clip.skipColumns, clip.Width(), py - y, paint);
        });
    }
}

void PrintText(int16_t x, int16_t y, const std::string& text, ColourValue ink, ColourValue paper) {
    // A string value may hold a zero byte; the copy ends the text there, as
    // the terminated copy always has.
    DrawText(x, y, reinterpret_cast<const uint8_t*>(text.c_str()), ink, paper);
}
