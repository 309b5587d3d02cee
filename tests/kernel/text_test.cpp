// Text from the BIOS fonts: glyph cells, transparent ink or paper, clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/kernel_machine.h"
#include "platform/platform.h"
#include "support/picture.h"

namespace {

constexpr uint32_t BACKGROUND = 0x0A0B0C;

void PaintBackground(int width, int height) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) SetVideoPixel(x, y, BACKGROUND);
}

// What the screen must show after text at (x, y) in a font of `height`
// rows from the BIOS table, ink or paper -1 leaving the background, inside
// the clip rectangle only.
uint32_t ExpectedAt(int px, int py, int x, int y, const std::string& text, const uint8_t* glyphs, int height,
                    ColourValue ink, ColourValue paper) {
    const int column = px - x, row = py - y;
    if (column < 0 || row < 0 || row >= height || column >= 8 * static_cast<int>(text.size())) return BACKGROUND;
    if (px < GraphicsState.ClipLeft || px >= GraphicsState.ClipRight || py < GraphicsState.ClipTop ||
        py >= GraphicsState.ClipBottom)
        return BACKGROUND;
    const uint8_t glyphRow = glyphs[static_cast<uint8_t>(text[column / 8]) * height + row];
    const ColourValue colour = (glyphRow >> (7 - column % 8)) & 1 ? ink : paper;
    return colour == -1 ? BACKGROUND : static_cast<uint32_t>(colour);
}

::testing::AssertionResult TextMatches(int width, int height, int x, int y, const std::string& text, uint8_t bh,
                                       int fontHeight, ColourValue ink, ColourValue paper) {
    const uint8_t* glyphs = BiosFontTable(bh);
    return ScreenMatches({0, 0, width, height},
                         [&](int px, int py) { return ExpectedAt(px, py, x, y, text, glyphs, fontHeight, ink, paper); });
}

TEST(Text, GlyphCellsInkAndPaper) {
    struct {
        const char* name;
        int16_t font;
        uint8_t bh;
        int height;
        ColourValue ink, paper;
    } const cases[] = {
        {"8x16 solid", 1, 0x06, 16, 0xFFFFFF, 0x0000FF},
        {"8x8 transparent paper", 0, 0x03, 8, 0xFFFFFF, -1},
        {"8x14 transparent ink: a hole in a block", 2, 0x02, 14, -1, 0x00FF00},
    };
    const std::string text = "Ag\r\n\x01\xDB";  // control codes are glyphs too
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnterTestMode(32, 80, 24);
        PaintBackground(80, 24);
        SelectFont(c.font);
        EXPECT_EQ(GraphicsState.FontHeight, c.height);
        EXPECT_EQ(GraphicsState.FontWidth, 8);
        PrintText(3, 2, text, c.ink, c.paper);
        EXPECT_TRUE(TextMatches(80, 24, 3, 2, text, c.bh, c.height, c.ink, c.paper));
    }
}

TEST(Text, ACellOfNCharactersIsEightNColumnsByTheFontHeight) {
    EnterTestMode(8, 80, 24);
    SelectFont(1);
    PrintText(5, 3, "xyz", 0x0F, 0x01);
    int left = 80, right = -1, top = 24, bottom = -1;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 80; ++x)
            if (VideoPixel(x, y) != 0) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    EXPECT_EQ(left, 5);
    EXPECT_EQ(right, 5 + 24 - 1);
    EXPECT_EQ(top, 3);
    EXPECT_EQ(bottom, 3 + 16 - 1);
}

TEST(Text, EmptyTextAndBothColoursNoneDrawNothing) {
    EnterTestMode(32, 80, 24);
    PaintBackground(80, 24);
    SelectFont(1);
    PrintText(3, 2, "", 0xFFFFFF, 0);
    PrintText(3, 2, "abc", -1, -1);
    EXPECT_TRUE(TextMatches(80, 24, 0, 0, "", 0x06, 16, -1, -1));
}

TEST(Text, OtherNegativeColoursDependOnTheFormat) {
    // In 8-, 24- and 32-bit modes any negative colour is left alone; 15- and
    // 16-bit modes only skip -1 and pack the rest.
    EnterTestMode(32, 80, 24);
    PaintBackground(80, 24);
    SelectFont(1);
    PrintText(0, 0, "\xDB", -2, -2);
    EXPECT_EQ(VideoPixel(0, 0), BACKGROUND);
    EnterTestMode(16, 80, 24);
    SelectFont(1);
    PrintText(0, 0, "\xDB", -2, -2);
    EXPECT_EQ(VideoPixel(0, 0), TestPixelValue(16, -2));
}

TEST(Text, GlyphsAreCutAtTheClipEdgesColumnByColumn) {
    EnterTestMode(32, 80, 24);
    PaintBackground(80, 24);
    SelectFont(1);
    SetClipRect(6, 4, 19, 12);
    PrintText(3, 2, "MW", 0xFFFFFF, 0x0000FF);
    EXPECT_TRUE(TextMatches(80, 24, 3, 2, "MW", 0x06, 16, 0xFFFFFF, 0x0000FF));
    for (int y = 0; y < 24; ++y) {
        EXPECT_EQ(VideoPixel(5, y), BACKGROUND);
        EXPECT_EQ(VideoPixel(19, y), BACKGROUND);
    }
    PrintText(-20000, 5, std::string(2600, 'W'), 0xFFFFFF, 0x0000FF);  // runs off both edges
    EXPECT_EQ(VideoPixel(6, 5), 0x0000FFu);
}

