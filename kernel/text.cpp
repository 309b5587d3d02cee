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

// Ink and paper made ready for a text. With both opaque and stored
// plainly, every 4 columns of a glyph row are one of 16 pixel groups, so a
// glyph row is two copies; once a pair of colours has drawn enough glyphs,
// all 256 rows of 8 pixels are made too, one copy each. The tables of the
// last few pairs are kept from one text to the next: a painter's texts take
// turns between a few pairs (captions, cells, the inverted cursor and
// selection), most of them short, and draws them again on every repaint.
struct TextPaint {
    TextColour colours[2];  // [0] paper, [1] ink
    WriteRule rule;
    bool solid;
    const uint8_t (*groups)[16];  // 4 pixels of up to 4 bytes, bit 3 of the index leftmost
    const uint8_t (*rows)[32];    // 8 pixels of up to 4 bytes, bit 7 leftmost; null when not made
};

constexpr int TEXT_TABLES = 8;

// Glyphs a pair draws before its 256 glyph rows are made (about what making them costs).
constexpr int64_t TEXT_ROWS_TABLE_GLYPHS = 32;

// Which ink and paper a table was made for.
struct TextTableKey {
    bool made;
    uint32_t bytes;
    TextColour colours[2];

    bool Matches(uint32_t pixelBytes, const TextColour* wanted) const {
        auto same = [](const TextColour& a, const TextColour& b) { return a.value == b.value && a.skip == b.skip; };
        return made && bytes == pixelBytes && same(colours[0], wanted[0]) && same(colours[1], wanted[1]);
    }
};

// The rows first, from a cache line's start: no row's 32 bytes straddle two lines.
struct alignas(64) TextTables {
    uint8_t rows[256][32];
    uint8_t groups[16][16];
    TextTableKey key;
    int64_t glyphs;  // drawn with these colours since they were made
    bool rowsMade;
};

// Pixels of the index's bits (the top one leftmost), 8 or 4 of them.
void MakePixelRow(uint8_t* out, uint32_t index, uint32_t pixels, uint32_t bytes, const TextColour* colours) {
    for (uint32_t k = 0; k < pixels; ++k) {
        const uint32_t value = colours[(index >> (pixels - 1 - k)) & 1].value;
        for (uint32_t b = 0; b < bytes; ++b) out[k * bytes + b] = static_cast<uint8_t>(value >> (8 * b));
    }
}

const TextPaint& PrepareTextPaint(const FrameLayout& layout, ColourValue ink, ColourValue paper, int64_t length) {
    static TextPaint paint;
    static TextTables tables[TEXT_TABLES];
    static int oldest = 0;
    paint.colours[0] = PrepareTextColour(layout.bits, paper);
    paint.colours[1] = PrepareTextColour(layout.bits, ink);
    paint.rule = FrameRuleFor(layout.bits, WriteRow::Pixel);
    paint.solid = !paint.colours[0].skip && !paint.colours[1].skip && paint.rule == WriteRule::Store;
    int found = 0;
    while (found < TEXT_TABLES && !tables[found].key.Matches(layout.bytes, paint.colours)) ++found;
    if (found == TEXT_TABLES) {
        found = oldest;
        oldest = (oldest + 1) % TEXT_TABLES;
        TextTables& made = tables[found];
        for (uint32_t group = 0; group < 16; ++group) MakePixelRow(made.groups[group], group, 4, layout.bytes, paint.colours);
        made.key = {true, layout.bytes, {paint.colours[0], paint.colours[1]}};
        made.glyphs = 0;
        made.rowsMade = false;
    }
    TextTables& t = tables[found];
    t.glyphs = std::min<int64_t>(t.glyphs + length, TEXT_ROWS_TABLE_GLYPHS);
    if (paint.solid && !t.rowsMade && t.glyphs >= TEXT_ROWS_TABLE_GLYPHS) {
        const uint32_t half = 4 * layout.bytes;
        for (uint32_t index = 0; index < 256; ++index) {
            std::memcpy(t.rows[index], t.groups[index >> 4], half);
            std::memcpy(t.rows[index] + half, t.groups[index & 0x0F], half);
        }
        t.rowsMade = true;
    }
    paint.groups = t.groups;
    paint.rows = t.rowsMade ? t.rows : nullptr;
    return paint;
}

// Whole glyphs over a block of pixel rows that lies in one window, glyph by
// glyph (each glyph's character and bytes fetched once for all its rows):
// glyph k at p + k x 8 pixels, row r pitch bytes on, each glyph row one copy
// from the 8-pixel table or two from the 4-pixel groups; 32-bit glyphs from
// the table go in pairs, one 64-byte row each. Built for processors with
// 64-byte and 32-byte moves and for any other; the loader picks one.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
typedef uint8_t GlyphRowWord __attribute__((vector_size(32), aligned(1), may_alias));
typedef uint8_t GlyphPairWord __attribute__((vector_size(64), aligned(1), may_alias));
#define TEXT_WIDE_MOVES __attribute__((target_clones("avx512f", "avx2", "default")))
#define TEXT_GLYPH_PAIRS 1
#else
struct GlyphRowWord {
    uint8_t bytes[32];
};
#define TEXT_WIDE_MOVES
#define TEXT_GLYPH_PAIRS 0
#endif
template <uint32_t Bytes>
TEXT_WIDE_MOVES void CopyGlyphColumns(uint8_t* p, uint32_t pitch, uint32_t rows, uint32_t glyphCount,
                                      const uint8_t* characters, const uint8_t* firstRows, uint32_t height,
                                      const TextPaint& paint) {
    constexpr uint32_t rowBytes = GLYPH_COLUMNS * Bytes, half = rowBytes / 2;
    const uint8_t(*const table)[32] = paint.rows;  // held in a register: the stores cannot change it
    uint32_t k = 0;
#if TEXT_GLYPH_PAIRS
    if constexpr (rowBytes == sizeof(GlyphRowWord)) {
        if (table) {
            for (; k + 1 < glyphCount; k += 2, p += 2 * rowBytes) {
                const uint8_t* left = firstRows + static_cast<uint32_t>(characters[k]) * height;
                const uint8_t* right = firstRows + static_cast<uint32_t>(characters[k + 1]) * height;
                auto pairRow = [&](uint8_t* q, uint32_t r) {
                    const GlyphRowWord a = *reinterpret_cast<const GlyphRowWord*>(table[left[r]]);
                    const GlyphRowWord b = *reinterpret_cast<const GlyphRowWord*>(table[right[r]]);
                    *reinterpret_cast<GlyphPairWord*>(q) = __builtin_shufflevector(
                        a, b, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                        25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
                        49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63);
                };
                // Four rows a step, written out: a loop pragma does not
                // survive optimisation across modules.
                uint8_t* q = p;
                uint32_t r = 0;
                for (; r + 4 <= rows; r += 4, q += 4 * pitch) {
                    pairRow(q, r);
                    pairRow(q + pitch, r + 1);
                    pairRow(q + 2 * pitch, r + 2);
                    pairRow(q + 3 * pitch, r + 3);
                }
                for (; r < rows; ++r, q += pitch) pairRow(q, r);
            }
        }
    }
#endif
    for (; k < glyphCount; ++k, p += rowBytes) {
        const uint8_t* glyph = firstRows + static_cast<uint32_t>(characters[k]) * height;
        uint8_t* q = p;
        if (table) {
            for (uint32_t r = 0; r < rows; ++r, q += pitch) {
                const uint8_t* row = table[glyph[r]];
                if constexpr (rowBytes == sizeof(GlyphRowWord))
                    *reinterpret_cast<GlyphRowWord*>(q) = *reinterpret_cast<const GlyphRowWord*>(row);
                else
                    std::memcpy(q, row, rowBytes);
            }
        } else {
            for (uint32_t r = 0; r < rows; ++r, q += pitch) {
                std::memcpy(q, paint.groups[glyph[r] >> 4], half);
                std::memcpy(q + half, paint.groups[glyph[r] & 0x0F], half);
            }
        }
    }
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
                    if (paint.rows) {
                        for (int32_t k = 0; k < whole; ++k, p += GLYPH_COLUMNS * bytes) {
                            const uint8_t pattern =
                                glyphRow[static_cast<uint32_t>(characters[k]) * static_cast<uint32_t>(height)];
                            std::memcpy(p, paint.rows[pattern], GLYPH_COLUMNS * bytes);
                        }
                    } else {
                        for (int32_t k = 0; k < whole; ++k, p += GLYPH_COLUMNS * bytes) {
                            const uint8_t pattern =
                                glyphRow[static_cast<uint32_t>(characters[k]) * static_cast<uint32_t>(height)];
                            std::memcpy(p, paint.groups[pattern >> 4], 4 * bytes);
                            std::memcpy(p + 4 * bytes, paint.groups[pattern & 0x0F], 4 * bytes);
                        }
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

// The text's pixel rows firstRow ... firstRow + rows - 1 (of the glyphs),
// columns firstColumn on, count of them, where every row lies in the one
// window p points into (the first row at p, the others pitch bytes on):
// in any order the same window, so whole glyphs go glyph by glyph down
// all the rows, and the cut glyphs at either end row by row.
template <int Bits>
void DrawGlyphBlock(FrameCursor& cursor, uint8_t* p, uint32_t address, uint32_t pitch, const uint8_t* text,
                    int64_t firstColumn, int32_t count, int32_t firstRow, int32_t rows, const TextPaint& paint) {
    constexpr uint32_t bytes = PixelBits<Bits>::bytes;
    constexpr uint32_t rowBytes = GLYPH_COLUMNS * bytes;
    const int32_t lead =
        std::min<int32_t>(static_cast<int32_t>((GLYPH_COLUMNS - firstColumn % GLYPH_COLUMNS) % GLYPH_COLUMNS), count);
    const int32_t whole = (count - lead) / GLYPH_COLUMNS;
    const int32_t trail = count - lead - whole * GLYPH_COLUMNS;
    const uint32_t wholeFrom = static_cast<uint32_t>(lead) * bytes;
    CopyGlyphColumns<bytes>(p + wholeFrom, pitch, static_cast<uint32_t>(rows), static_cast<uint32_t>(whole),
                            text + (firstColumn + lead) / GLYPH_COLUMNS, GraphicsState.FontGlyphs + firstRow,
                            static_cast<uint32_t>(GraphicsState.FontHeight), paint);
    if (lead == 0 && trail == 0) return;
    const int64_t trailColumn = firstColumn + lead + whole * GLYPH_COLUMNS;
    const uint32_t trailFrom = wholeFrom + static_cast<uint32_t>(whole) * rowBytes;
    for (int32_t r = 0; r < rows; ++r, address += pitch) {
        if (lead > 0) DrawGlyphRow<Bits>(cursor, address, text, firstColumn, lead, firstRow + r, paint);
        if (trail > 0) DrawGlyphRow<Bits>(cursor, address + trailFrom, text, trailColumn, trail, firstRow + r, paint);
    }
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
    const int64_t length = static_cast<int64_t>(std::strlen(reinterpret_cast<const char*>(text)));
    const TextPaint& paint = PrepareTextPaint(layout, ink, paper, length);
    if (paint.colours[0].skip && paint.colours[1].skip) return;
    const int64_t lastColumn = std::min<int64_t>(x + GLYPH_COLUMNS * length - 1, INT32_MAX);
    FrameClip clip;
    if (length == 0 ||
        !FrameClipRect({x, y, static_cast<int32_t>(lastColumn), y + GraphicsState.FontHeight - 1}, FrameClipArea(),
                       clip))
        return;
    FrameCursor cursor;
    const uint32_t pitch = ReadLe16(GraphicsState.ModeInfo, MI_BYTES_PER_SCAN_LINE);
    const uint32_t spanBytes = static_cast<uint32_t>(clip.Width()) * layout.bytes;
    auto rowAddress = [&](int32_t py) {
        return FrameAddress(layout, static_cast<int16_t>(clip.rect.left), static_cast<int16_t>(py));
    };
    // Unless an origin pushes a row past the 16 bits rows are formed in,
    // each row is one pitch on from the last, so the rows a window holds
    // are counted, not walked.
    const bool rowsStep = clip.rect.bottom + GraphicsState.OriginY <= 0xFFFF;
    FrameDispatch(layout.bits, [&](auto format) {
        constexpr int bits = decltype(format)::bits;
        for (int32_t py = clip.rect.top; py <= clip.rect.bottom;) {
            const uint32_t address = rowAddress(py);
            if (paint.solid && (address & 0xFFFF) + spanBytes <= FRAME_WINDOW_BYTES) {
                // The rows from here on that lie in this row's window, one pitch apart.
                int32_t last = py;
                if (rowsStep && pitch != 0) {
                    const uint32_t more = (FRAME_WINDOW_BYTES - spanBytes - (address & 0xFFFF)) / pitch;
                    last = static_cast<int32_t>(std::min<int64_t>(clip.rect.bottom, static_cast<int64_t>(py) + more));
                } else {
                    while (last < clip.rect.bottom) {
                        const uint32_t next = rowAddress(last + 1);
                        if (next != address + static_cast<uint32_t>(last + 1 - py) * pitch ||
                            next >> 16 != address >> 16 || (next & 0xFFFF) + spanBytes > FRAME_WINDOW_BYTES)
                            break;
                        ++last;
                    }
                }
                uint8_t* p = cursor.At(address >> 16) + (address & 0xFFFF);
                DrawGlyphBlock<bits>(cursor, p, address, pitch, text, clip.skipColumns, clip.Width(), py - y,
                                     last - py + 1, paint);
                py = last + 1;
                continue;
            }
            DrawGlyphRow<bits>(cursor, address, text, clip.skipColumns, clip.Width(), py - y, paint);
            ++py;
        }
    });
}

void PrintText(int16_t x, int16_t y, const std::string& text, ColourValue ink, ColourValue paper) {
    // A string value may hold a zero byte; the copy ends the text there, as
    // the terminated copy always has.
    DrawText(x, y, reinterpret_cast<const uint8_t*>(text.c_str()), ink, paper);
}