TEST(Text, SelectFontKeepsTheFontForUnknownValues) {
    EnterTestMode(32, 80, 24);
    SelectFont(2);
    const uint8_t* glyphs = GraphicsState.FontGlyphs;
    SelectFont(5);
    SelectFont(-1);
    EXPECT_EQ(GraphicsState.FontGlyphs, glyphs);
    EXPECT_EQ(GraphicsState.FontHeight, 14);
    EXPECT_EQ(glyphs, BiosFontTable(0x02));
}

// A long text (whose colours get a table of whole glyph rows) and a short
// one after it in the same colours, in every format, cut mid-glyph at both
// clip edges, over rows that cross window ends: the glyphs' pixels, and the
// window moved as a walk over the rows' pixels, row by row, moves it.
TEST(Text, LongTextsMatchTheGlyphsAndTheWindowWalk) {
    for (int bits : {8, 15, 16, 24, 32}) {
        for (uint16_t granularity : {4, 64}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, " << granularity << " KB");
            EnterTestMode(bits, 320, 400, granularity);
            SelectFont(1);
            SetClipRect(5, 0, 318, 400);
            const int bytes = BytesForBits(bits);
            const int y = 65536 / (320 * bytes) - 7;  // the window ends inside the text's rows
            const ColourValue ink = bits == 8 ? 0x0F : 0x0A1B0C, paper = bits == 8 ? 0x5A : 0x112233;
            const uint8_t* glyphs = BiosFontTable(0x06);
            for (const std::string& text : {std::string("The quick brown fox jumps over the lazy dog"), std::string("Ok")}) {
                const int x = text.size() > 2 ? -3 : 200;
                std::memset(MachineVideoMemory(), 0, 320u * 400 * bytes);
                std::vector<ByteRange> rows;
                const int left = std::max(x, 5), right = std::min<int>(x + 8 * static_cast<int>(text.size()), 318);
                for (int py = y; py < y + 16; ++py)
                    rows.push_back({TestAddress(left, py), static_cast<uint32_t>((right - left) * bytes)});
                const uint32_t expectedCalls = WalkWindowCalls(rows);
                const uint32_t calls = MachineWindowCallCount();
                PrintText(static_cast<int16_t>(x), static_cast<int16_t>(y), text, ink, paper);
                EXPECT_EQ(MachineWindowCallCount() - calls, expectedCalls) << text;
                EXPECT_TRUE(ScreenMatches({0, 0, 320, 400}, [&](int px, int py) {
                    if (px < left || px >= right || py < y || py >= y + 16) return 0u;
                    const uint8_t glyphRow = glyphs[static_cast<uint8_t>(text[(px - x) / 8]) * 16 + (py - y)];
                    return TestPixelValue(bits, (glyphRow >> (7 - (px - x) % 8)) & 1 ? ink : paper);
                })) << text;
            }
        }
    }
}

// Texts whose colours take turns between more pairs than the kernel keeps
// tables for, ink and paper swapped among them, short texts drawn often
// enough in some pairs that their whole glyph rows are made, in every
// format one after the other: every text shows its own colours.
TEST(Text, ColoursTakingTurnsKeepTheirOwnPixels) {
    const std::string text = "Item 7";
    for (int bits : {8, 15, 16, 24, 32}) {
        SCOPED_TRACE(testing::Message() << bits << " bits");
        EnterTestMode(bits, 64, 24);
        SelectFont(1);
        const uint8_t* glyphs = BiosFontTable(0x06);
        // Three pairs most of the time, every fourth text one of seven others.
        for (int step = 0; step < 80; ++step) {
            const int pair = step % 4 == 3 ? 3 + (step / 4) % 7 : step % 4;
            SCOPED_TRACE(testing::Message() << "text " << step << ", pair " << pair);
            // Pairs 2k and 2k + 1 hold the same two colours, swapped.
            ColourValue ink = 0x203040 * (pair / 2 + 1) & 0xFFFFFF, paper = 0x0F0E0D * (pair / 2 + 3) & 0xFFFFFF;
            if (pair % 2 == 1) std::swap(ink, paper);
            if (bits == 8) {
                ink &= 0xFF;
                paper &= 0xFF;
            }
            PaintBackground(64, 24);
            const uint32_t outside = VideoPixel(0, 0);  // the background as this format stores it
            PrintText(4, 4, text, ink, paper);
            ASSERT_TRUE(ScreenMatches({0, 0, 64, 24}, [&](int px, int py) {
                if (px < 4 || px >= 4 + 8 * static_cast<int>(text.size()) || py < 4 || py >= 20) return outside;
                const uint8_t glyphRow = glyphs[static_cast<uint8_t>(text[(px - 4) / 8]) * 16 + (py - 4)];
                return TestPixelValue(bits, (glyphRow >> (7 - (px - 4) % 8)) & 1 ? ink : paper);
            }));
        }
    }
}

TEST(Text, RowsAcrossAWindowBoundaryInTwentyFourBits) {
    // Row 17 of a 1280 x 3 byte screen holds the first 64 KB boundary, inside
    // a pixel: the text is whole on both sides.
    EnterTestMode(24, 1280, 40, 4);
    PaintBackground(1280, 40);
    SelectFont(1);
    const std::string text(160, '\xB1');  // the medium shade glyph, half its pixels ink
    PrintText(0, 10, text, 0xFFFFFF, 0x102030);
    EXPECT_TRUE(TextMatches(1280, 40, 0, 10, text, 0x06, 16, 0xFFFFFF, 0x102030));
}

}  // namespace
